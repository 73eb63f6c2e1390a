/*
 * Two tests exercise the filter disk, both setting the motor period before any move. FilterTune
 * steps through 106 positions, acquires red, green and blue at each, and turns the column profiles
 * into three average curves and three images in which every position is a vertical strip. It
 * leaves the judgement to a person by ending in the qualify state. FilterDiskCycling measures
 * nothing and repeats four stops until a move fails or the test is found rejected.
 */
#include "DiagnosticBanc.h"
#include "DiagnosticCcd.h"

#include "diag/Diagnostic.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/FonctionsChaines.h"

#include "platform/clock.h"
#include "platform/gdi_constants.h"

#include <array>
#include <memory>
#include <utility>

namespace
{

constexpr int NB_POSITIONS = 106;
constexpr int HAUTEUR_PROFIL = 2976;
// Integer division gives 2976 / 106 = 28 columns per position, so the result images are 106 * 28 =
// 2968 wide, slightly less than their height.
constexpr int COLONNES_POSITION = HAUTEUR_PROFIL / NB_POSITIONS;

int PeriodeMoteur(const CScannerTq4400& scanner)
{
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    // Without management data the motor period falls back to 120.
    return gestion ? gestion->Donne_FiltrePeriodeMoteur() : 120;
}

} // namespace

void FilterTune(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    // Everything one colour needs during the sweep: the latest acquisition, the image built strip
    // by strip and the curve of averages.
    struct SCanal
    {
        const char* lettre = "";
        COLORREF couleur = 0;
        CMeasureImage acquisition;
        CMeasureImage resultat;
        CMeasureVector moyennes;
    };
    std::array<SCanal, 3> canaux;
    const std::array<std::pair<const char*, const char*>, 3> noms{
        {{"R", "Average Reg"}, {"G", "Average Green"}, {"B", "Average Blue"}}};
    const std::array<COLORREF, 3> couleurs{RGB(255, 0, 0), RGB(0, 192, 0), RGB(0, 0, 255)};
    // The index ties name, colour and buffer together. The order red, green, blue must match the
    // order in which the three acquisition buffers are passed to LaunchAcquisition.
    for (std::size_t c = 0; c < canaux.size(); ++c)
    {
        canaux[c].lettre = noms[c].first;
        canaux[c].couleur = couleurs[c];
        canaux[c].moyennes.SetSize(NB_POSITIONS);
        canaux[c].moyennes.Affecte_Nom(noms[c].second);
    }
    test.SetGraphRange(0, NB_POSITIONS, 0, 1024);
    if (!scanner.FL_Control_Lampe(15000, false, 0))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return;
    }
    if (!scanner.SRAM_Control_Ecriture_LutLin(1.0, 0))
    {
        EchecCommandeBanc(test, "SRAM_Control_Ecriture_LutLin(1.0) failed !!!");
        return;
    }
    for (SCanal& c : canaux)
        c.resultat.SetSize(NB_POSITIONS * COLONNES_POSITION, HAUTEUR_PROFIL);
    if (!scanner.CTL_PeriodeFiltre(PeriodeMoteur(scanner)))
    {
        EchecCommandeBanc(test, "CTL_PeriodeFiltre(Periode) failed !!!");
        return;
    }
    Sleep(1500);
    // The disk has to be at position 0 before the loop, because each pass acquires first and moves
    // afterwards. This first move gets 2500 ms to settle, against 500 ms for the single steps.
    if (!scanner.FL_Control_Position(0))
    {
        EchecCommandeBanc(test, "FL_Control_Position(0) failed !!!");
        return;
    }
    Sleep(2500);

    for (int position = 0; position < NB_POSITIONS; ++position)
    {
        const std::string nom = FormateTexte("Diag%+d", position);
        if (test.LaunchAcquisition(2, 0, 40, 5992, 6000, 0, 0, 0, 64, 64, 64, 12450, 12200, 11600, 5000,
                                   13000, 13025, &canaux[0].acquisition, &canaux[1].acquisition,
                                   &canaux[2].acquisition, nullptr, nullptr) == -1)
        {
            EchecCommandeBanc(test, FormateTexte("LaunchAcquisition('%s') failed)", nom.c_str()));
            return;
        }
        // Moves on to the position the next pass will acquire. After the last acquisition, at 105,
        // the disk still goes to 106, where nothing is measured.
        if (!scanner.FL_Control_Position(static_cast<std::uint8_t>(position + 1)))
        {
            EchecCommandeBanc(test, "FL_Control_Position() failed !!!");
            return;
        }
        Sleep(500);
        for (SCanal& c : canaux)
        {
            const CMeasureVector profil = c.acquisition.Donne_MoyenneParColonne();
            c.moyennes.SetValue(position, profil.Donne_Moyenne());
            // Rows beyond the image height are dropped. A shorter profile fills only the top of
            // the strip.
            const int lignes = std::min(profil.Donne_Nombre(), HAUTEUR_PROFIL);
            // Each position owns 28 neighbouring columns that repeat the same profile: position 2
            // fills columns 56 to 83. The factor 0.25 brings a level of 1000 down to 250.
            for (int x = position * COLONNES_POSITION; x < (position + 1) * COLONNES_POSITION; ++x)
                for (int y = 0; y < lignes; ++y)
                    c.resultat.Affecte_Valeur(x, y, profil.Donne_Valeur(y) * 0.25);
        }
        test.Log(FormateTexte("Average %03d : R=%4.0lf G=%4.0lf B=%4.0lf", position,
                              canaux[0].moyennes.Donne_Valeur(position),
                              canaux[1].moyennes.Donne_Valeur(position),
                              canaux[2].moyennes.Donne_Valeur(position)),
                 __FILE__, __LINE__);
    }

    const int travail =
        scanner.Donne_GestionDonnees() ? scanner.Donne_GestionDonnees()->Donne_MillivoltsNegatif() : 0;
    // The lamp is first brought to the negative working voltage, or 0 without management data, and
    // held there for 200 ms before the command to zero.
    if (!scanner.FL_Control_Lampe(static_cast<std::uint32_t>(travail), false, 0))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return;
    }
    Sleep(200);
    if (!scanner.FL_Control_Lampe(0, false, 240000))
    {
        EchecCommandeBanc(test, "FL_Control_Lampe() Failed");
        return;
    }
    for (SCanal& c : canaux)
        test.AddGraphCurve(&c.moyennes, c.couleur, false);
    PrepareDossierResultats(test);
    test.SaveGraphPicture(nullptr, nullptr);

    for (SCanal& c : canaux)
    {
        test.Log(FormateTexte("Autolevel %s", c.lettre), __FILE__, __LINE__);
        // Each channel is normalised on its own, so brightness cannot be compared between the
        // three images. The curves, drawn from the averages before this step, keep the measured
        // levels.
        c.resultat.Normalize(0, 255);
        test.Log(FormateTexte("Formating %s", c.lettre), __FILE__, __LINE__);
        std::shared_ptr<CDib> image(c.resultat.CreateDib());
        if (image)
            test.AjouteImageMesure(c.lettre, image);
    }
    test.AfficheMesures(test.Donne_Fenetre());
    test.SetStateQualify();
}

