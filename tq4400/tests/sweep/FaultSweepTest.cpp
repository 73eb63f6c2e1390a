// One device fault at every step of a whole prescan and scan of a 24-frame 135 film through ZSCAN_*: each
// run ends in time through the driver's error path (or recovers and completes), leaves no partial JPEG,
// keeps the photos saved before the fault, saves none that differs from the fault-free run's (but for a
// calibration it logged as done again), gives back its memory, handles and threads, and leaves the
// driver able to open, reset and scan again once the scanner is repaired.
//
// The sampled form runs a seeded sample of the exchanges spread over every command family; TQ_SWEEP=all
// (make sweep) runs every exchange. TQ_SWEEP_SHARD=i/n runs the i-th of n shares of the chosen exchanges.
#include "SweepSupport.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

namespace
{

using namespace balayage;

constexpr Panne PANNES[] = {Panne::EchangeRate,     Panne::DebrancheRebranche, Panne::DebrancheDefinitivement,
                            Panne::BlocLectureRate, Panne::ErreurMaterielle,   Panne::CoupureSecteur,
                            Panne::Avertissement,   Panne::JamaisPret,         Panne::LampeHS};

// Virtual time a cycle may take, faults and retries included, before the run counts as hung.
constexpr std::uint64_t BUDGET_CYCLE_MS = 20 * 60 * 1000;
constexpr unsigned GRAINE = 4400;
// What the driver logs when a scanner warning makes it do a calibration again ("... ESSAI:1 failed").
constexpr const char* CALIBRATION_REFAITE = "CAL_Prescan2() ESSAI:";
// Motor steps of the prescan after repair: the leader and the first four frames.
constexpr const char* FENETRE_VERIFICATION = "22000";
// Runs of the sampled form, 34 of each fault kind: about twenty minutes of processor time under
// AddressSanitizer. TQ_SWEEP_SAMPLE changes it (make test takes a third on a machine of two processors).
constexpr std::size_t ECHANTILLON = 306;

// The GS error codes the driver knows, with a text of their own.
bool CodeConnu(WPARAM code)
{
    return code <= 0x0006 || (code >= 0x4001 && code <= 0x400B) || code == 0x8001 ||
           (code >= 0xC001 && code <= 0xC017);
}

bool Tout()
{
    const char* mode = std::getenv("TQ_SWEEP");
    return mode && std::string(mode) == "all";
}

// The photos scanned: every one when every exchange is faulted; else the first, one in the middle and the
// last, which take the scan through its first, middle and last blocks at a fraction of the time.
std::vector<int32_t> Selection(int32_t documents)
{
    if (!Tout())
        return {0, documents / 2, documents - 1};
    std::vector<int32_t> toutes;
    for (int32_t i = 0; i < documents; ++i)
        toutes.push_back(i);
    return toutes;
}

struct Parcours
{
    Panne panne = Panne::Aucune;
    int32_t documents = 0; // found by the prescan
    std::uint64_t echanges = 0;
    std::vector<std::string> familles;
    std::string commande; // the command the fault hit
    std::vector<std::string> problemes;
    std::map<std::string, std::string> fichiers;
    std::vector<std::string> avantLaPanne; // the photos saved when the fault came
    bool complet = false;
    bool calibrationRefaite = false; // the driver logged a calibration done again
    Ressources apresFermeture;
};

class BalayageSweep
{
  public:
    // The run of the film with one fault at exchange k; the reference run when there is no fault.
    Parcours Lance(Panne panne, std::uint64_t k, const Parcours* reference, const std::string& famille = {})
    {
        Parcours p;
        p.panne = panne;
        const Ressources avant = Ressources::Maintenant();
        {
            std::shared_ptr<InjecteurPannes> injecteur;
            HoteZScan hote(ProfilFilm135(), {},
                           [&](testsupport::InstalledScanners::Backend b)
                           {
                               injecteur = std::make_shared<InjecteurPannes>(std::move(b));
                               return injecteur;
                           });
            // The host's own work holds virtual time as the driver's threads do, so the idle polls between
            // two calls do not depend on how fast the host runs: a run's exchanges are the same each time.
            platform::ClockParticipant participant;
            testsupport::TempFolder sortie("sweep");
            injecteur->NoteFamilles(reference == nullptr);
            injecteur->Arme(hote.Sim(), panne, k, sortie.path(), famille);

            Film(hote, sortie.path(), p);
            p.echanges = injecteur->Echanges();
            p.familles = injecteur->Familles();
            p.commande = injecteur->CommandeTouchee();
            p.fichiers = Fichiers(sortie.path());
            p.avantLaPanne = injecteur->AvantLaPanne();
            const std::vector<std::string> traces = hote.Textes();
            p.calibrationRefaite =
                std::ranges::any_of(traces,
                                    [](const std::string& t) {
                                        return t.find(CALIBRATION_REFAITE) != std::string::npos &&
                                               t.find(" failed") != std::string::npos;
                                    });
            VerifieFichiers(p, reference);
            if (!p.problemes.empty() && std::getenv("TQ_SWEEP_TRACE"))
            {
                const std::vector<std::string> textes = hote.Textes();
                for (std::size_t i = textes.size() > 400 ? textes.size() - 400 : 0; i < textes.size(); ++i)
                    std::cout << textes[i] << "\n";
            }

            injecteur->Repare();
            hote.Ferme();
            p.apresFermeture = Ressources::Maintenant();
            if (reference && !(p.apresFermeture == reference->apresFermeture))
                p.problemes.push_back("after close: " + Texte(p.apresFermeture) + " instead of " +
                                      Texte(reference->apresFermeture));
            Reutilise(hote, sortie.path(), p);
        }
        const Ressources apres = Ressources::Maintenant();
        if (!(apres == avant))
            p.problemes.push_back("after the run: " + Texte(apres) + " instead of " + Texte(avant));
        return p;
    }

