/*
 * Tests the lamp and identifies the filter fitted. Lamp steps the supply from 0 to 20 V, reads the
 * voltage back through the light module's registers and compares the curve with a lower and an
 * upper pattern. FilterDetect measures the light in four filter positions and hands the means to
 * EvalueFiltre, which works on plain numbers and never touches the scanner. Both put the lamp back
 * through RestaureLampe before they publish a verdict, and a failed command ends the test as a
 * lost scanner instead.
 */
#include "DiagnosticBanc.h"

#include "diag/Diagnostic.h"
#include "diag/DiagnosticBancFiltre.h"
#include "diag/LimitesProcedures.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "measure/MeasureVector.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "toolbase/FonctionsChaines.h"

#include <array>

namespace
{

constexpr std::uint8_t MODULE_LUMIERE = 2;
constexpr std::uint32_t REGISTRE_ETAT_LAMPE = 2;
constexpr std::uint32_t REGISTRE_ADC_LAMPE = 3;
constexpr int NB_POINTS_LAMPE = 21;

// The lamp back at its working voltage, then off after four minutes; false when a command failed.
bool RestaureLampe(CScannerTq4400& scanner)
{
    const int travail =
        scanner.Donne_GestionDonnees() ? scanner.Donne_GestionDonnees()->Donne_MillivoltsNegatif() : 0;
    if (!scanner.FL_Control_Lampe(static_cast<std::uint32_t>(travail), false, 0))
        return false;
    Sleep(200);
    return scanner.FL_Control_Lampe(0, false, 240000);
}

// The three points of a pattern curve from the test's section, joined by straight lines.
CMeasureVector Patron(CIniLecture* parametres, const char* nom, const char* prefixe,
                      const std::array<double, 6>& defauts)
{
    CMeasureVector patron(NB_POINTS_LAMPE, 0.0);
    patron.Affecte_Nom(nom);
    for (int point = 0; point < 3; ++point)
    {
        // The defaults are pairs of set-point and measure: point 0 uses entries 0 and 1, point 2
        // uses entries 4 and 5.
        double consigne = defauts[2 * point];
        double mesure = defauts[2 * point + 1];
        if (parametres)
        {
            // The current value is also passed as the default, so a key missing from the section
            // keeps the built-in point.
            parametres->Donne(&consigne, FormateTexte("%s_CURVE_POINT%d_CONSIGNE", prefixe, point).c_str(),
                              consigne);
            parametres->Donne(&mesure, FormateTexte("%s_CURVE_POINT%d_MESURE", prefixe, point).c_str(),
                              mesure);
        }
        // The set-point in volts serves as the index into the 21 points, with its fraction
        // dropped: 12.7 lands on 12. Points of the curve should therefore lie from 0 to 20.
        patron.SetValue(static_cast<int>(consigne), mesure);
    }
    patron.InterpolateGaps();
    return patron;
}

struct SLectureLampe
{
    bool etatBon = false;
    int adc = 0;
};

// The light source's status (register 2) and, when asked, its lamp ADC (register 3).
bool LitLampe(CDiagnostic& test, bool avecAdc, SLectureLampe& lecture)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    if (!scanner.SPI_Control_LectureReg(MODULE_LUMIERE, REGISTRE_ETAT_LAMPE) ||
        (avecAdc && !scanner.SPI_Control_LectureReg(MODULE_LUMIERE, REGISTRE_ADC_LAMPE)))
    {
        EchecCommandeBanc(test, "SPI_Control_LectureReg() failed");
        return false;
    }
    Sleep(100);
    SRegistreSpi etat;
    SRegistreSpi adc;
    // An answer the module has not marked ready holds no reading.
    if (!scanner.SPI_Status_LectureReg(MODULE_LUMIERE, REGISTRE_ETAT_LAMPE, &etat) || !etat.bValide ||
        (avecAdc &&
         (!scanner.SPI_Status_LectureReg(MODULE_LUMIERE, REGISTRE_ADC_LAMPE, &adc) || !adc.bValide)))
    {
        EchecCommandeBanc(test, "SPI_Status_LectureReg() failed");
        return false;
    }
    // Either of the two low bits makes the status good: 0x02 is good, 0x04 is bad.
    lecture.etatBon = (etat.bValeur & 0x03) != 0;
    // When the ADC was not asked for, lecture keeps its former value; this is what carries the 0 V
    // reading through the set-points that Lamp does not command.
    if (avecAdc)
        lecture.adc = adc.bValeur;
    return true;
}

