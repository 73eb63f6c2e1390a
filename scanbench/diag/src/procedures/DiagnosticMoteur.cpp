/*
 * Runs the motor polarity, film detection threshold and jam sensor tests, and gives the motor and
 * encoder procedures common tools for reading samples, judging runs and recording verdicts.
 * EnregistreProceduresMoteur ties each procedure to its number in the manager's table, from which
 * it is run with the test as its argument. A procedure reports either a verdict, mostly through
 * Conclut, or a lost scanner through EndScannerLost. Those that return a code are wrapped so that
 * -1 leads to the lost-scanner ending.
 */
#include "DiagnosticMoteur.h"

#include "ProceduresDiagnostic.h"

#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurDonneesCodeur.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace moteur
{

// Traces the failure and rejects the test but leaves its result text alone; a caller wanting one
// must set it.
void Echec(CDiagnostic& test, const char* texte)
{
    TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "%s", texte);
    test.SetStateRejected(true);
}

// Fills the set-points by position, and the integral gain comes before the proportional one: in
// (300, passe, 800, 60000, 300, 3000, 15), 60000 is KI and the second 300 is KP. Swapped arguments
// would still compile, all being int.
ConsignesPV Consignes(int pwm, int direction, int consigne, int ki, int kp, int kd, int debut)
{
    ConsignesPV consignes;
    consignes.dwPWMInit = pwm;
    consignes.dwDirection = direction;
    consignes.dwConsigne = consigne;
    consignes.dwKI = ki;
    consignes.dwKP = kp;
    consignes.dwKD = kd;
    consignes.dwDebutIT = debut;
    return consignes;
}

bool CMoteurAllume::Allume()
{
    // Set before the command, so that Eteint still sends a stop when the start reports a failure:
    // the motor may be turning all the same.
    m_bAllume = true;
    return m_Scanner.MT_Control_Allume(255, 0);
}

bool CMoteurAllume::Eteint()
{
    if (!m_bAllume)
        return true;
    // Cleared before the command, so a stop is sent once for each start, even when it fails. A
    // call with the motor already off returns true without touching the scanner.
    m_bAllume = false;
    if (m_Scanner.MT_Control_Eteint())
        return true;
    TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "MT_Control_Eteint() Failed");
    return false;
}

// Replaces the samples with the present content of the FIFO. An empty FIFO is a success with no
// samples; each failure rejects the test and leaves the vector empty.
bool LitFifo(CDiagnostic& test, std::vector<std::uint32_t>& echantillons)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    echantillons.clear();
    std::uint32_t taille = 0;
    if (!scanner.INT_Status_TailleFifo(&taille))
    {
        Echec(test, "INT_Status_TailleFifo(dwCount) Failed");
        return false;
    }
    // Tested before the resize, so that a wrong size from the scanner cannot drive the allocation
    // or the read.
    if (taille > CScannerTq4400BasNiveau::TAILLE_FIFO_MAX)
    {
        Echec(test,
              FormateTexte("INT_Status_TailleFifo(dwCount) : %u bytes, more than the FIFO holds", taille)
                  .c_str());
        return false;
    }
    // The size is in bytes and a sample takes four: 4096 bytes give 1024 samples, and a remainder
    // of one to three bytes is dropped.
    echantillons.resize(taille / 4);
    if (!echantillons.empty() &&
        !scanner.INT_Status_Fifo(static_cast<std::uint32_t>(echantillons.size()), echantillons.data()))
    {
        echantillons.clear();
        Echec(test, "INT_Status_Fifo(dwCount,pdwCourant) Failed");
        return false;
    }
    return true;
}