// An endurance loop with no cycle limit and no successful end: it finishes either on a failed move
// or as abandoned.
void FilterDiskCycling(CDiagnostic& test)
{
    CScannerTq4400& scanner = *test.Donne_Scanner();
    if (!scanner.CTL_PeriodeFiltre(PeriodeMoteur(scanner)))
    {
        EchecCommandeBanc(test, "CTL_PeriodeFiltre(Periode) failed !!!");
        return;
    }
    Sleep(500);
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    const int offset = gestion ? gestion->Donne_FiltreOffset() : 0;
    const int delta = gestion ? gestion->Donne_FiltreDelta() : 0;
    struct SArret
    {
        int position;
        const char* echec;
    };
    // With an offset of 10 and a delta of 30 the stops are 0, 10, 40 and 70. The move command
    // takes eight bits, so offset + 2 * delta has to stay within 255.
    const std::array<SArret, 4> arrets{
        {{0, "FL_Control_Position(0) failed !!!"},
         {offset, "FL_Control_Position(Offset) failed !!!"},
         {offset + delta, "FL_Control_Position(Offset+Delta) failed !!!"},
         {offset + 2 * delta, "FL_Control_Position(Offset+2*Delta) failed !!!"}}};
    for (int cycle = 1;; ++cycle)
    {
        test.Log(FormateTexte("Cycle %i", cycle), __FILE__, __LINE__);
        for (const SArret& arret : arrets)
        {
            if (!scanner.FL_Control_Position(static_cast<std::uint8_t>(arret.position)))
            {
                EchecCommandeBanc(test, arret.echec);
                return;
            }
            Sleep(500);
        }
        // The loop occupies the calling thread, so messages are pumped here to let a rejection
        // arrive. It is checked once per cycle, after four stops with 500 ms each, so stopping
        // takes effect with a delay.
        CDiagnostic::PumpMessages();
        if (test.IsRejected())
        {
            test.Affecte_Resultat(resultats::ABANDON);
            test.SetStateRejected(true);
            return;
        }
    }
}