// Traces the failure, stores it as the test's result and rejects the test, so that the three
// cannot drift apart.
void Verdict(CDiagnostic& test, const char* echec)
{
    TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", echec);
    test.Affecte_Resultat(echec);
    test.SetStateRejected(true);
}

} // namespace

void Lamp(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    test.Donne_Mesures().Fill(0);
    CMeasureVector mesure(NB_POINTS_LAMPE, 0.0);
    mesure.Affecte_Nom("Lamp");
    const CMeasureVector max =
        Patron(test.Donne_Parametres(), "Max", "MAX", limites_procedures::PATRON_LAMPE_MAX);
    const CMeasureVector min =
        Patron(test.Donne_Parametres(), "Min", "MIN", limites_procedures::PATRON_LAMPE_MIN);
    test.SetGraphRange(0, 21, 0, 21);
    test.AddGraphCurve(&max, RGB(192, 192, 192), false);
    test.AddGraphCurve(&min, RGB(192, 192, 192), false);

    bool lampeEnPanne = false;
    SLectureLampe lecture;
    double tensionArret = 0;
    for (int volts = 0; volts < NB_POINTS_LAMPE; ++volts)
    {
        // The lamp does not start below 10 V: those set-points keep the reading of 0 V.
        const bool commande = volts == 0 || volts >= 10;
        if (commande && !scanner.FL_Control_Lampe(static_cast<std::uint32_t>(volts * 1000), false, 0))
        {
            EchecCommandeBanc(test, "FL_Control_Lampe() failed");
            return;
        }
        // The wait follows a command; a skipped set-point changes nothing and needs none.
        if (commande)
            Sleep(800);
        if (!LitLampe(test, commande, lecture))
            return;
        // The ADC runs backwards, 0 standing for 24 V and 255 for 12 V. A reading of 100 gives
        // 24000 - 4705 = 19295 mV, so 19.295 V; the division by 255 is a whole-number one.
        const double tension = commande ? (24000 - lecture.adc * 12000 / 255) / 1000.0 : tensionArret;
        if (volts == 0)
            tensionArret = tension;
        mesure.SetValue(volts, tension);
        // A bad status at 0 V is not held against the lamp.
        if (!lecture.etatBon && volts != 0)
            lampeEnPanne = true;
        test.Log(FormateTexte("%02dv:  Read=%02.2lfv  ADC=%03d=0x%2X  Status=%s", volts, tension, lecture.adc,
                              lecture.adc, lecture.etatBon ? "OK " : "BAD"),
                 __FILE__, __LINE__);
    }
    // The loop leaves the lamp at 20 V, so it is brought back before the results are worked out.
    if (!RestaureLampe(scanner))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() failed");
        return;
    }

    test.GetMeasure("0v") = mesure.Donne_Valeur(0);
    // The measures stored are 0 V and 12 to 20 V; the other set-points appear on the graph and are
    // still checked against the patterns below.
    for (int volts = 12; volts < NB_POINTS_LAMPE; ++volts)
        test.GetMeasure(FormateTexte("%dv", volts).c_str()) = mesure.Donne_Valeur(volts);
    test.AddGraphCurve(&mesure, RGB(255, 0, 0), false);
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);
    test.UpdateInterface(false);

    bool sous = false;
    bool dessus = false;
    for (int i = 0; i < NB_POINTS_LAMPE; ++i)
    {
        sous = sous || mesure.Donne_Valeur(i) < min.Donne_Valeur(i);
        dessus = dessus || mesure.Donne_Valeur(i) > max.Donne_Valeur(i);
    }
    // One reason is reported, in this order: below the lower pattern, above the upper one, bad
    // status. A curve that breaks both patterns is thus reported as below. The test is accepted
    // when none applies and nothing has rejected it earlier.
    if (sous)
        Verdict(test, resultats::lampe::SOUS_GABARIT);
    else if (dessus)
        Verdict(test, resultats::lampe::SUR_GABARIT);
    else if (lampeEnPanne)
        Verdict(test, resultats::lampe::PANNE);
    else if (!test.IsRejected())
    {
        test.Affecte_Resultat(resultats::OK);
        test.SetStateAccepted(true);
    }
}

