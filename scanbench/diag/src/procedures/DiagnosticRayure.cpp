#include "DiagnosticPositions.h"
#include "ProceduresDiagnostic.h"

#include "diag/CalculsRayure.h"
#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/NomFichierPortable.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "toolbase/FonctionsChaines.h"

#include <filesystem>
#include <memory>
#include <string>

namespace rayure
{
namespace
{

constexpr int TABLE_AVANT_ASPK = 2;
constexpr int TABLE_SCAN = 3;
constexpr int TABLE_IR_RECONSTRUIT = 5;
constexpr int THEME_APS = 2;
constexpr COLORREF ROUGE = 0x0000FF;
constexpr COLORREF NOIR = 0x000000;
constexpr COLORREF BLEU = 0xFF0000;
constexpr DWORD ATTENTE_ENTRE_PASSES_MS = 100;
constexpr double HAUT_SANS_RAYURE = 200.0;
constexpr const char* HORS_CARTOUCHE = "You must insert an Out of Cartridge Color Film APS ";

// A file of the diagnostic folder, the folder made when missing.
std::string FichierDiagnostic(const CDiagnostic& test, const std::string& nom)
{
    const std::string dossier = test.Donne_Manager()->Donne_DiagnosticFolder();
    std::error_code erreur;
    std::filesystem::create_directories(dossier, erreur);
    return dossier + nom;
}

// Kind 51: the number of passes, then the first pass once the film is in.
void DemarreRayure(CDiagnostic& test)
{
    test.ProgressionAZero();
    test.Affecte_NbExecutions(positions::Constante(test, "NB_ITERATIONS", 2));
    if (CScannerTq4400* scanner = test.Donne_Scanner())
        scanner->Affecte_TailleDocument(2);
    test.Affecte_EtapeAcquisition(0);
    if (test.CheckMedia() == 1)
        test.StartScanCycle();
}

// Kind 52: the film asked for until, on APS, no cartridge is left in the carrier; the only kind
// starting an acquisition that leaves the progress bar as it is.
void DemarreAspk(CDiagnostic& test)
{
    test.Affecte_EtapeAcquisition(0);
    for (;;)
    {
        if (test.CheckMedia() == 0)
            return;
        if (test.Donne_Theme() != THEME_APS || !test.Donne_Scanner())
            break;
        bool cartouche = false;
        test.Donne_Scanner()->Donne_PresenceCartouche(&cartouche);
        if (!cartouche)
            break;
        platform::message_box(HORS_CARTOUCHE, "", MB_OK);
    }
    test.StartScanCycle();
}

// The two graphs of a photo: its rows' profiles, then the excess under the limit.
void TraceProfils(CDiagnostic& test, const calculsrayure::SAnalyse& analyse)
{
    const calculsrayure::SProfils& profils = analyse.profils;
    const double maximum = profils.touche.Donne_Maximum();
    const double haut = maximum == 0.0 ? HAUT_SANS_RAYURE : 1.05 * maximum;
    const double lignes = profils.touche.Donne_Nombre();
    if (CDiagnosticInterface* page = test.Donne_Interface())
        page->ClearCurves();
    test.SetGraphRange(0, lignes, -1.05 * haut, haut);
    test.AddGraphCurve(&profils.touche, ROUGE, false);
    test.AddGraphCurve(&profils.plein, NOIR, false);
    test.AddGraphCurve(&analyse.depassement.exces, BLEU, false);
    test.AddGraphCurve(&analyse.limite, ROUGE, false);
    test.SetGraphRange(50, lignes, -1.05 * haut, haut);
}

void Conclut(CDiagnostic& test, const std::string& resultat, bool accepte)
{
    test.Affecte_Resultat(resultat);
    test.Log(resultat, __FILE__, __LINE__);
    if (accepte)
        test.SetStateAccepted(true);
    else
        test.SetStateRejected(true);
    test.UpdateInterface(false);
}

// One pass's infrared photos searched for a scratch; the next pass started, or the verdict.
LRESULT EvalueRayure(CDiagnostic& test, HWND)
{
    const int hauteur = positions::Constante(test, "ACCEPTED_SCRATCH_HEIGHT_IN_PIXEL", 1);
    const double largeur = positions::Constante(test, "ACCEPTED_SCRATCH_WIDTH_IN_POURCENT", 4.0);
    const int passe = test.Donne_EtapeAcquisition() + 1;
    test.Affecte_EtapeAcquisition(passe);
    test.Log(FormateTexte("--------- Scan number %02d ----------", passe), __FILE__, __LINE__);
    for (int vue = 0; vue < test.Donne_Media().Donne_NbVues(); ++vue)
    {
        CDib* infrarouge = test.GetPhoto(TABLE_IR_RECONSTRUIT, vue);
        if (!infrarouge)
            continue;
        test.GardeBmp(FichierDiagnostic(test, FormateTexte("ScratchIR_%02d.bmp", vue)), *infrarouge);
        test.Log(FormateTexte("Checking Photo %02d", vue), __FILE__, __LINE__);
        CMeasureImage image(*infrarouge, 'A');
        // A picture of a depth the measures cannot read has no infrared to search.
        if (image.Donne_Nombre() == 0)
            continue;
        calculsrayure::SAnalyse analyse = calculsrayure::Analyse(image, largeur, hauteur);
        analyse.profils.touche.Affecte_Nom(FormateTexte("scratch [%02d]", vue));
        TraceProfils(test, analyse);
        if (analyse.Rayure())
        {
            test.SaveMeasureImage(image, FichierDiagnostic(test, FormateTexte("Scratch%02d.jpg", vue)));
            Conclut(test, FormateTexte(resultats::rayure::RAYURE, vue), false);
            return -1;
        }
        test.Affecte_Resultat(FormateTexte(resultats::rayure::PHOTO_PROPRE, vue));
        test.Log(test.Donne_Resultat(), __FILE__, __LINE__);
    }
    if (passe >= test.Donne_NbExecutions())
    {
        Conclut(test, resultats::rayure::AUCUNE, true);
        return 0;
    }
    // The operator's Abort reaches the test through the page's messages.
    Sleep(ATTENTE_ENTRE_PASSES_MS);
    CDiagnostic::PumpMessages();
    if (test.IsRejected())
        Conclut(test, resultats::ABANDON, false);
    else
        test.StartScanCycle();
    return 0;
}

std::unique_ptr<CDib> Copie(const CDib* image)
{
    return image ? std::make_unique<CDib>(*image) : std::make_unique<CDib>();
}

std::shared_ptr<SOutilMesure> Outil(SOutilMesure::eGenre genre, const char* titre,
                                    std::unique_ptr<CDib> image, std::unique_ptr<CDib> seconde = nullptr)
{
    auto outil = std::make_shared<SOutilMesure>(genre);
    outil->titre = titre;
    outil->images.push_back(std::move(image));
    if (seconde)
        outil->images.push_back(std::move(seconde));
    return outil;
}

// Photo 0 before and after the defect removal, saved, and five views for the operator's eye (three
// without a difference between them).
LRESULT EvalueAspk(CDiagnostic& test, HWND fenetre)
{
    CDib* avant = test.GetPhoto(TABLE_AVANT_ASPK, 0);
    CDib* apres = test.GetPhoto(TABLE_SCAN, 0);
    const CDib* infrarouge = test.GetPhoto(TABLE_IR_RECONSTRUIT, 0);
    std::unique_ptr<CDib> differences(avant && apres ? apres->Compare(*avant) : nullptr);
    const std::string nom = NomFichierPortable(test.Donne_Nom());
    if (avant)
        positions::SauveJpeg(test, test.GetResultFileName(nom + " Before.jpg"), *avant);
    if (apres)
        positions::SauveJpeg(test, test.GetResultFileName(nom + " After.jpg"), *apres);

    using G = SOutilMesure::eGenre;
    test.AjouteOutil(Outil(G::AspkMelange, "ASPK Efficacity", Copie(avant), Copie(apres)));
    test.AjouteOutil(Outil(G::Image, "Photo IR", Copie(infrarouge)));
    // The sheet shows the differences dark on white, as the blend over the picture takes them.
    if (differences)
    {
        differences->CouleurVersNegatif();
        test.AjouteOutil(Outil(G::Image, "Differences", Copie(differences.get())));
    }
    std::unique_ptr<CDib> masque;
    if (infrarouge)
    {
        CMeasureImage binaire(*infrarouge, 'A');
        calculsrayure::Binarise(binaire);
        masque.reset(binaire.CreateDib());
    }
    test.AjouteOutil(Outil(G::AspkMelangeRgbIr, "Mixing RGB / IR", Copie(avant), Copie(masque.get())));
    if (differences)
        test.AjouteOutil(
            Outil(G::AspkMelangeRgbIr, "Mixing RGB / Differences", Copie(avant), std::move(differences)));
    test.AfficheMesures(fenetre);
    // The operator judges the views: the verdict adds no text of its own.
    test.SetStateAccepted(true);
    test.UpdateInterface(false);
    return 0;
}

} // namespace
} // namespace rayure

// The infrared scratch check and the ASPK efficacy views.
void EnregistreProceduresRayure(CDiagnosticManager& manager)
{
    manager.Donne_Procedures().Enregistre(51, rayure::DemarreRayure);
    manager.Donne_Procedures().Enregistre(52, rayure::DemarreAspk);
    CTableEvaluations& scan = manager.Donne_EvaluationsScan();
    for (const int test : {54, 82, 106})
        scan.Enregistre(test, rayure::EvalueRayure);
    for (const int test : {57, 83, 107, 128, 158, 175, 190, 201, 227, 239, 252, 263})
        scan.Enregistre(test, rayure::EvalueAspk);
}
