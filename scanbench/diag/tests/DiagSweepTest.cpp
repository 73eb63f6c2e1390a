// Every test of the catalogue run alone on a fresh, healthy simulated scanner with the sweep's data root
// and operator: each ends with a verdict (never Running or Unknown) and the one its row expects. The
// batches run in their own sweep. TQ_SWEEP=all runs every test (make sweep); else a seeded sample.
#include "SweepBench.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>

namespace diag_sweep
{

using namespace sweep;

constexpr std::size_t ECHANTILLON = 40;
// The rows the sample always takes: those that stand on the shipped constants (the motor intensity, the
// anti-flare gate, the CHP reference cartridges, the linearity target and the control's tolerances), on
// the simulated films' geometry (the barcode lens, the scratch films, the infrared images of APS and
// slides, the focus check, the CoeffG adjustment's crosses, the APS RGB/IR crosses at the extra APS
// height), on the 135 film's drift (the automatic black edges, the H offset) and on the runs the
// technician makes before (the lens and wedge after the CoeffG adjustment, a play check after its
// calibration).
const std::vector<int> TOUJOURS = {21, 38,  39,  48,  49,  51,  54,  56,  65, 75,
                                   81, 106, 125, 127, 151, 155, 161, 264, 293};

struct SAttendu
{
    int etat;
    // The result text's beginning; null: any.
    const char* resultat = nullptr;
    // Why the row cannot end as it should yet: it is run and reported, not judged.
    const char* echecConnu = nullptr;
};

constexpr int A = CDiagnostic::ETAT_ACCEPTE;
constexpr int R = CDiagnostic::ETAT_REJETE;
constexpr int Q = CDiagnostic::ETAT_A_QUALIFIER;
constexpr int U = CDiagnostic::ETAT_INUTILE;

// The tests that do not end Accepted, and why.
const std::map<int, SAttendu> ATTENDUS = {
    // The operator stops them: the stop rejects them.
    {13, {R, "Aborted"}},
    {37, {R, nullptr}},
    // Stopped, the camera spacer and the pre-focus give the verdict of the lens where the operator left it.
    {40, {A, "Accepted"}},
    {41, {A, "Accepted"}},
    {42, {R, nullptr}},
    {43, {R, nullptr}},
    {289, {R, nullptr}},
    {302, {R, "Aborted"}},
    {303, {R, nullptr}},
    // The APS DX code, the front LEDs and the filter tune leave their verdict to the operator.
    {79, {Q}},
    {170, {Q}},
    {237, {Q}},
    {273, {Q, "Done."}},
    {275, {Q}},
    // The APS offset is the distance the operator marks between a frame and its perforation on the
    // measurement sheet: the sweep's operator leaves the marks where the sheet puts them, out of the limits,
    // and the verdict sends him back to the barcode lens check.
    {74, {R, "Fail: Please Run 135 CodBar Lens"}},
    // The endurance ends when its time is up and leaves its verdict to the operator, as the IR prescans do.
    {58, {Q}},
    {84, {Q}},
    {108, {Q}},
    {129, {Q}},
    {291, {Q}},
    {296, {Q}},
    {299, {Q}},
    {292, {Q}},
    {297, {Q}},
    {300, {Q}},
    // The CoeffG adjustment of a healthy lens: its middle sharpness and its CoeffG are good, the lens and
    // wedge adjustment has nothing left to do and is not run.
    {38, {A, "Middle Sharp OK"}},
    {39, {U}},
    // No procedure.
    {274, {R, "FAIL : Not Yet implemented"}},
};

// The verdicts that give no result text of their own: a filter detection that passes leaves the text the
// run emptied (its log says which filter and ratios), and the save test's boxes and log say what it saved or
// what stopped it; the ASPK views, the image viewer's sheet, the belt's and the dumps' curves are the
// operator's to judge, the white edge's log names the offset it found, and the developers' test measures
// nothing. Any other verdict says why in its text.
constexpr int GENRE_DETECTION_FILTRE = 11;
constexpr int GENRE_ASPK = 52;
constexpr int GENRE_SAUVEGARDE = 66;
constexpr int GENRE_VISIONNEUSE = 71;
constexpr int GENRE_COURROIE = 72;
constexpr int GENRE_BORD_BLANC = 96;
constexpr int GENRE_DEV = 103;
bool SansTexte(const CDiagnostic& test, int etat)
{
    switch (test.Donne_Genre())
    {
    case GENRE_DETECTION_FILTRE:
    case GENRE_ASPK:
    case GENRE_VISIONNEUSE:
    case GENRE_COURROIE:
    case 74: // LED polling
    case 76: // film level dump
    case 77: // intensity dump
    case 78: // datagram dump
    case GENRE_DEV:
        return etat == A;
    case GENRE_SAUVEGARDE:
    case GENRE_BORD_BLANC:
        return etat == A || etat == R;
    default:
        return false;
    }
}

SAttendu Attendu(int id)
{
    const auto trouve = ATTENDUS.find(id);
    return trouve == ATTENDUS.end() ? SAttendu{A} : trouve->second;
}

// What the technician runs first on the same scanner, as his procedures ask: the colour control measures
// against a quantification of the film, which he makes and chooses; the lens and wedge adjustment stands on
// the CoeffG adjustment, and each play check on its carrier's play calibration.
constexpr int CONTROLE = 56;
constexpr int QUANTIFICATION = 264;
const std::map<int, int> PREALABLES = {
    {CONTROLE, QUANTIFICATION}, {39, 38}, {151, 32}, {184, 97}, {195, 120}};
void Prealable(SweepBench& b, int id)
{
    const auto prealable = PREALABLES.find(id);
    if (prealable == PREALABLES.end())
        return;
    const SFin fin = b.Lance(prealable->second);
    ASSERT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE)
        << "test " << prealable->second << " before " << id << ": " << fin.resultat << fin.DernieresLignes();
    if (id == CONTROLE)
        b.bench.op.dossierChoisi = b.bench.Test(QUANTIFICATION).Donne_Quantif().Donne_DossierResultats();
}

