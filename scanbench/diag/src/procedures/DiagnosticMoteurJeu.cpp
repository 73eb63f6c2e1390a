/*
 * Checks and merges encoder tables kept in ini files, and measures the play between the motor and
 * carrier coders. Table checks require all 500 values, then compare two deviation figures with
 * limits chosen by the test number. For slides, tables are first copied into slots held by the
 * diagnostic; the merge then writes one table back to the file they were read from. The play
 * measurement drives the motor forward and back, dumps both coders each cycle, and judges the
 * largest play found. Results are a text plus an accepted or rejected state, which the table
 * helpers leave to their caller.
 */
#include "DiagnosticMoteur.h"

#include "diag/AnalyseMoteur.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "carriers/PasseVue.h"
#include "runtime/ScannerTq4400Dump.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/Repertoire.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace
{

constexpr int CYCLES_JEU = 25;
constexpr int JEU_MIN = 0;
constexpr int JEU_MAX = 80;
constexpr int NB_VALEURS_CODEUR = 500;
constexpr int NB_CRENEAUX = 10;
constexpr int MEILLEURS_CRENEAUX = 8;
constexpr int TEST_CODEUR_DIAPO = 126;
constexpr const char* SECTION_CODEUR = "CODEUR";
constexpr const char* FICHIER_DIAPO = "CodMountedSlide.ini";

// Ties a test number to its ini file and the highest figures allowed. Both limits are inclusive:
// for test 52 a peak figure of 4000 passes and 4001 fails.
struct SFichierCodeur
{
    int test;
    const char* fichier;
    int limitePics;
    int limiteOndes;
};
constexpr std::array<SFichierCodeur, 4> FICHIERS_CODEUR = {{
    {52, "Cod135.ini", 4000, 650},
    {80, "CodAPS.ini", 4000, 650},
    {104, "Cod120.ini", 5000, 750},
    {TEST_CODEUR_DIAPO, FICHIER_DIAPO, 6500, 1000},
}};

// Null means the test number is not listed. Otherwise the pointer refers to the constant table, so
// it stays valid and must not be freed.
const SFichierCodeur* FichierCodeur(int test)
{
    for (const SFichierCodeur& fichier : FICHIERS_CODEUR)
        if (fichier.test == test)
            return &fichier;
    return nullptr;
}

std::string Minuscules(std::string texte)
{
    // tolower is undefined for a negative char other than EOF, so each byte goes through unsigned
    // char first.
    for (char& c : texte)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return texte;
}

std::string CleCodeur(int index)
{
    // Index 7 gives CODEUR_007. The reader and the merge's writer both build their keys here,
    // which keeps them matching.
    return FormateTexte("%s_%03d", SECTION_CODEUR, index);
}

// The 500 values of an encoder file, -1 for a key missing or not a number.
std::vector<double> LitValeursCodeur(const std::string& chemin)
{
    std::map<std::string, std::string> cles;
    // emplace leaves an existing entry alone, so if a key comes twice the first value wins.
    for (auto& [cle, valeur] : platform::profile_section(chemin, SECTION_CODEUR))
        cles.emplace(cle, valeur);
    std::vector<double> valeurs(NB_VALEURS_CODEUR, -1.0);
    for (int i = 0; i < NB_VALEURS_CODEUR; ++i)
    {
        const auto trouvee = cles.find(CleCodeur(i));
        if (trouvee == cles.end())
            continue;
        char* fin = nullptr;
        const double valeur = std::strtod(trouvee->second.c_str(), &fin);
        // The text must be consumed to its end: "12.5" is kept, while "12.5x" or an empty text
        // leaves the -1 in place.
        if (fin != trouvee->second.c_str() && *fin == '\0')
            valeurs[static_cast<std::size_t>(i)] = valeur;
    }
    return valeurs;
}

// False at the first value missing, with its two texts.
bool StructureBonne(CDiagnostic& test, const std::string& chemin, const std::vector<double>& valeurs)
{
    // Any negative value counts as missing, whether it is the reader's -1 or a negative number
    // written in the file. The lowest such index is the one named in the result.
    for (int i = 0; i < NB_VALEURS_CODEUR; ++i)
        if (valeurs[static_cast<std::size_t>(i)] < 0.0)
        {
            test.Log(FormateTexte("%s File Structure : NOT OK", chemin.c_str()), __FILE__, __LINE__);
            test.Affecte_Resultat(
                FormateTexte(resultats::moteur::VALEUR_CODEUR, CleCodeur(i).c_str(), chemin.c_str()));
            return false;
        }
    return true;
}

// The structure check has to come first, otherwise the -1 marks would enter the analysis as real
// values. A failure sets the result text; a success leaves the text as it was.
bool VerifieTable(CDiagnostic& test, const std::string& chemin, const SFichierCodeur& fichier)
{
    const std::vector<double> valeurs = LitValeursCodeur(chemin);
    if (!StructureBonne(test, chemin, valeurs))
        return false;
    test.Log(FormateTexte("%s File Structure : ok", chemin.c_str()), __FILE__, __LINE__);
    int pics = 0;
    int ondes = 0;
    test.AnalyseCodeur(fichier.test, valeurs, pics, ondes, true);
    const bool tropPics = pics > fichier.limitePics;
    const bool tropOndes = ondes > fichier.limiteOndes;
    if (tropPics && tropOndes)
        test.Affecte_Resultat(resultats::moteur::PICS_ONDES);
    else if (tropPics)
        test.Affecte_Resultat(resultats::moteur::PICS);
    else if (tropOndes)
        test.Affecte_Resultat(resultats::moteur::ONDES);
    return !tropPics && !tropOndes;
}

// The values within the limit are blanked and the rest held in the chart's range.
CMeasureVector AuDela(const CMeasureVector& bande, double limite, double demiEchelle)
{
    CMeasureVector courbe(bande);
    // Converts the limit to the scale of the curve: 4000 becomes 0.1 and 650 becomes 0.01625.
    courbe.ZeroWithin(limite / 40000.0);
    courbe.Clamp(-demiEchelle, demiEchelle);
    return courbe;
}

// Curves of one cycle, kept in one shared object because the graph is given the addresses of its
// members. The displayed carrier curve is separate so that its scaling never reaches the
// measurement.
struct SCourbesJeu
{
    CMeasureVector moteur;
    CMeasureVector porteur;
    CMeasureVector porteurAffiche;
    std::array<CMeasureVector, 3> reperes;
};

// Hands ok back unchanged, so calls can be chained with && and the first failing command reports
// its own text and stops those after it.
bool Commande(CDiagnostic& test, bool ok, const char* texte)
{
    if (!ok)
        moteur::Echec(test, texte);
    return ok;
}

} // namespace

