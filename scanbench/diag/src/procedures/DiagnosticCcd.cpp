/*
 * Runs the CCD line's tests: channel profiles, the POC adjustment loop, the red log check and the
 * sweep of the converter offsets. CcdChannel looks up its variant by test id, sets the lamp and
 * filter, acquires the images, reduces them to one mean value per column, then draws that profile
 * and, for the variants that ask for it, compares it with ideal curves. CcdRedLog reads timings
 * out of a simulated calibration, and CcdOffsets averages lines for each offset code. The curves
 * shown on the page are owned by the test object, which must outlive their display.
 */
#include "DiagnosticCcd.h"

#include "DiagnosticBanc.h"
#include "ProceduresDiagnostic.h"

#include "diag/AnalyseCcd.h"
#include "diag/Diagnostic.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/FonctionsChaines.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"
#include "platform/message_box.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace
{

constexpr int TEST_POC = 13;
constexpr int TEST_RGB = 276;
constexpr int TEST_CCD_ROUGE = 16;
constexpr int TEST_ROUGE_120 = 18;
constexpr int MASQUE_PRESCAN_HR = 4; // the high resolution class's calibration
constexpr COLORREF COULEUR_BANDE = RGB(128, 224, 224);
constexpr COLORREF COULEUR_MEILLEURE = RGB(0, 0, 100);

enum class eCanal
{
    Rouge,
    Vert,
    Bleu,
    IR,
    Tous,
};

// One variant of the channel procedure, by test id.
struct SVariante
{
    // The list only points to its elements. They live as long as the table because the rows are
    // brace-initialised in place; a copied row would still point into the table, which is why
    // CcdChannel holds a reference.
    std::initializer_list<int> tests;
    eCanal canal;
    bool lampeIR;
    bool noir;
    // Leaves the lamp as it is after the acquisition, and is also passed on to the criteria.
    bool libre;
    bool sansLampe; // the lamp set-up skipped
    double hautGraphe;
    // When false, the profile is only drawn and the test is accepted without being judged.
    bool analyse;
    bool noirIR; // the Black IR timings
};

// The columns follow the order of the fields above. Ids in one row behave identically, so a test
// that needs a different limit or lamp setting needs its own row. An id must appear in one row
// only, since the search stops at the first match.
const SVariante VARIANTES[] = {
    {{TEST_POC}, eCanal::IR, true, false, true, false, 256, true, false},
    {{14, 137, 208}, eCanal::Bleu, false, false, false, false, 1024, true, false},
    {{15, 138, 209}, eCanal::Vert, false, false, false, false, 1024, true, false},
    {{16, 139, 210}, eCanal::Rouge, false, false, false, false, 1024, true, false},
    {{86, 177, 241}, eCanal::Rouge, false, false, false, false, 1024, true, false},
    {{19, 142, 213}, eCanal::IR, true, false, false, false, 256, true, false},
    {{TEST_RGB}, eCanal::Tous, false, false, false, false, 1024, false, false},
    {{277}, eCanal::Rouge, true, false, false, false, 128, false, true},
    {{278}, eCanal::Vert, true, false, false, false, 128, false, true},
    {{279}, eCanal::Bleu, true, false, false, false, 128, false, true},
    {{280}, eCanal::Rouge, false, true, false, false, 64, false, false},
    {{281}, eCanal::Vert, false, true, false, false, 64, false, false},
    {{282}, eCanal::Bleu, false, true, false, false, 64, false, false},
    {{283}, eCanal::IR, true, true, false, false, 32, false, false},
    {{284}, eCanal::Rouge, false, false, true, true, 1024, true, false},
    {{285}, eCanal::Vert, false, false, true, true, 1024, true, false},
    {{286}, eCanal::Bleu, false, false, true, true, 1024, true, false},
    {{287}, eCanal::IR, true, false, true, true, 256, true, false},
};

// Returns null for an id in no row, which CcdChannel turns into the "not implemented" ending.
const SVariante* Variante(int test)
{
    for (const SVariante& v : VARIANTES)
        for (int id : v.tests)
            if (id == test)
                return &v;
    return nullptr;
}

struct SCouleurs
{
    COLORREF courbe;
    COLORREF claire;
    const char* nom;
};

// The names start with a space because they are appended to "CCD", giving for example "CCD BLUE".
// Red also serves the variant that shows all channels.
SCouleurs Couleurs(eCanal canal)
{
    switch (canal)
    {
    case eCanal::Bleu:
        return {RGB(0, 0, 255), RGB(128, 128, 255), " BLUE"};
    case eCanal::Vert:
        return {RGB(0, 128, 0), RGB(0, 255, 0), " GREEN"};
    case eCanal::IR:
        return {RGB(255, 0, 0), RGB(255, 128, 128), " IR"};
    default:
        return {RGB(255, 0, 0), RGB(255, 128, 128), " RED"};
    }
}

void RetireCourbes(CDiagnostic& test, int premiere, int derniere)
{
    // A test without a page has no curves to remove, so nothing is done.
    if (CDiagnosticInterface* page = test.Donne_Interface())
        for (int courbe = premiere; courbe <= derniere; ++courbe)
            page->RemoveCurve(courbe);
}

// The lamp and filter before the acquisitions; false once the lost-scanner ending is taken.
bool PrepareLampe(CDiagnostic& test, const SVariante& v)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // The infrared variants send at most this one command: no filter is moved and no stabilisation
    // is awaited. The dark infrared variant sends nothing and goes straight to the acquisition.
    if (v.lampeIR)
    {
        if (!v.noir && !scanner.FL_Control_Lampe(0, true, 0))
        {
            EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
            return false;
        }
        return true;
    }
    // The dark variants ask for 0; the others use the scanner's own working voltage for negatives.
    const int travail = v.noir || !scanner.Donne_GestionDonnees()
                            ? 0
                            : scanner.Donne_GestionDonnees()->Donne_MillivoltsNegatif();
    if (!scanner.FL_Control_Lampe(static_cast<std::uint32_t>(travail), false, 0))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return false;
    }
    Sleep(500);
    // The filter is placed before the wait on the lamp, and the position also depends on the
    // variant: 2 is logged as closed, 4 as filter 120.
    if (!scanner.CTL_PositionFiltre(v.noir ? 2 : 4, true, true))
    {
        EchecCommandeBanc(test, "CTL_PositionFiltre() failed !!!");
        return false;
    }
    test.Log(v.noir ? "Using filter CLOSED" : "Using filter 120", __FILE__, __LINE__);
    // The dark tests switch the lamp off: no light to wait for.
    return AttendLampeStable(test, !v.noir);
}