  private:
    // Prescan of the film, every photo selected, scan into the output folder.
    void Film(HoteZScan& hote, const std::filesystem::path& sortie, Parcours& p)
    {
        zscan::BuiltinAnalysis analyse;
        const _GIAInterface gia = analyse.Interface();
        HoteZScan::Attend(1500);
        const ZSCAN_HANDLE h = hote.Handle();
        if (!RegleFilm(h, sortie))
        {
            p.problemes.push_back("a setting was refused");
            return;
        }
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        if (!Cycle(hote, ZSCAN_prescan(h, &gia), ZSCAN_ERR_PRESCAN_REFUSED, UM_PRESCAN_END, "prescan", p))
            return;
        int32_t nb = 0;
        if (ZSCAN_get_document_count(h, &nb) != ZSCAN_OK)
        {
            p.problemes.push_back("no document count after the prescan");
            return;
        }
        if (nb == 0 && !Cadre(hote, h, p))
            return;
        if (ZSCAN_get_document_count(h, &nb) != ZSCAN_OK || nb < 3)
        {
            p.problemes.push_back("the prescan ended normally with " + std::to_string(nb) + " documents");
            return;
        }
        p.documents = nb;
        for (const int32_t i : Selection(nb))
            ZSCAN_set_selection_state(h, i, ZSCANStateSelectedYes);
        if (ZSCAN_set_resolution(h, ZSCANResolutionMiddleScan) != ZSCAN_OK)
        {
            p.problemes.push_back("the scan resolution was refused");
            return;
        }
        if (!Cycle(hote, ZSCAN_scan(h), ZSCAN_ERR_SCAN_REFUSED, UM_SCAN_END, "scan", p))
            return;
        p.complet = true;
        // Every selected document's photo is saved at the path the driver lists for it.
        for (const int32_t i : Selection(nb))
        {
            char chemin[512] = {};
            if (ZSCAN_get_scanned_image_path(h, i, sizeof chemin, chemin) != ZSCAN_OK ||
                !std::filesystem::is_regular_file(chemin))
                p.problemes.push_back("the scan ended normally without the photo of document " +
                                      std::to_string(i));
        }
    }

    static bool Cadre(HoteZScan& hote, ZSCAN_HANDLE h, Parcours& p)
    {
        auto [code, fin] = CadreParLHote(hote.Fenetre(), h, BUDGET_CYCLE_MS);
        return Fin(code, fin, ZSCAN_ERR_FRAMING_REFUSED, UM_PRESCAN_END, "framing", p);
    }