// Sets pics and ondes in both modes. With affiche false it stops after clearing the curves, which
// gives the merge its figures without logs, measures or a picture. It logs whether the limits are
// met but leaves the verdict to VerifieTable.
void CDiagnostic::AnalyseCodeur(int test, const std::vector<double>& valeurs, int& pics, int& ondes,
                                bool affiche)
{
    // An unlisted test number falls back to the first row, with limits 4000 and 650, so the order
    // of that table matters.
    const SFichierCodeur& fichier = FichierCodeur(test) ? *FichierCodeur(test) : FICHIERS_CODEUR[0];
    auto analyse =
        std::make_shared<analysemoteur::SAnalyseCodeur>(analysemoteur::AnalyseTableCodeur(valeurs));
    pics = analyse->pics;
    ondes = analyse->ondes;
    if (m_pInterface)
        m_pInterface->ClearCurves();
    if (!affiche)
        return;
    GardeObjet(analyse);
    const CMeasureVector& d = analyse->distance;
    // The range is symmetric with half as much again as headroom: extremes of -0.2 and 0.4 give
    // -0.6 to 0.6. The other curves are clamped to it.
    const double c = 1.5 * std::max(std::fabs(d.Donne_Minimum()), std::fabs(d.Donne_Maximum()));
    SetGraphRange(0, NB_VALEURS_CODEUR - 1, -c, c);
    // The graph receives addresses inside this array, so it is shared with GardeObjet instead of
    // being a plain local that ends with the call.
    auto courbes = std::make_shared<std::array<CMeasureVector, 4>>();
    GardeObjet(courbes);
    auto& [lissee, distance, hautes, moyennes] = *courbes;
    lissee = analyse->lissee;
    lissee.Clamp(-c, c);
    lissee.Affecte_Nom("Smoothed");
    AddGraphCurve(&lissee, RGB(200, 170, 0), false);
    distance = d;
    distance.Clamp(-c, c);
    distance.Affecte_Nom("Distance to Ideal");
    AddGraphCurve(&distance, RGB(0, 0, 255), false);
    // Equal to its limit is still within it.
    const bool picsBons = pics <= fichier.limitePics;
    const bool ondesBonnes = ondes <= fichier.limiteOndes;
    hautes = AuDela(analyse->hautes, fichier.limitePics, c);
    hautes.Affecte_Nom("Peaks");
    AddGraphCurve(&hautes, RGB(0, 128, 0), false);
    Log(FormateTexte("HF standard deviation = %d %s %d : %s", pics, picsBons ? "<=" : ">", fichier.limitePics,
                     picsBons ? "ok" : "NOT OK"),
        __FILE__, __LINE__);
    moyennes = AuDela(analyse->moyennes, fichier.limiteOndes, c);
    moyennes.Affecte_Nom("Waves");
    AddGraphCurve(&moyennes, RGB(0, 128, 80), false);
    Log(FormateTexte("MF standard deviation = %d %s %d : %s", ondes, ondesBonnes ? "<=" : ">",
                     fichier.limiteOndes, ondesBonnes ? "ok" : "NOT OK"),
        __FILE__, __LINE__);
    GetMeasure("PeakThreshold") = pics;
    GetMeasure("WaveThreshold") = ondes;
    SaveGraphPicture(nullptr, nullptr);
}