struct SImagesCanal
{
    CMeasureImage rouge;
    CMeasureImage vert;
    CMeasureImage bleu;
    CMeasureImage ir;
    CMeasureImage somme;

    // Red also answers for the value that stands for all channels, so a caller gets a valid image
    // whatever the channel.
    const CMeasureImage& Canal(eCanal canal) const
    {
        switch (canal)
        {
        case eCanal::Vert:
            return vert;
        case eCanal::Bleu:
            return bleu;
        case eCanal::IR:
            return ir;
        default:
            return rouge;
        }
    }
};

void Acquiert(CDiagnostic& test, const SVariante& v, SImagesCanal& images)
{
    struct STemps
    {
        int logR, logG, logB, logIR, tgD, tgF;
    };
    // The infrared lamp timings win over the dark ones if a row sets both flags. The normal set
    // gives each colour its own value, whereas the two others use the same one for red, green and
    // blue.
    const STemps t = v.noirIR ? STemps{10, 10, 10, 5000, 13000, 13025}
                     : v.noir ? STemps{2000, 2000, 2000, 2000, 5500, 5525}
                              : STemps{12450, 12200, 11600, 5000, 13000, 13025};
    // Its result is not looked at: a failed acquisition leaves empty images, which fail the test.
    test.LaunchAcquisition(2, 0, 40, 5992, 6000, 0, 0, 0, 64, 64, 64, t.logR, t.logG, t.logB, t.logIR, t.tgD,
                           t.tgF, &images.rouge, &images.vert, &images.bleu, &images.ir, &images.somme);
}