    // One cycle started by a call that answered code: true when it ended normally. Otherwise the call was
    // refused with its code, or the cycle ended through the error path: UM_GS_ERROR with a known code,
    // then UM_CYCLE_ABORTED.
    static bool Cycle(HoteZScan& hote, int32_t code, int32_t refus, UINT finNormale, const char* nom,
                      Parcours& p)
    {
        return Fin(code, code == ZSCAN_OK ? AttendFin(hote.Fenetre(), BUDGET_CYCLE_MS) : FinCycle{}, refus,
                   finNormale, nom, p);
    }
    static bool Fin(int32_t code, const FinCycle& fin, int32_t refus, UINT finNormale, const char* nom,
                    Parcours& p)
    {
        if (code != ZSCAN_OK)
        {
            if (code != refus)
                p.problemes.push_back(std::string(nom) + " answered " + std::to_string(code));
            return false;
        }
        if (fin.fin == finNormale)
            return true;
        if (fin.fin == 0)
        {
            p.problemes.push_back(std::string(nom) + ": no end within its time budget");
            return false;
        }
        if (fin.fin != UM_CYCLE_ABORTED)
        {
            p.problemes.push_back(std::string(nom) + " ended with message " + std::to_string(fin.fin));
            return false;
        }
        if (!fin.erreur)
            p.problemes.push_back(std::string(nom) + " aborted without UM_GS_ERROR");
        else if (!CodeConnu(fin.erreur->wParam) || fin.erreur->wParam == 0)
            p.problemes.push_back(std::string(nom) + " posted the unknown GS error " +
                                  std::to_string(fin.erreur->wParam));
        else if (p.panne == Panne::ErreurMaterielle &&
                 (fin.erreur->wParam != ERREUR_MATERIELLE || fin.erreur->lParam != ACTION_MATERIELLE))
            p.problemes.push_back(std::string(nom) + " posted GS error " +
                                  std::to_string(fin.erreur->wParam) + " action " +
                                  std::to_string(fin.erreur->lParam) + " instead of the scanner's");
        return false;
    }

    // No temporary file left; every JPEG whole and the same as the reference run's, however the run ended: a
    // photo read under the fault (a failed lamp, across a reconnect) must be read again or not saved. Only a
    // calibration the driver logged as done again may change the photos saved after the fault; those saved
    // before it never change, nor any after a power cycle (the scanner lost its settings).
    static void VerifieFichiers(Parcours& p, const Parcours* reference)
    {
        for (const auto& [nom, octets] : p.fichiers)
        {
            if (!nom.ends_with(".jpg"))
                p.problemes.push_back("file left behind: " + nom);
            else if (!JpegEntier(octets))
                p.problemes.push_back("partial JPEG: " + nom);
            else if (reference)
            {
                const auto attendu = reference->fichiers.find(nom);
                const bool explique = p.calibrationRefaite && p.panne != Panne::CoupureSecteur &&
                                      std::ranges::count(p.avantLaPanne, nom) == 0;
                if ((attendu == reference->fichiers.end() || attendu->second != octets) && !explique)
                    p.problemes.push_back("JPEG not the reference run's: " + nom);
            }
        }
        if (reference && p.complet && p.fichiers.size() != reference->fichiers.size())
            p.problemes.push_back(std::to_string(p.fichiers.size()) + " photos instead of " +
                                  std::to_string(reference->fichiers.size()));
    }