bool CDiagnostic::VerifieFichierCodeur(const std::string& dossier, int test)
{
    const SFichierCodeur* fichier = FichierCodeur(test);
    if (!fichier)
    {
        m_strResultat = resultats::moteur::HORS_CODEUR;
        return false;
    }
    return VerifieTable(*this, platform::join_path(dossier, fichier->fichier), *fichier);
}

bool CDiagnostic::ChercheFichiersCodeur(const std::string& dossier, const std::string& porteur, int test)
{
    const SFichierCodeur* fichier = FichierCodeur(test);
    if (!fichier)
    {
        m_strResultat = resultats::moteur::HORS_CODEUR;
        return false;
    }
    // A mask also filters the folders walked into: every file is listed, its name compared here.
    CRepertoire repertoire(dossier);
    // Finding no file is not a failure, and neither is finding none with the right name. Only a
    // table that was found and did not pass returns false.
    if (!repertoire.RechercheFichiers("*", true, e_Tri_NomComplet))
        return true;
    // Both names are lowered, so case on disk does not matter: porteur "MountedSlide" looks for
    // "codmountedslide.ini".
    const std::string nom = Minuscules("cod" + porteur + ".ini");
    for (int i = 0; i < repertoire.Donne_NbElementsTrouves(); ++i)
    {
        CFichier* trouve = repertoire.Donne_pFichierTrouve(i);
        if (!trouve)
            continue;
        const std::string chemin = trouve->Donne_NomComplet();
        if (Minuscules(std::filesystem::path(chemin).filename().string()) == nom &&
            !VerifieTable(*this, chemin, *fichier))
            return false;
    }
    return true;
}