TEST(DiagSweep, EveryTestEndsWithTheVerdictItsRowExpects)
{
    std::vector<std::string> connus;
    int lances = 0;
    for (int id : Choix(false, ECHANTILLON, TOUJOURS))
    {
        SweepBench b;
        CDiagnostic& test = b.bench.Test(id);
        const SAttendu attendu = Attendu(id);
        Prealable(b, id);
        const SFin fin = b.Lance(id);
        ++lances;
        std::ostringstream ligne;
        ligne << "test " << id << " \"" << test.Donne_Nom() << "\" ended " << NomEtat(fin.etat) << " \""
              << fin.resultat << "\"" << (fin.arrete ? " (stopped by the operator)" : "") << " after "
              << fin.dureeMs / 1000 << " s";
        std::cout << ligne.str() << std::endl;
        const bool verdict = fin.etat != CDiagnostic::ETAT_EN_COURS && fin.etat != CDiagnostic::ETAT_INCONNU;
        // A verdict always says why, but for the operator's stop of an acquisition, a test another made
        // Useless (not run) and the verdicts whose boxes and log say it instead.
        const bool texte = !fin.resultat.empty() || fin.etat == CDiagnostic::ETAT_A_QUALIFIER || fin.arrete ||
                           fin.etat == CDiagnostic::ETAT_INUTILE || SansTexte(test, fin.etat);
        // Even a row that cannot pass yet ends on its own with a verdict that says why.
        EXPECT_TRUE(verdict && texte && fin.arrete == EstSansFin(id))
            << ligne.str() << (EstSansFin(id) ? ", expected to be stopped" : ", expected to end on its own")
            << fin.DernieresLignes();
        if (attendu.echecConnu)
        {
            connus.push_back(ligne.str() + " -- " + attendu.echecConnu);
            continue;
        }
        const bool bonEtat = fin.etat == attendu.etat;
        const bool bonTexte = !attendu.resultat || fin.resultat.rfind(attendu.resultat, 0) == 0;
        EXPECT_TRUE(bonEtat && bonTexte)
            << ligne.str() << ", expected " << NomEtat(attendu.etat)
            << (attendu.resultat ? std::string(" \"") + attendu.resultat + "\"" : "")
            << fin.DernieresLignes();
    }
    std::cout << lances << " tests run\n";
    for (const std::string& connu : connus)
        std::cout << "expected failure: " << connu << "\n";
}

// A fresh bench's first test that wants the carrier already in finds the scanner object has set it up,
// however late the scanner's worker came to read the carrier. Not a share of the sweep: the first runs it.
TEST(DiagSweep, AFreshBenchsFirstTestFindsTheCarrierSetUp)
{
    if (Partage().first != 0)
        GTEST_SKIP() << "the first share runs it";
    SweepBench b;
    constexpr int CAPTEUR_BOURRAGE_135 = 295;
    const SFin fin = b.Lance(CAPTEUR_BOURRAGE_135);
    EXPECT_EQ(NomEtat(fin.etat), std::string("Accepted")) << fin.resultat << fin.DernieresLignes();
}

} // namespace diag_sweep