// Splits the encoder records into two vectors of equal length, counts and times. No records is a
// success with both vectors empty; on a failure both are empty as well.
bool LitEnregistrementsCodeur(CDiagnostic& test, std::vector<std::uint32_t>& comptes,
                              std::vector<std::uint32_t>& temps, bool traceNombre)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    comptes.clear();
    temps.clear();
    std::uint32_t nombre = 0;
    if (!scanner.CDR_Status_NbInfos(&nombre))
    {
        // With traceNombre false, an unreadable record count returns false without a trace or a
        // rejection, leaving the ending to the caller. The other failures reject the test either
        // way.
        if (traceNombre)
            Echec(test, "CDR_Status_NbInfos() Failed");
        return false;
    }
    constexpr std::uint32_t capacite = CVecteurDonneesCodeur::CAPACITE_INFOS;
    // Refuses a count above the capacity before it is used to size the buffer.
    if (nombre > capacite)
    {
        Echec(test,
              FormateTexte("CDR_Status_NbInfos() : %u records, more than %u", nombre, capacite).c_str());
        return false;
    }
    // Two words a record, interleaved: three records arrive as count, time, count, time, count,
    // time, and record i sits at 2i and 2i + 1.
    std::vector<std::uint32_t> paires(2 * static_cast<std::size_t>(nombre));
    if (nombre > 0 && !scanner.CDR_Status_TabInfos(0, nombre, paires.data(), capacite))
    {
        Echec(test, "CDR_Status_TabInfos() Failed");
        return false;
    }
    for (std::uint32_t i = 0; i < nombre; ++i)
    {
        comptes.push_back(paires[2 * i]);
        temps.push_back(paires[2 * i + 1]);
    }
    return true;
}

void Conclut(CDiagnostic& test, bool accepte, const std::string& resultat)
{
    test.Affecte_Resultat(resultat);
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
}

namespace
{

// The curves of one encoder run, held together so that a single shared object keeps all three
// alive for the graph.
struct SCourbesCodeur
{
    CMeasureVector codeur;
    CMeasureVector timings;
    CMeasureVector classes;
};

} // namespace

// The return value says whether the records could be read; the verdict goes into `ok`. A run with
// too few records is thus read but not ok, and returns true with `jugement` untouched.
bool JugeRunCodeur(CDiagnostic& test, const char* mot, COLORREF couleur, bool croissants,
                   const analysemoteur::SLimitesCodeur& limites, analysemoteur::SJugementCodeur& jugement,
                   std::string& derniere, bool& ok)
{
    std::vector<std::uint32_t> comptes;
    std::vector<std::uint32_t> temps;
    if (!LitEnregistrementsCodeur(test, comptes, temps, false))
        return false;
    auto courbes = std::make_shared<SCourbesCodeur>();
    // The graph receives the addresses of these curves, so the test must hold them beyond the end
    // of this function.
    test.GardeObjet(courbes);
    if (!analysemoteur::CourbesCodeur(comptes, temps, limites.echantillons, courbes->codeur,
                                      courbes->timings))
    {
        derniere = FormateTexte(resultats::moteur::CODEUR_TROP_PEU, comptes.size(),
                                analysemoteur::MIN_ENREGISTREMENTS);
        test.Log(derniere, __FILE__, __LINE__);
        ok = false;
        return true;
    }
    courbes->codeur.Affecte_Nom(FormateTexte("%sEncoder ", mot));
    courbes->timings.Affecte_Nom(FormateTexte("%sTimings ", mot));
    test.AddGraphCurve(&courbes->codeur, couleur, false);
    test.AddGraphCurve(&courbes->timings, couleur, false);
    test.Log(FormateTexte("%s:", mot), __FILE__, __LINE__);
    jugement = analysemoteur::JugeCodeur(courbes->codeur, courbes->timings, croissants, limites);
    for (const std::string& ligne : jugement.lignes)
    {
        test.Log(ligne, __FILE__, __LINE__);
        // Ends up as the last line of the judgement; if there are no lines it keeps the text of an
        // earlier run.
        derniere = ligne;
    }
    // Can lower `ok` but not raise it: the caller starts with true, and one bad run spoils the
    // whole series.
    ok = ok && jugement.ok;
    courbes->classes = analysemoteur::ClassesPas(courbes->codeur);
    test.AddGraphCurve(&courbes->classes, RGB(0, 0, 0), false);
    return true;
}

// Files both directions under names built from prefix and quantity, from Fwd_Nbr to Bck_Slope.
void MesuresCodeur(CDiagnostic& test, const analysemoteur::SJugementCodeur& avant,
                   const analysemoteur::SJugementCodeur& arriere)
{
    const std::array<std::pair<const char*, const analysemoteur::SJugementCodeur*>, 2> sens = {
        {{"Fwd_", &avant}, {"Bck_", &arriere}}};
    for (const auto& [prefixe, jugement] : sens)
    {
        const std::string p = prefixe;
        test.GetMeasure((p + "Nbr").c_str()) = jugement->nombre;
        test.GetMeasure((p + "Var").c_str()) = jugement->variance;
        test.GetMeasure((p + "Avg").c_str()) = jugement->moyenne;
        test.GetMeasure((p + "Slope").c_str()) = jugement->pente;
    }
}