int CDiagnostic::CalibrationAlgo()
{
    // The walk starts at the data root: it holds the driver's files and the copies beside each
    // diagnostic file.
    const std::string racine = platform::data_root().string();
    static constexpr std::array<std::pair<const char*, int>, 4> PORTEURS = {
        {{"135", 52}, {"APS", 80}, {"120", 104}, {"MountedSlide", TEST_CODEUR_DIAPO}}};
    // The first failing carrier ends the run, and the text set by the failed check stays as the
    // result. The return value is 0 either way, so the verdict is in the state.
    for (const auto& [porteur, test] : PORTEURS)
        if (!ChercheFichiersCodeur(racine, porteur, test))
        {
            SetStateRejected(true);
            return 0;
        }
    m_strResultat = resultats::moteur::FICHIERS_CODEUR_BONS;
    SetStateAccepted(true);
    return 0;
}

// Copies the current slide table into slot 0 to 9, replacing what the slot held. An incomplete
// table is refused, so a filled slot has all its values.
bool CDiagnostic::SauveCalibrationDiapo(int slot)
{
    if (slot < 0 || slot >= NB_CRENEAUX)
        return false;
    const std::string chemin = CheminDonneesDriver(FICHIER_DIAPO);
    std::vector<double> valeurs = LitValeursCodeur(chemin);
    if (!StructureBonne(*this, chemin, valeurs))
        return false;
    // Slots already filled survive the resize, and new ones are empty vectors, which the merge
    // recognises by their size.
    m_CreneauxDiapo.resize(NB_CRENEAUX);
    m_CreneauxDiapo[static_cast<std::size_t>(slot)] = std::move(valeurs);
    Log(FormateTexte("Cal Encoder saved in slot %d", slot), __FILE__, __LINE__);
    return true;
}

// With no filled slot it returns false before touching the file. The slots are not cleared here,
// so they would count again in a later merge.
bool CDiagnostic::FusionneCalibrationsDiapo()
{
    // Only the slots a calibration filled take part: an empty one would pull the table to zero.
    std::vector<std::vector<double>> creneaux;
    std::vector<double> scores;
    for (const std::vector<double>& creneau : m_CreneauxDiapo)
    {
        if (creneau.size() != NB_VALEURS_CODEUR)
            continue;
        int pics = 0;
        int ondes = 0;
        AnalyseCodeur(TEST_CODEUR_DIAPO, creneau, pics, ondes, false);
        creneaux.push_back(creneau);
        // Figures of 6500 and 1000 score 65. The product is done in double, so it cannot overflow
        // an int, and scores grows in step with creneaux so that equal indexes belong together.
        scores.push_back(pics * static_cast<double>(ondes) * 0.00001);
    }
    if (creneaux.empty())
        return false;
    const std::vector<double> fusion = analysemoteur::FusionneCreneaux(creneaux, scores, MEILLEURS_CRENEAUX);
    platform::ProfilePairs cles;
    for (int i = 0; i < NB_VALEURS_CODEUR; ++i)
        cles.emplace_back(CleCodeur(i), FormateTexte("%.6g", fusion[static_cast<std::size_t>(i)]));
    // The merged table is the calibration's result: a file not written fails it, and says why.
    const std::string chemin = CheminDonneesDriver(FICHIER_DIAPO);
    // Cleared first so that a code left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    if (platform::profile_write_keys(chemin, SECTION_CODEUR, cles))
        return true;
    FichierNonGarde(chemin, errno);
    return false;
}