// The three colour profiles scaled to the ideal's mean, and the ideal.
void DessineRgb(CDiagnostic& test, const SImagesCanal& images)
{
    // The visible-light ideal is asked for, since this view shows only the three colours.
    const ccd::SIdeal ideal = ccd::CourbesIdeales(false, test.Donne_Categorie());
    const double cible = ideal.ideal.Donne_Moyenne();
    struct SCourbe
    {
        const CMeasureImage* image;
        const char* nom;
        COLORREF couleur;
    };
    for (const SCourbe& c : {SCourbe{&images.rouge, "CCD_RED", RGB(255, 0, 0)},
                             SCourbe{&images.vert, "CCD_GREEN", RGB(0, 128, 0)},
                             SCourbe{&images.bleu, "CCD_BLUE", RGB(0, 0, 255)}})
    {
        // Each profile is brought to the same mean so that the shapes can be compared on one
        // scale: a mean of 500 against a target of 800 multiplies the curve by 1.6. A mean of
        // zero, as from an empty image, is left unscaled to avoid dividing by it.
        auto profil = std::make_shared<CMeasureVector>(c.image->Donne_MoyenneParColonne());
        const double moyenne = profil->Donne_Moyenne();
        if (moyenne != 0)
            profil->MultiplyBy(cible / moyenne);
        profil->Affecte_Nom(c.nom);
        test.AddGraphCurve(profil.get(), c.couleur, false);
        test.GardeObjet(profil);
    }
    // The ideal is a local that dies on return, so the graph is given a copy that the test keeps.
    auto copie = std::make_shared<CMeasureVector>(ideal.ideal);
    test.AddGraphCurve(copie.get(), COULEUR_BANDE, false);
    test.GardeObjet(copie);
}

// A curve kept with the test while the page shows it.
void Dessine(CDiagnostic& test, CMeasureVector courbe, const std::string& nom, COLORREF couleur)
{
    // The graph receives a bare pointer, so the vector is moved to shared storage and handed to
    // the test as well. Without GardeObjet it would be destroyed at the end of this function while
    // still on display.
    auto garde = std::make_shared<CMeasureVector>(std::move(courbe));
    garde->Affecte_Nom(nom);
    test.AddGraphCurve(garde.get(), couleur, false);
    test.GardeObjet(garde);
}

CMeasureVector Carre(const CMeasureVector& v, double echelle, double decalage)
{
    // Squaring makes both signs of a deviation rise from the offset. With a scale of 0.2 and an
    // offset of 300, a deviation of 3 or of -3 is drawn at 301.8.
    CMeasureVector carre = v;
    carre *= v;
    carre.MultiplyBy(echelle);
    carre.AddConstant(decalage);
    return carre;
}

// The runs drawn over the profile, each point the profile's times the factor, within [min, max].
CMeasureVector Marques(const CMeasureVector& runs, const CMeasureVector& profil, double facteur, double min,
                       double max)
{
    CMeasureVector marques = runs;
    // With a factor of 0.92, a profile point of 500 is marked at 460, just under the curve; if min
    // were 480 the clamp would lift it to 480.
    marques.ReplaceNonZero(profil, facteur);
    marques.Clamp(min, max);
    return marques;
}

// Carried from one pass of the loop to the next; CcdChannel increments passe before each
// acquisition, so the first pass is number 1.
struct SPoc
{
    int passe = 0;
    double meilleur = 0;
};