// ---- Filter Detect

SVerdictFiltre EvalueFiltre(const SLumieresFiltre& l)
{
    SVerdictFiltre v;
    // The slot counts as 120 when it passes more than half the light of NEGATIVE: with 1000 for
    // NEGATIVE, 600 means 120 and 500 means perforated.
    v.disque120 = l.negatif / 2 < l.perfo;
    v.lignes.push_back(FormateTexte("%s Filter Detected.", v.disque120 ? "120" : "Perforated"));
    if (!v.disque120)
    {
        // A perforated filter fails whatever its ratios are. The checks below still run to log
        // their values, and a later failure replaces this text.
        v.resultat = resultats::lampe::GRILLE;
        v.echec = true;
    }
    // Works on v itself and also returns a copy, so a caller may either leave at once with it or
    // ignore it and go on.
    const auto echoue = [&v](const std::string& texte)
    {
        v.lignes.push_back(texte);
        v.resultat = texte;
        v.echec = true;
        return v;
    };
    if (l.fermeMin < 30)
        return echoue(FormateTexte(resultats::lampe::FERME_MIN, l.fermeMin));
    v.lignes.push_back(FormateTexte("CLOSED minimum  OK : %.3lf  (must be >29)", l.fermeMin));
    // No light through NEGATIVE beyond CLOSED leaves nothing to compare the slots with.
    if (l.negatif == l.ferme)
        return echoue(FormateTexte(resultats::lampe::SANS_RAPPORT, l.negatif));
    // The CLOSED level is taken off both sides, so the ratios compare transmitted light alone.
    // With CLOSED 50, NEGATIVE 1050, the 120 slot 850 and CHROME 1150, r1 is 0.8 and r2 is 1.1,
    // both within the 120 bounds.
    const double r1 = (l.perfo - l.ferme) / (l.negatif - l.ferme);
    const double r2 = (l.chrome - l.ferme) / (l.negatif - l.ferme);
    if (v.disque120)
    {
        // A wrong 120 ratio ends the evaluation here, so the CHROME ratio is then not logged.
        if (r1 < 0.5 || r1 > 1.2)
            return echoue(FormateTexte(resultats::lampe::RAPPORT_120, r1));
        v.lignes.push_back(FormateTexte("NEGATIVE/120    OK : %.3lf (must be >0.5 <1.2)", r1));
        if (r2 < 0.7 || r2 > 1.5)
            echoue(FormateTexte(resultats::lampe::RAPPORT_CHROME_120, r2));
        else
            v.lignes.push_back(FormateTexte("NEGATIVE/CHROME OK : %.3lf (must be >0.7 <1.5)", r2));
        return v;
    }
    if (r1 > 0.2)
    {
        // This branch logs the ratio and leaves the result text alone, which already names the
        // perforated filter.
        v.lignes.push_back(FormateTexte("NEGATIVE/PERFO  BAD: %.3lf (must be <0.2)", r1));
        v.echec = true;
    }
    else
        v.lignes.push_back(FormateTexte("NEGATIVE/PERFO  OK : %.3lf (must be <0.2)", r1));
    if (r2 < 1.2 || r2 > 2.2)
        echoue(FormateTexte(resultats::lampe::RAPPORT_CHROME_GRILLE, r2));
    else
        v.lignes.push_back(FormateTexte("NEGATIVE/CHROME OK : %.3lf (must be >1.2 <2.2)", r2));
    return v;
}