    // A fresh open of the repaired scanner, its reset, a prescan and the scan of one photo. The prescan's
    // window holds the film's first frames only: enough to find a photo and scan it, at a fraction of the
    // whole film's time.
    static void Reutilise(HoteZScan& hote, const std::filesystem::path& sortie, Parcours& p)
    {
        if (!platform::profile_write(hote.Racine().Constantes(), "PARAM_TAILLE_PrescanMR_135", "NBLIGNES",
                                     FENETRE_VERIFICATION))
        {
            p.problemes.push_back("the check's prescan window could not be set");
            return;
        }
        ZSCANScannerInfo infos[4]{};
        int32_t nb = 0;
        ZSCAN_HANDLE h = nullptr;
        if (ZSCAN_enumerate_scanners(4, infos, &nb) != ZSCAN_OK || nb != 1 ||
            ZSCAN_open_scanner(infos[0].nId, hote.Fenetre(), &h) != ZSCAN_OK)
        {
            p.problemes.push_back("no fresh open");
            return;
        }
        zscan::BuiltinAnalysis analyse;
        const _GIAInterface gia = analyse.Interface();
        const std::filesystem::path verif = sortie / "verif";
        std::filesystem::create_directories(verif);
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        if (const int32_t code = ZSCAN_reset_and_init(h); code != ZSCAN_OK)
            p.problemes.push_back("the reset after repair answered " + std::to_string(code));
        else
        {
            HoteZScan::Attend(1500);
            HoteZScan::MessagesEnAttente(hote.Fenetre());
            const bool prescan = RegleFilm(h, verif) && PrescanNormal(hote.Fenetre(), h, gia);
            const bool scan = prescan && ZSCAN_set_selection_state(h, 0, ZSCANStateSelectedYes) == ZSCAN_OK &&
                              ZSCAN_set_resolution(h, ZSCANResolutionMiddleScan) == ZSCAN_OK &&
                              ZSCAN_scan(h) == ZSCAN_OK &&
                              AttendFin(hote.Fenetre(), BUDGET_CYCLE_MS).fin == UM_SCAN_END;
            if (!scan)
                p.problemes.push_back(prescan ? "the scan after repair failed"
                                              : "the prescan after repair failed");
            else if (!JpegEntier(Fichiers(verif)["photo_01.jpg"]))
                p.problemes.push_back("the scan after repair saved no whole photo");
        }
        if (ZSCAN_close_scanner(h) != ZSCAN_OK)
            p.problemes.push_back("the close after repair failed");
    }
};

// The fault-free run every faulted run is judged against: the same for each test of the program, so run once.
const Parcours& Reference()
{
    static const Parcours reference = BalayageSweep().Lance(Panne::Aucune, 0, nullptr);
    return reference;
}

// The exchanges to fault: all of them, or a seeded sample that takes one exchange of each command family it
// can hold and fills up at random to TQ_SWEEP_SAMPLE.
std::vector<std::uint64_t> Choix(const Parcours& reference)
{
    std::vector<std::uint64_t> ks;
    if (Tout())
    {
        for (std::uint64_t k = 0; k < reference.echanges; ++k)
            ks.push_back(k);
        return ks;
    }
    platform::SeededRandom hasard(GRAINE, 0);
    std::set<std::uint64_t> choisis;
    std::map<std::string, std::vector<std::uint64_t>> parFamille;
    for (std::uint64_t k = 0; k < reference.familles.size(); ++k)
        parFamille[reference.familles[k]].push_back(k);
    std::size_t echantillon = ECHANTILLON;
    if (const char* taille = std::getenv("TQ_SWEEP_SAMPLE"))
        echantillon = std::strtoul(taille, nullptr, 10);
    // One exchange of as many command families as the sample holds, the families in a seeded order.
    std::vector<const std::vector<std::uint64_t>*> familles;
    for (const auto& [famille, indexes] : parFamille)
        familles.push_back(&indexes);
    hasard.shuffle(familles.begin(), familles.end());
    for (const auto* indexes : familles)
        if (choisis.size() < echantillon)
            choisis.insert((*indexes)[hasard.below(indexes->size())]);
    while (choisis.size() < std::min<std::size_t>(echantillon, reference.echanges))
        choisis.insert(hasard.below(reference.echanges));
    return {choisis.begin(), choisis.end()};
}

// A failed bulk chunk waits for the next read from its exchange on: its runs take the reads themselves, each
// read once, so the k a run prints is the exchange its fault hits.
std::vector<std::pair<std::uint64_t, Panne>>
SurLesLectures(const std::vector<std::pair<std::uint64_t, Panne>>& runs, const Parcours& reference)
{
    std::set<std::uint64_t> prises;
    std::vector<std::pair<std::uint64_t, Panne>> retenus;
    for (auto [k, panne] : runs)
    {
        if (panne == Panne::BlocLectureRate)
        {
            while (k < reference.familles.size() && (reference.familles[k] != "RD" || prises.contains(k)))
                ++k;
            if (k >= reference.familles.size())
                continue;
            prises.insert(k);
        }
        retenus.push_back({k, panne});
    }
    return retenus;
}

// This share of the chosen exchanges, from TQ_SWEEP_SHARD=i/n.
template <class T> std::vector<T> Part(const std::vector<T>& ks)
{
    const char* part = std::getenv("TQ_SWEEP_SHARD");
    unsigned i = 0, n = 1;
    if (!part || std::sscanf(part, "%u/%u", &i, &n) != 2 || n == 0 || i >= n)
        return ks;
    std::vector<T> mienne;
    for (std::size_t j = i; j < ks.size(); j += n)
        mienne.push_back(ks[j]);
    return mienne;
}

} // namespace