// One pass of the POC loop: the score and the curves.
void PassePoc(CDiagnostic& test, SPoc& poc, const CMeasureVector& profil, const ccd::SIdeal& ideal,
              COLORREF couleur)
{
    // Scores are whole numbers: a mean of 812.7 counts as 812, so changes below one unit do not
    // upset the comparison with the best.
    const double avg = std::trunc(profil.Donne_Moyenne());
    const double moyenneMin = ideal.min.Donne_Moyenne();
    const double moyenneMax = ideal.max.Donne_Moyenne();
    if (poc.passe == 1)
    {
        test.Log(
            FormateTexte("Score before adjustment: %.f (Correct in %.f - %.f)", avg, moyenneMin, moyenneMax),
            __FILE__, __LINE__);
        // The first score becomes the best to beat, and its curve is drawn in the colour reserved
        // for the best.
        poc.meilleur = avg;
        Dessine(test, profil, profil.Donne_Nom(), COULEUR_MEILLEURE);
        test.Log("-----------------------------------------", __FILE__, __LINE__);
        // Cancelling sets both the Fail result and the rejected state. CcdChannel recognises that
        // pair and keeps the result instead of turning it into an abandon.
        if (MessageBoxA(test.Donne_Fenetre(),
                        "Please adjust POC support and accept when the average is maximum",
                        test.Donne_Nom().c_str(), MB_OKCANCEL) == IDCANCEL)
        {
            test.Affecte_Resultat(resultats::Fail);
            test.SetStateRejected(true);
        }
        return;
    }
    // An equal score also counts as a new best, so the beep and the redrawn curve confirm that the
    // maximum is held.
    if (avg >= poc.meilleur)
    {
        poc.meilleur = avg;
        test.Log(FormateTexte("Best Score: %.f           (Correct in %.f - %.f)", poc.meilleur, moyenneMin,
                              moyenneMax),
                 __FILE__, __LINE__);
        Beep(400, 100);
        RetireCourbes(test, 3, 31);
        Dessine(test, profil, profil.Donne_Nom(), COULEUR_MEILLEURE);
        return;
    }
    // Removal starts at 4 here and at 3 for a new best, so curve 3 is left in place while the
    // current pass is redrawn.
    RetireCourbes(test, 4, 31);
    Dessine(test, profil, profil.Donne_Nom(), couleur);
    // With a best of 812, a score of 811 is reported as good, while 810 is already 2 below and
    // gets the plain line.
    if (poc.meilleur - avg < 2)
        test.Log(FormateTexte("Good Score: %.f (> Best Score - 2) ; Best Score: %.f", avg, poc.meilleur),
                 __FILE__, __LINE__);
    else
        test.Log(FormateTexte("Score: %.f ; Best Score: %.f", avg, poc.meilleur), __FILE__, __LINE__);
}

// The analysis of one pass outside the POC loop: curves, measures, criteria and verdict. True
// when the test rejected itself.
bool Evalue(CDiagnostic& test, const SVariante& v, const CMeasureVector& profil, const ccd::SIdeal& ideal,
            const CMeasureImage& image)
{
    const SCouleurs couleurs = Couleurs(v.canal);
    const bool ir = v.canal == eCanal::IR;
    const ccd::SAnalyse a = ccd::Analyse(profil);
    Dessine(test, a.lf, "LF", couleurs.claire);
    // The squared bands are set on different base levels so they do not overlap at rest: with a
    // minimum of 400, MF starts from 300 and HF from 200.
    Dessine(test, Carre(a.mf, 0.2, a.min * 3 / 4), "MF", RGB(224, 128, 224));
    Dessine(test, Carre(a.hf, 0.2, a.min * 2 / 4), "HF", RGB(128, 128, 128));
    if (a.nbDust > 0)
        Dessine(test, Marques(a.dust, profil, 0.92, a.min, a.max), "Dust", RGB(96, 96, 96));
    if (a.nbWave > 0)
        Dessine(test, Marques(a.wave, profil, 0.9, a.min, a.max), "Wave", RGB(196, 0, 196));
    // The noise is the largest spread within a single column over the acquired lines: spreads of
    // 3, 7 and 5 give 7. An empty vector gives 0. The value must be read before the vector is
    // moved into the graph below.
    CMeasureVector bruit = image.Donne_MaximumParColonne() - image.Donne_MinimumParColonne();
    const double noise = bruit.Donne_Nombre() > 0 ? bruit.Donne_Maximum() : 0;
    Dessine(test, std::move(bruit), "Noise", COULEUR_BANDE);

    test.GetMeasure("Avg") = a.avg;
    test.GetMeasure("MinTop") = a.minTop;
    test.GetMeasure("MinBottom") = a.minBottom;
    test.GetMeasure("Max") = a.max;
    test.GetMeasure("Tendance") = a.tendance;
    test.GetMeasure("Noise") = noise;
    test.GetMeasure("Dust") = a.nbDust;
    test.GetMeasure("Wave") = a.nbWave;
    // The results folder is prepared before the picture is saved.
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);

    // The loop goes on after a failure so that the log holds a line for each criterion, not just
    // the first one missed.
    bool echec = false;
    for (const ccd::SCritere& c : ccd::Criteres(profil, ideal, a, noise, ir, v.libre))
    {
        echec = echec || c.echec;
        test.Log(c.ligne, __FILE__, __LINE__);
    }
    test.Affecte_Resultat(echec ? resultats::Fail : resultats::OK);
    if (echec)
        test.SetStateRejected(true);
    else
        test.SetStateAccepted(true);
    return echec;
}

} // namespace