// Reads from the parameters the test already holds, or else opens the manager's constants file at
// the test's section. `defaut` stands when the key is missing.
double Constante(CDiagnostic& test, const char* cle, double defaut)
{
    double valeur = defaut;
    if (CIniLecture* parametres = test.Donne_Parametres())
        parametres->Donne(&valeur, cle, defaut);
    else
    {
        CIniLecture lecture(test.Donne_Manager()->Donne_FichierConstantes().c_str(),
                            test.Donne_NomSection().c_str());
        lecture.Donne(&valeur, cle, defaut);
    }
    return valeur;
}

} // namespace moteur

namespace
{

constexpr int CATEGORIE_CAL = 1;
constexpr int CATEGORIE_CHK = 2;
constexpr int CATEGORIE_VAL = 3;
constexpr int TEST_SEUIL_LED = 267;
constexpr int SEUIL_MINIMUM = 20;
// Index of the jam sensor's byte in the status block read by GEN_Status.
constexpr std::size_t OCTET_CAPTEUR_BOURRAGE = 21;

// A failed command of an inline test: traced, then the lost-scanner ending.
void PerteScanner(CDiagnostic& test, const char* texte)
{
    TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "%s", texte);
    test.EndScannerLost();
}

using moteur::Conclut;

// Runs the motor one way at the polarity set-points; false after a lost scanner.
bool PassePolarite(CDiagnostic& test, int passe, bool& bonne)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    if (!scanner.GEN_Control_ResolutionScan(8))
    {
        PerteScanner(test, "GEN_Control_ResolutionScan(TypeResolution) Failed");
        return false;
    }
    // The pass number serves as the direction and all other set-points are equal, so the two
    // passes differ in direction alone.
    const ConsignesPV consignes = moteur::Consignes(300, passe, 800, 60000, 300, 3000, 15);
    if (!scanner.MT_Control_ConsignesPV(&consignes))
    {
        PerteScanner(test, "MT_Control_ConsignesPV() Failed");
        return false;
    }
    Sleep(1000);
    moteur::CMoteurAllume moteur(scanner);
    if (!moteur.Allume())
    {
        TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "MT_Control_Allume() Failed");
        // A failed start may still have set the motor turning, so a stop is sent before the test
        // is ended.
        moteur.Eteint();
        test.EndScannerLost();
        return false;
    }
    Sleep(1000);
    test.Log(passe == 0 ? "Backward" : "Forward", __FILE__, __LINE__);
    // Two readings of the motor counter about 10 ms apart, taken after a second of running; their
    // difference gives the direction.
    std::array<std::int32_t, 2> tops{};
    for (std::int32_t& top : tops)
    {
        Sleep(10);
        if (!scanner.MT_Status_TopMoteurCourant(&top))
        {
            PerteScanner(test, "MT_Status_TopMoteurCourant() Failed");
            return false;
        }
        test.Log(FormateTexte("Top Motor : %d", top), __FILE__, __LINE__);
    }
    if (!moteur.Eteint())
    {
        test.EndScannerLost();
        return false;
    }
    test.Log("Stop", __FILE__, __LINE__);
    // The counter must rise in pass 0 and fall in pass 1: 1200 then 1260 is right for the first
    // and wrong for the second. Equal readings, as from a motor that does not turn, fail both.
    bonne = passe == 0 ? tops[1] > tops[0] : tops[1] < tops[0];
    return true;
}

void MotorPolarity(CDiagnostic& test)
{
    bool bonnes = true;
    for (int passe = 0; passe < 2; ++passe)
    {
        bool bonne = false;
        // On a lost scanner PassePolarite has already ended the test, so no verdict is added.
        if (!PassePolarite(test, passe, bonne))
            return;
        // The second pass runs even when the first was wrong, so both directions appear in the
        // log.
        bonnes = bonnes && bonne;
    }
    Conclut(test, bonnes, bonnes ? resultats::OK : resultats::Fail);
}

// The default covers type 2; LedThreshold refuses any type outside 0 to 2 before calling.
// AffecteSeuilPorteur must keep the same mapping, since it puts back what is read here.
int SeuilPorteur(const CGestionDonnees& donnees, int type)
{
    switch (type)
    {
    case 0:
        return donnees.Donne_SeuilDetectionFilm135();
    case 1:
        return donnees.Donne_SeuilDetectionFilmAps();
    default:
        return donnees.Donne_SeuilDetectionFilm120();
    }
}