TEST(FaultSweep, EveryFaultAtEveryExchangeEndsCleanlyAndLeavesTheDriverUsable)
{
    BalayageSweep balayage;
    const Parcours& reference = Reference();
    ASSERT_TRUE(reference.complet) << ::testing::PrintToString(reference.problemes);
    ASSERT_TRUE(reference.problemes.empty()) << ::testing::PrintToString(reference.problemes);
    ASSERT_EQ(reference.fichiers.size(), Selection(reference.documents).size());
    std::vector<std::pair<std::uint64_t, Panne>> runs;
    const std::vector<std::uint64_t> ks = Choix(reference);
    for (std::size_t i = 0; i < ks.size(); ++i)
        runs.push_back({ks[i], PANNES[i % std::size(PANNES)]});
    runs = SurLesLectures(runs, reference);
    // TQ_SWEEP_ONLY=k:n[:family] replays the run of the n-th fault kind at exchange k (the first command of
    // the family from k on: the exchanges of two runs differ a little).
    unsigned long seulK = 0, seulePanne = 0;
    std::string famille;
    if (const char* seul = std::getenv("TQ_SWEEP_ONLY");
        seul && std::sscanf(seul, "%lu:%lu", &seulK, &seulePanne) == 2 && seulePanne < std::size(PANNES))
    {
        runs = {{seulK, PANNES[seulePanne]}};
        if (const char* f = std::strchr(std::strchr(seul, ':') + 1, ':'))
            famille = f + 1;
    }
    runs = Part(runs);
    std::cout << reference.echanges << " exchanges, " << runs.size() << " faulted runs\n";

    for (const auto& [k, panne] : runs)
    {
        const Parcours p = balayage.Lance(panne, k, &reference, famille);
        // A replay says what it hit, so that two replays of one printed line can be compared.
        if (!famille.empty())
            std::cout << "replay k=" << k << " fault: " << Nom(panne) << " hit: " << p.commande << "\n";
        std::ostringstream texte;
        for (const std::string& probleme : p.problemes)
            texte << "\n  " << probleme;
        const auto n = std::find(std::begin(PANNES), std::end(PANNES), panne) - std::begin(PANNES);
        EXPECT_TRUE(p.problemes.empty())
            << "k=" << k << " fault: " << Nom(panne) << " command at k: "
            << (!p.commande.empty()             ? p.commande
                : k < reference.familles.size() ? reference.familles[k]
                                                : "none")
            << " (TQ_SWEEP_ONLY=" << k << ":" << n << ":" << InjecteurPannes::Famille(p.commande)
            << " replays it)" << texte.str();
    }
}

// The DX pass ends and starts the prescan itself: a scanner error raised at any of the status reads around
// that hand-over (the pass's own, the prescan's check before it starts, its first steps) still ends the
// prescan the host waits for, with the scanner's error. A run's exchanges shift a little from the reference
// run's, so the fault is tried from each exchange of the hand-over on.
TEST(FaultSweep, AHardwareErrorAsTheDxPassHandsOverToThePrescanEndsThePrescanWithTheError)
{
    if (Part(std::vector<int>{0}).empty())
        GTEST_SKIP() << "the first share runs it";
    BalayageSweep balayage;
    const Parcours& reference = Reference();
    ASSERT_TRUE(reference.problemes.empty()) << ::testing::PrintToString(reference.problemes);
    // The DX pass polls the motor position ("STA 43") while it moves the film to the code; nothing else does.
    const auto derniere = std::find(reference.familles.rbegin(), reference.familles.rend(), "STA 43");
    ASSERT_NE(derniere, reference.familles.rend());
    const auto apres = static_cast<std::uint64_t>(reference.familles.rend() - derniere);
    constexpr std::uint64_t ECHANGES_PASSAGE = 10;
    for (std::uint64_t k = apres; k < apres + ECHANGES_PASSAGE; ++k)
    {
        const Parcours p = balayage.Lance(Panne::ErreurMaterielle, k, &reference, "STA 60");
        EXPECT_FALSE(p.commande.empty()) << "k=" << k;
        EXPECT_TRUE(p.problemes.empty()) << "k=" << k << ": " << ::testing::PrintToString(p.problemes);
    }
}