void CcdChannel(CDiagnostic& test)
{
    const SVariante* variante = Variante(test.Donne_Id());
    if (!variante)
    {
        test.EndNotImplemented();
        return;
    }
    const SVariante& v = *variante;
    CScannerTq4400& scanner = *test.Donne_Scanner();
    const bool poc = test.Donne_Id() == TEST_POC;
    const bool ir = v.canal == eCanal::IR;
    // Done before the lamp set-up, so a scanner that refuses the table ends the test with the lamp
    // untouched.
    if (!scanner.SRAM_Control_Ecriture_LutLin(1.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
        return;
    }
    // Done once, outside the loop: the passes of the POC adjustment all use this same lamp
    // setting. On failure the ending has already been set, so there is nothing more to report.
    if (!v.sansLampe && !PrepareLampe(test, v))
        return;

    SPoc etatPoc;
    bool rejetePropre = false;
    while (true)
    {
        ++etatPoc.passe;
        // Built again on each pass because the infrared branch below trims the curves in place;
        // reusing them would trim them a second time.
        ccd::SIdeal ideal = ccd::CourbesIdeales(ir, test.Donne_Categorie());
        SImagesCanal images;
        Acquiert(test, v, images);
        // The POC keeps its lamp on between passes, and the switch-off is left to the end of the
        // loop.
        if (!poc)
        {
            const std::uint32_t delai = ir ? 0 : 240000;
            if (!v.libre && !scanner.FL_Control_Lampe(0, false, delai))
            {
                EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
                return;
            }
        }
        const SCouleurs couleurs = Couleurs(v.canal);
        CMeasureVector profil =
            images.Canal(v.canal == eCanal::Tous ? eCanal::Rouge : v.canal).Donne_MoyenneParColonne();
        profil.Affecte_Nom(std::string("CCD") + couleurs.nom + (v.noir ? " (black)" : ""));
        // The profile and its three reference curves are trimmed alike, so their points still
        // correspond when they are compared below.
        if (ir)
        {
            ccd::CoupeBords(profil);
            ccd::CoupeBords(ideal.ideal);
            ccd::CoupeBords(ideal.min);
            ccd::CoupeBords(ideal.max);
        }
        test.SetGraphRange(ir ? 28 : 20, ir ? 2980 : 2996, 0, v.hautGraphe);
        if (v.canal == eCanal::Tous)
        {
            DessineRgb(test, images);
            test.Affecte_Resultat(resultats::OK);
            test.SetStateAccepted(true);
            return;
        }
        RetireCourbes(test, 27, 31);
        if (!v.analyse)
        {
            Dessine(test, profil, profil.Donne_Nom(), couleurs.courbe);
            test.Affecte_Resultat(resultats::OK);
            test.SetStateAccepted(true);
        }
        else
        {
            // A profile that does not match its ideal (a failed acquisition) cannot be compared.
            if (profil.Donne_Nombre() != ideal.ideal.Donne_Nombre())
            {
                TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                           "CCD profile of %d points, %d expected", profil.Donne_Nombre(),
                           ideal.ideal.Donne_Nombre());
                test.EndScannerLost();
                return;
            }
            // The limits are drawn once for the POC, whose later passes only replace the profile
            // curves above them.
            if (!poc || etatPoc.passe == 1)
            {
                Dessine(test, ideal.min, "Ideal Min", COULEUR_BANDE);
                Dessine(test, ideal.max, "Ideal Max", COULEUR_BANDE);
            }
            if (poc)
                PassePoc(test, etatPoc, profil, ideal, couleurs.courbe);
            else
            {
                Dessine(test, profil, profil.Donne_Nom(), couleurs.courbe);
                // Remembers that the rejection came from the criteria, so that the test after the
                // messages does not mistake it for an operator's abandon.
                rejetePropre = Evalue(test, v, profil, ideal, images.Canal(v.canal));
            }
        }
        test.UpdateInterface(false);
        PrepareDossierResultats(test);
        test.SaveGraphPicture(nullptr, nullptr);
        Sleep(100);
        // Lets the pending window messages through, which is where a stop asked for during the
        // pass can change the state read just below.
        CDiagnostic::PumpMessages();
        const bool annulePoc = poc && test.IsRejected() && test.Donne_Resultat() == resultats::Fail;
        // A rejection that came neither from the criteria nor from the POC's cancelled prompt is
        // treated as an abandon, even if this pass had just accepted the test.
        if (test.IsRejected() && !rejetePropre && !annulePoc)
        {
            test.Affecte_Resultat(resultats::ABANDON);
            test.SetStateRejected(true);
        }
        // Other tests make a single pass; the POC repeats until something rejects it, so it has no
        // accepted ending here.
        if (!poc || test.IsRejected())
            break;
    }
    // The switch-off that the POC skipped on each pass.
    if (poc && !scanner.FL_Control_Lampe(0, false, 0))
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
}