void AffecteSeuilPorteur(CGestionDonnees& donnees, int type, int seuil)
{
    switch (type)
    {
    case 0:
        donnees.Affecte_SeuilDetectionFilm135(seuil);
        break;
    case 1:
        donnees.Affecte_SeuilDetectionFilmAps(seuil);
        break;
    default:
        donnees.Affecte_SeuilDetectionFilm120(seuil);
        break;
    }
}

// Measures the film detection threshold of a carrier with the gate empty. In the calibration
// category the value is judged against a minimum; in the others it is compared with the stored
// threshold, which is then put back.
void LedThreshold(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    CGestionDonnees* donnees = scanner.Donne_GestionDonnees();
    if (!donnees)
    {
        test.EndScannerLost();
        return;
    }
    const int categorie = test.Donne_Categorie();
    // Allowed difference from the stored threshold: 5 for a check, 10 for a validation, 2 for the
    // rest. The calibration category leaves before using it.
    const int tolerance = categorie == CATEGORIE_CHK ? 5 : categorie == CATEGORIE_VAL ? 10 : 2;
    // Themes count from 1 and types from 0, so theme 2 gives type 1, the APS carrier. Test 267
    // asks the scanner for the type instead.
    int type = test.Donne_Theme() - 1;
    if (test.Donne_Id() == TEST_SEUIL_LED)
    {
        std::int32_t lu = -1;
        if (!scanner.FC_Status_Type(&lu))
        {
            PerteScanner(test, "FC_Status_Type() failed !!!");
            return;
        }
        type = lu;
    }
    if (type < 0 || type > 2)
    {
        const std::string texte = resultats::moteur::PASSE_VUE_FAUX;
        test.Log(texte, __FILE__, __LINE__);
        Conclut(test, false, texte);
        return;
    }
    const bool calibration = categorie == CATEGORIE_CAL;
    // Read before measuring, so that it can be put back afterwards; a calibration restores nothing
    // and needs no old value.
    const int ancien = calibration ? 0 : SeuilPorteur(*donnees, type);
    platform::message_box("Please Remove any film from the gate", "", MB_OK);
    int seuil = 0;
    // Measured twice with a second between: the outcome of this first pass is ignored and the
    // second overwrites `seuil`.
    scanner.MesureSeuilDetectionFilm(type, &seuil);
    Sleep(1000);
    if (!scanner.MesureSeuilDetectionFilm(type, &seuil))
    {
        TraceError(GetTracer(), "ScanDiag", "Diagnostic", __LINE__, "Calibration_PasseVues() failed !!!");
        // Outside a calibration, a failed measurement must not change the stored threshold either.
        if (!calibration)
            AffecteSeuilPorteur(*donnees, type, ancien);
        test.EndScannerLost();
        return;
    }
    test.GetMeasure("Threshold") = seuil;
    test.Log(FormateTexte("Led Threshold = %d", seuil), __FILE__, __LINE__);
    if (calibration)
    {
        // Strictly above the minimum: 20 fails and 21 passes.
        const bool atteint = seuil > SEUIL_MINIMUM;
        const std::string texte = atteint ? FormateTexte(resultats::moteur::SEUIL_FIXE, seuil)
                                          : FormateTexte(resultats::moteur::SEUIL_BAS, seuil, SEUIL_MINIMUM);
        test.Log(texte, __FILE__, __LINE__);
        Conclut(test, atteint,
                (atteint ? resultats::DEVANT_OK_ESPACE : resultats::DEVANT_FAIL_ESPACE) + texte);
        return;
    }
    test.Log(FormateTexte("Threshold NOT Set (%d)", seuil), __FILE__, __LINE__);
    // Put back before the INI exchange, so that the exchange works with the old threshold and not
    // the one just measured.
    AffecteSeuilPorteur(*donnees, type, ancien);
    donnees->Echange_INI(false);
    // The limits are included: with an old threshold of 100 and a tolerance of 5, 95 to 105 count
    // as unchanged.
    const bool inchange = std::abs(seuil - ancien) <= tolerance;
    const std::string texte = FormateTexte(
        inchange ? resultats::moteur::SEUIL_INCHANGE : resultats::moteur::SEUIL_CHANGE, ancien, seuil);
    test.Log(texte, __FILE__, __LINE__);
    Conclut(test, inchange, (inchange ? resultats::DEVANT_Ok_ESPACE : resultats::DEVANT_Fail_ESPACE) + texte);
}