void FilterDetect(CDiagnostic& test)
{
    struct SPosition
    {
        int position;
        const char* libelle;
        COLORREF couleur;
    };
    // The order matters twice: the means are passed to EvalueFiltre by index, and CLOSED has to
    // stay last because the loop treats index 3 as the position whose minimum is wanted.
    static constexpr std::array<SPosition, 4> POSITIONS = {{
        {3, "NEGATIVE", RGB(196, 196, 196)},
        {4, "120/PERF", RGB(128, 128, 0)},
        {5, "CHROME  ", RGB(0, 128, 128)},
        {2, "CLOSED  ", RGB(0, 0, 0)},
    }};
    CScannerTq4400& scanner = *test.Donne_Scanner();
    test.SetGraphRange(20, 2996, 0, 1800);
    if (!scanner.FL_Control_Lampe(15000, false, 0))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() failed");
        return;
    }
    if (!AttendLampeStable(test))
        return;
    if (!scanner.SRAM_Control_Ecriture_LutLin(1.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
        return;
    }

    std::array<double, 4> moyennes{};
    double minimumFerme = 0;
    // The curves outlive the loop, so the addresses given to the graph are still good when the
    // picture is saved.
    std::array<CMeasureVector, 4> courbes;
    for (std::size_t etape = 0; etape < POSITIONS.size(); ++etape)
    {
        const SPosition& p = POSITIONS[etape];
        if (!scanner.CTL_PositionFiltre(p.position, true, true))
        {
            EchecCommandeBanc(test, "CTL_PositionFiltre() failed !!!");
            return;
        }
        Sleep(1000);
        CMeasureImage somme;
        // The sum is the one image asked for, so a single colour acquisition is made and no
        // infrared one.
        if (test.LaunchAcquisition(2, 0, 40, 5992, 6000, 0, 0, 0, 64, 64, 64, 12450, 12200, 11600, 5000,
                                   13000, 13025, nullptr, nullptr, nullptr, nullptr, &somme) == -1)
        {
            test.EndScannerLost();
            return;
        }
        // Averaging the lines leaves one value per pixel of the line; the mean of that profile is
        // the light of the position.
        courbes[etape] = somme.Donne_MoyenneParColonne();
        courbes[etape].Affecte_Nom(p.libelle);
        test.AddGraphCurve(&courbes[etape], p.couleur, false);
        moyennes[etape] = courbes[etape].Donne_Moyenne();
        *test.Donne_Mesures().Donne_pValeur(static_cast<int>(etape)) = moyennes[etape];
        if (etape < 3)
            test.Log(FormateTexte("Average %s : %4.0lf", p.libelle, moyennes[etape]), __FILE__, __LINE__);
        else
        {
            // The minimum goes into measure 4, after the four means in 0 to 3. It catches a dark
            // spot in the CLOSED profile that the mean would hide.
            minimumFerme = courbes[etape].Donne_Minimum();
            *test.Donne_Mesures().Donne_pValeur(4) = minimumFerme;
            test.Log(
                FormateTexte("Minimum %s : %4.0lf [Avg=%4.0lf]", p.libelle, minimumFerme, moyennes[etape]),
                __FILE__, __LINE__);
        }
    }

    // The verdict is worked out here but published after the lamp is restored, so a lamp failure
    // is not reported on top of a filter result.
    const SVerdictFiltre verdict =
        EvalueFiltre({moyennes[0], moyennes[1], moyennes[2], moyennes[3], minimumFerme});
    if (!RestaureLampe(scanner))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() failed");
        return;
    }
    for (const std::string& ligne : verdict.lignes)
        test.Log(ligne, __FILE__, __LINE__);
    // An empty text means nothing failed, and the result is then left untouched.
    if (!verdict.resultat.empty())
        test.Affecte_Resultat(verdict.resultat);
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);
    if (verdict.echec)
        test.SetStateRejected(true);
    else
        test.SetStateAccepted(true);
}