void CcdRedLog(CDiagnostic& test)
{
    // A red channel test already accepted answers the question, and the calibration is skipped.
    CDiagnostic* rouge = test.Donne_Manager()->Donne_Diagnostic(TEST_CCD_ROUGE);
    if (rouge && rouge->IsAccepted())
    {
        test.Affecte_Resultat(resultats::ccd::ROUGE_PASSE);
        test.SetStateAccepted(true);
        return;
    }
    CScannerTq4400& scanner = *test.Donne_Scanner();
    test.Log("Simulate Calibration", __FILE__, __LINE__);
    // Types count from 1 here but from 0 in the resolution query further down, hence the
    // subtraction there.
    const int document = test.Donne_Id() == TEST_ROUGE_120 ? 3 : 1;
    scanner.ForceTypeDocument(true, document);
    scanner.ForceCalibration(true);
    test.Log("Please Wait (2 minutes max) ...", __FILE__, __LINE__);
    const bool calibre = scanner.CAL_Prescan2();
    // The forced type is released before the outcome is looked at, so a failed calibration does
    // not leave it in force.
    scanner.ForceTypeDocument(false, document);
    if (!calibre)
    {
        test.Affecte_Resultat(resultats::ECHEC_CALIBRATION);
        test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
        test.SetStateRejected(true);
        return;
    }
    scanner.ForceCalibration(true);
    test.Log("Simulation Done", __FILE__, __LINE__);
    // Reads the red timing of the first record for a resolution class: 2 for middle, 1 for high,
    // as the log lines show. Missing data gives 0, which is below the limit of 40 that is logged.
    const auto logRouge = [&scanner](int classe) -> long
    {
        const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
        const ResultatCalibration* resultat = gestion ? gestion->Donne_ResultatCalibration(classe) : nullptr;
        return resultat ? static_cast<long>(resultat->timings[0].dwLogR) : 0;
    };
    const long mr = logRouge(2);
    test.GetMeasure("MR_LogR") = static_cast<double>(mr);
    test.Log(FormateTexte("MR Log Red: %6ld (must be >40)", mr), __FILE__, __LINE__);
    // A scanner that scans this film in middle resolution only calibrated no high resolution for it:
    // that record is another film's, or empty, and says nothing of this one.
    std::optional<long> hr;
    if (scanner.EstResolutionSupportee(document - 1, MASQUE_PRESCAN_HR))
    {
        hr = logRouge(1);
        test.GetMeasure("HR_LogR") = static_cast<double>(*hr);
        test.Log(FormateTexte("HR Log Red: %6ld (must be >40)", *hr), __FILE__, __LINE__);
    }
    else
        test.Log("HR Log Red: not calibrated for this film", __FILE__, __LINE__);
    // The high resolution value stays empty when this film has none, which is different from a
    // measured 0.
    const bool bon = ccd::LogRougeSuffisant(mr, hr);
    test.Affecte_Resultat(bon ? resultats::ccd::LOG_ROUGE_BON : resultats::ccd::LOG_ROUGE_FAIBLE);
    test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
    if (bon)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
}