// Has the operator hold the jam sensor and then release it, and reads the status once after each
// message is closed. The boxes set the pace: each reading assumes that the request was carried out
// before OK.
void JamSensor(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    if (!scanner.SPI_Control_EcritureReg(0, 2, 128))
    {
        PerteScanner(test, "SPI_Control_EcritureReg() failed !!!");
        return;
    }
    std::array<int, 2> lectures{};
    const char* questions[2] = {"Please manually hold jam sensor (open)",
                                "Please release jam sensor (close)"};
    for (int i = 0; i < 2; ++i)
    {
        platform::message_box(questions[i], "", MB_OK);
        std::array<std::uint8_t, CScannerTq4400BasNiveau::TAILLE_STATUS> status{};
        if (!scanner.GEN_Status(status.data()))
        {
            PerteScanner(test, "GEN_Status() failed !!!");
            return;
        }
        // Any non-zero byte counts as 1, so the verdict and the failure text deal with 0 and 1
        // alone.
        lectures[static_cast<std::size_t>(i)] = status[OCTET_CAPTEUR_BOURRAGE] != 0 ? 1 : 0;
    }
    // Held must read 1 and released 0. A sensor stuck at either value gives the same reading twice
    // and fails, as does an inverted one.
    const bool bon = lectures[0] == 1 && lectures[1] == 0;
    Conclut(test, bon,
            bon ? std::string(resultats::OK)
                : FormateTexte(resultats::moteur::BOURRAGE, lectures[0], lectures[1]));
}

// A procedure that returns -1 after a failed command ends with the lost scanner.
template <typename Procedure> CTableProcedures::Procedure SansPerte(Procedure procedure)
{
    // The procedure is copied into the lambda, which outlives this call in the table. Return
    // values other than -1 are ignored here: the procedure has then settled its own ending.
    return [procedure](CDiagnostic& test)
    {
        if (procedure(test) == -1)
            test.EndScannerLost();
    };
}

} // namespace

void EnregistreProceduresDiapo(CDiagnosticManager& manager);

// The film motor, encoder and slide carrier tests.
void EnregistreProceduresMoteur(CDiagnosticManager& manager)
{
    EnregistreProceduresDiapo(manager);
    CTableProcedures& procedures = manager.Donne_Procedures();
    procedures.Enregistre(22, MotorPolarity);
    procedures.Enregistre(26, LedThreshold);
    procedures.Enregistre(73, LedThreshold);
    procedures.Enregistre(29, JamSensor);
    // One wrapped procedure serves both 23 and 24.
    const auto intensite = SansPerte([](CDiagnostic& test) { return test.MotorIntensity(); });
    procedures.Enregistre(23, intensite);
    procedures.Enregistre(24, intensite);
    procedures.Enregistre(25, SansPerte([](CDiagnostic& test) { return test.TestCommandLeds(); }));
    procedures.Enregistre(
        27, SansPerte([](CDiagnostic& test) { return test.EncoderTest(test.Donne_Fenetre()); }));
    procedures.Enregistre(105, SansPerte([](CDiagnostic& test) { return test.IntensityCycling(); }));
    procedures.Enregistre(28,
                          [](CDiagnostic& test)
                          {
                              // Not wrapped by SansPerte because 0 has a meaning of its own here:
                              // with the slide carrier condition, the carrier is ejected. Other
                              // codes need nothing more.
                              const int fin = test.MesureJeu(test.Donne_Fenetre());
                              if (fin == -1)
                                  test.EndScannerLost();
                              else if (fin == 0 &&
                                       test.Donne_Condition() == CDiagnostic::CONDITION_PASSE_VUE_DIAPO)
                                  test.Donne_Scanner()->AbortAndEject();
                          });
    procedures.Enregistre(75, [](CDiagnostic& test) { test.CalibrationAlgo(); });
    procedures.Enregistre(72, SansPerte([](CDiagnostic& test) { return test.TestBelt(); }));
    // Registers 106 to 109 for carriers 0 to 3. The carrier is captured by value, since the loop
    // variable is gone by the time the procedure runs.
    for (int porteur = 0; porteur < 4; ++porteur)
        procedures.Enregistre(
            106 + porteur, SansPerte([porteur](CDiagnostic& test) { return test.IntensityAllRes(porteur); }));
}