// Returns 0 once a verdict is set, 1 when interrupted, and -1 when a command fails or the data
// manager is absent.
int CDiagnostic::MesureJeu(HWND)
{
    CScannerTq4400& scanner = *m_pScanner;
    CGestionDonnees* donnees = scanner.Donne_GestionDonnees();
    const bool diapo = m_nCondition == CONDITION_PASSE_VUE_DIAPO;
    // This index selects the setpoints and the stored play. Any condition other than slide or 120
    // is handled as 135.
    const int type = diapo ? 3 : m_nCondition == CONDITION_PASSE_VUE_120 ? 2 : 0;
    const char* mot = diapo ? "slide" : type == 2 ? "120" : "135";
    if (!donnees)
        return -1;
    ConsignesPV avant = donnees->Donne_ConsignesPV(2, type);
    ConsignesPV arriere = avant;
    avant.dwDirection = 0;
    arriere.dwDirection = 1;
    // Unit for the waits below, in milliseconds: a setpoint of 1000 gives 80, so 5 * u waits 400
    // ms. A negative setpoint is raised to 0 because converting a negative result to an unsigned
    // type would be undefined.
    const auto u = static_cast<DWORD>(std::max(avant.dwConsigne, 0) * 0.08);
    std::error_code erreur;
    // The error_code form keeps a folder that cannot be created from throwing, and the measurement
    // goes on.
    std::filesystem::create_directories(GetResultFolder(), erreur);
    const std::string dossier = GetResultFolder();
    moteur::CMoteurAllume moteur(scanner);
    auto marche = [&](const ConsignesPV& consignes)
    {
        return Commande(*this, scanner.GEN_Control_ResolutionScan(2),
                        "GEN_Control_ResolutionScan(TypeResolution) Failed") &&
               Commande(*this, scanner.MT_Control_ConsignesPV(&consignes), "MT_Control_ConsignesPV() Failed");
    };
    auto allume = [&] { return Commande(*this, moteur.Allume(), "MT_Control_Allume(255) Failed"); };
    auto eteint = [&] { return Commande(*this, moteur.Eteint(), "MT_Control_Eteint() Failed"); };
    auto initDump = [&] { return Commande(*this, scanner.DUMP_Coders_Init(), "DUMP_Coders_Init() Failed"); };

    // Null when the current carrier is not a slide one. The insertion and the move are then
    // skipped, but the slide cycles still run.
    auto* passeVue = dynamic_cast<CPasseVueDiapo*>(scanner.Donne_PasseVueCourante());
    if (diapo)
    {
        if (!Commande(*this, scanner.GEN_Control_ResolutionScan(2),
                      "GEN_Control_ResolutionScan(TypeResolution) Failed"))
            return -1;
        if (passeVue)
        {
            passeVue->ActionInsertion();
            Sleep(100);
            passeVue->PreciseMoveTo(passeVue->Donne_PositionChariotAutofocus());
        }
    }
    else if (!marche(avant) || !allume())
        return -1;
    if (!diapo && !eteint())
        return -1;
    Sleep(200);
    if (!initDump())
        return -1;

    std::vector<double> jeux;
    std::vector<std::uint8_t> bloc(CScannerTq4400BasNiveau::TAILLE_DUMP);
    for (int cycle = 0; cycle < CYCLES_JEU; ++cycle)
    {
        if (diapo)
        {
            // The dump is initialised partway through the forward run, so the stop and the
            // reversal come after it. The reversal matters because the play shows when the motor
            // turns back.
            if (!marche(avant) || !allume())
                return -1;
            Sleep(5 * u);
            if (!initDump())
                return -1;
            Sleep(5 * u);
            if (!eteint())
                return -1;
            Sleep(100);
            // The play calibration command goes between the reverse setpoints and the motor start,
            // and its status is read only after the motor has stopped.
            if (!marche(arriere) ||
                !Commande(*this, scanner.MT_Calibration_Jeu(), "MT_Calibration_Jeu() Failed") || !allume())
                return -1;
            Sleep(10 * u);
            if (!eteint())
                return -1;
            Sleep(100);
            std::int32_t jeu = 0;
            if (!Commande(*this, scanner.MT_Status_Jeu(&jeu), "MT_Status_Jeu() Failed"))
                return -1;
        }
        else
        {
            if (!marche(avant) || !allume())
                return -1;
            // Film gets a longer forward run before the dump is initialised: with u at 80 that is
            // 4000 ms plus 150, followed by runs of 160 ms each way.
            Sleep(50 * u);
            Sleep(150);
            if (!initDump())
                return -1;
            Sleep(2 * u);
            if (!eteint())
                return -1;
            Sleep(2 * u);
            if (!marche(arriere) || !allume())
                return -1;
            Sleep(2 * u);
            if (!eteint())
                return -1;
            Sleep(u);
        }
        if (!Commande(*this, scanner.DUMP_Coders(bloc.data()), "DUMP_Coders() Failed"))
            return -1;
        Sleep(150);
        const CScannerTq4400Dump dump(bloc.data(), bloc.size());
        auto courbes = std::make_shared<SCourbesJeu>();
        GardeObjet(courbes);
        CMeasureVector& mt = courbes->moteur;
        CMeasureVector& fc = courbes->porteur;
        const int n = static_cast<int>(dump.Donne_Taille());
        mt.SetSize(n);
        fc.SetSize(n);
        for (int i = 0; i < n; ++i)
        {
            // Each dump word packs both coders, motor in the high 16 bits and carrier in the low
            // 16: 0x00120034 gives 18 and 52.
            const std::uint32_t valeur = dump.Donne_Valeur(static_cast<std::size_t>(i));
            mt.SetValue(i, valeur >> 16);
            fc.SetValue(i, valeur & 0xFFFF);
        }
        mt.Affecte_Nom("MT Coder");
        fc.Affecte_Nom("FC Coder");
        GardeSerie(dossier + "FC_brut.txt", fc);
        GardeSerie(dossier + "MT_brut.txt", mt);
        // Done after the raw file is written, so FC_brut.txt keeps the sign read from the coder.
        if (!diapo)
            fc.Negate();
        // The arguments are half and all of the coder's range: 500 here, 0x10000 for the 16-bit
        // motor count below. Unrolling comes before the shift to zero because it can change the
        // minimum.
        analysemoteur::Deroule(fc, 250.0, 500.0);
        if (n > 0)
            fc.AddConstant(-fc.Donne_Minimum());
        GardeSerie(dossier + "FC_net.txt", fc);
        analysemoteur::Deroule(mt, 0x8000, 0x10000);
        if (n > 0)
            mt.AddConstant(-mt.Donne_Minimum());
        GardeSerie(dossier + "MC_net.txt", mt);

        if (m_pInterface)
            m_pInterface->ClearCurves();
        CMeasureVector& fc10 = courbes->porteurAffiche;
        fc10 = fc;
        fc10.MultiplyBy(10.0);
        fc10.Affecte_Nom("FC Coder");
        // An empty dump has no maximum, so 1.0 stands in and the graph keeps a usable height.
        const double haut = n > 0 ? std::max(mt.Donne_Maximum(), fc10.Donne_Maximum()) : 1.0;
        SetGraphRange(0, n, 0, 1.05 * haut);
        AddGraphCurve(&mt, RGB(192, 0, 0), false);
        AddGraphCurve(&fc10, RGB(0, 0, 192), false);

        int debut = 0;
        int fin = 0;
        // Searched on the unscaled carrier curve. Without a plateau there is no play to read, so
        // the whole measurement is rejected at this cycle.
        if (!analysemoteur::Plateau(fc, debut, fin))
        {
            m_strResultat = resultats::moteur::JEU_DONNEES;
            SetStateRejected(true);
            SaveGraphPicture(nullptr, nullptr);
            return 0;
        }
        // Play is the fall in the motor count while the carrier stays on its plateau: 1240 at its
        // start and 1205 at its end give 35. A count that rises gives a negative play.
        const double jeu = mt.Donne_Valeur(debut) - mt.Donne_Valeur(fin);
        Log(FormateTexte("%2d/%2d: Play=%3.0lf", cycle + 1, CYCLES_JEU, jeu), __FILE__, __LINE__);
        const std::array<double, 3> niveaux = {mt.Donne_Valeur(debut), mt.Donne_Valeur(fin),
                                               fc.Donne_Valeur(debut)};
        const std::array<COLORREF, 3> couleurs = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 64, 64)};
        for (std::size_t k = 0; k < 3; ++k)
        {
            CMeasureVector& repere = courbes->reperes[k];
            repere.SetSize(n);
            for (int i = debut; i <= fin && i < n; ++i)
                repere.SetValue(i, niveaux[k]);
            AddGraphCurve(&repere, couleurs[k], false);
        }
        // Both bounds are accepted here, and a single cycle outside them ends the measurement
        // without trying the rest.
        if (jeu < JEU_MIN || jeu > JEU_MAX)
        {
            m_strResultat = jeu < JEU_MIN
                                ? FormateTexte(resultats::moteur::JEU_BAS, static_cast<int>(jeu), JEU_MIN)
                                : FormateTexte(resultats::moteur::JEU_HAUT, static_cast<int>(jeu), JEU_MAX);
            SetStateRejected(true);
            SaveGraphPicture(nullptr, nullptr);
            return 0;
        }
        jeux.push_back(jeu);
        Sleep(100);
        // Pending messages are handled before the stop test, so a request waiting among them can
        // be seen in this cycle.
        PumpMessages();
        if (moteur::Interrompu(*this))
            return 1;
    }

    auto courbeJeux = std::make_shared<CMeasureVector>(static_cast<int>(jeux.size()));
    GardeObjet(courbeJeux);
    for (std::size_t i = 0; i < jeux.size(); ++i)
        courbeJeux->SetValue(static_cast<int>(i), jeux[i]);
    const double min = courbeJeux->Donne_Minimum();
    const double max = courbeJeux->Donne_Maximum();
    const double moyenne = courbeJeux->Donne_Moyenne();
    Log(FormateTexte("Play min=%2.0lf max=%2.0lf dif=%2.0lf avg=%2.0lf", min, max, max - min, moyenne),
        __FILE__, __LINE__);
    // The largest play is kept, not the average: 31, 34 and 33 give 34.
    const int jeu = static_cast<int>(max);
    Log(FormateTexte("Play=%d", jeu), __FILE__, __LINE__);
    GetMeasure("Val") = jeu;
    GetMeasure("Nbr") = CYCLES_JEU;
    GetMeasure("Min") = min;
    GetMeasure("Max") = max;
    GetMeasure("Dif") = max - min;
    GetMeasure("Avg") = moyenne;
    if (m_pInterface)
        m_pInterface->ClearCurves();
    SetGraphRange(0, CYCLES_JEU - 1, 0, 100);
    AddGraphCurve(courbeJeux.get(), RGB(192, 0, 0), false);
    SaveGraphPicture(nullptr, nullptr);
    // Stricter than the check per cycle, where 0 and 80 both pass. Since no cycle was negative, a
    // maximum of 0 means that no cycle showed any play.
    bool ok = jeu != 0 && jeu < JEU_MAX;
    if (m_nCategorie == 1)
    {
        // Category 1 stores the new play, and only when it is valid, so a failed calibration keeps
        // the old one.
        if (ok)
            donnees->Affecte_TransmissionPlay(type, jeu);
        m_strResultat = ok ? FormateTexte(resultats::moteur::JEU_CALIBRE, mot, jeu)
                           : FormateTexte(resultats::moteur::JEU_CALIBRE_NUL, mot, jeu);
    }
    else
    {
        const int ancien = donnees->Donne_TransmissionPlay(type);
        // The other categories compare with the stored play and never change it. With a tolerance
        // of 8 and a stored 30, 38 passes and 39 is rejected.
        const int tolerance = m_nCategorie == 3 ? 20 : 8;
        if (ok && std::abs(jeu - ancien) > tolerance)
        {
            m_strResultat = FormateTexte(resultats::moteur::JEU_CHANGE, mot, jeu, ancien, tolerance);
            ok = false;
        }
        else if (ok)
            m_strResultat = FormateTexte(resultats::moteur::JEU_BON, mot, jeu, ancien);
        else
            m_strResultat = FormateTexte(resultats::moteur::JEU_NUL, mot, jeu, ancien);
    }
    if (ok)
        SetStateAccepted(true);
    else
        SetStateRejected(true);
    return 0;
}