void CcdOffsets(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    if (!scanner.CTL_PositionFiltreObture(false, true))
    {
        EchecCommandeBanc(test, "CTL_PositionFiltreObture() échec");
        return;
    }
    if (!scanner.CTL_LampeVoltageMedia(false))
    {
        EchecCommandeBanc(test, "CTL_LampeVoltageMedia() échec");
        return;
    }
    if (!scanner.SRAM_Control_Ecriture_LutLin(4.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(4.0) échec");
        return;
    }
    // The averages are only meaningful under steady light, so the wait comes after the filter, the
    // voltage and the table are set, and before the sweep.
    scanner.AttenteStabilisationLampe(50, 5, 0.1, "CCDOffsets");
    if (!gestion)
    {
        test.EndScannerLost();
        return;
    }
    constexpr int RESOLUTION = 4;
    constexpr int MASQUE = 8; // the middle prescan of resolution class 4
    // A local copy of the parameters: the sweep changes the offsets in it and leaves the scanner's
    // stored set alone.
    ResultatCalibration parametres(gestion->Donne_OffsetsADC(), gestion->Donne_GainsADCGlobaux());
    // The line's window and timings: the parameter set's own for that resolution.
    parametres.timings[0] = gestion->Donne_TimingsCCD(MASQUE, 0);
    parametres.consignes[0] = gestion->Donne_ConsignesPV(MASQUE, 0);
    const int pixels = scanner.Donne_NbPixelsParLigne(RESOLUTION, 0);
    PrepareDossierResultats(test);
    const std::string chemin =
        test.GetResultFolder() + FormateTexte("CANOffset_r%d_p%d.txt", RESOLUTION, pixels);
    std::string lignes;
    for (int code = 0; code < 256; ++code)
    {
        // One code is worth 1.171875 mV, so code 128 is logged as 150.00 mV and the last one, 255,
        // as 298.83 mV.
        const double millivolts = code * 1.171875;
        GainsADC& gains = parametres.gains[0];
        // The three colours get the same code at each step, so one sweep yields the response of
        // all three.
        gains.dwOffsetR = gains.dwOffsetG = gains.dwOffsetB = static_cast<std::uint32_t>(code);
        CMoyenneLignesCCD moyenne;
        // A failed acquisition gives up the whole sweep; nothing has been written yet, so no
        // partial file is left behind.
        if (!test.AcquisitionMoyenneLignesCCDRGB(RESOLUTION, 100, 10, parametres, 0, moyenne, false, nullptr))
        {
            EchecCommandeBanc(test, "AcquisitionMoyenneLignesCCDRGB echec)");
            return;
        }
        double sommes[3] = {};
        const int n = moyenne.Donne_NbPixels();
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
                sommes[c] += moyenne.Donne_Valeur(x, c);
        // The sums become means in place; a line without pixels yields 0 rather than a division by
        // zero.
        for (double& somme : sommes)
            somme = n > 0 ? somme / n : 0;
        test.Log(FormateTexte("CCD offsets%d:%.2fmV RGB=%.2f %.2f %.2f", code, millivolts, sommes[0],
                              sommes[1], sommes[2]),
                 __FILE__, __LINE__);
        lignes +=
            FormateTexte("%d\t%.2f\t%.4f\t%.4f\t%.4f\n", code, millivolts, sommes[0], sommes[1], sommes[2]);
    }
    // The sweep is the test's result: a file not kept whole fails it.
    if (!test.GardeTexte(chemin, lignes, false))
    {
        test.Affecte_Resultat(FormateTexte(resultats::ccd::ECRITURE, chemin.c_str()));
        test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
        test.SetStateRejected(true);
        return;
    }
    test.Affecte_Resultat(resultats::OK);
    test.SetStateAccepted(true);
}

void CDiagnostic::AjouteImageMesure(const std::string& titre, std::shared_ptr<CDib> image)
{
    // The list stores a bare pointer while GardeObjet takes the ownership. The pointer must be
    // read first: after the move the shared pointer is empty and get() would return null.
    m_vImagesMesure.push_back({titre, image.get()});
    GardeObjet(std::move(image));
}

// The CCD line's tests: channel profiles, POC, red log, offset sweep, anti-flare gate and noise.
void EnregistreProceduresCcd(CDiagnosticManager& manager)
{
    // The kind registered here chooses the procedure, and inside CcdChannel the test id chooses
    // the variant. A new channel test therefore needs both a registered kind and a row in the
    // table of variants.
    CTableProcedures& procedures = manager.Donne_Procedures();
    for (int genre : {12, 13, 14, 15, 16, 17, 20})
        procedures.Enregistre(genre, CcdChannel);
    for (int genre = 81; genre <= 91; ++genre)
        procedures.Enregistre(genre, CcdChannel);
    procedures.Enregistre(18, CcdRedLog);
    procedures.Enregistre(19, CcdRedLog);
    procedures.Enregistre(21, CcdOffsets);
    procedures.Enregistre(80, FilterTune);
    procedures.Enregistre(104, FilterDiskCycling);
    procedures.Enregistre(46, Flares);
    procedures.Enregistre(110, MeasureCcdNoise);
}
