/*
 * Runs a modal dialog for each request of the engine and turns its outcome into a return value or
 * into changes in the caller's objects. Measurements take a longer path: OutilEcran makes an
 * on-screen tool from an SOutilMesure, together with a function that reads the operator's work
 * back. AfficheMesures and AfficheOutils gather such tools in a property sheet, show it, then run
 * these functions. The tools and their models must therefore outlive the sheet and the reading
 * back.
 */
#include "diag/DiagOperatorQt.h"

#include "diag/APS_CHP_Dlg.h"
#include "diag/Diagnostic.h"
#include "diag/DiagnosticMediaDlg.h"
#include "diag/OutilMesure.h"

#include "measure/DibMesure.h"
#include "measure/EnduranceDialog.h"
#include "measure/LensAdjustmentDialog.h"
#include "measure/OutilsAutofocus.h"
#include "measure/OutilsBord.h"
#include "measure/OutilsCroix.h"
#include "measure/OutilsDecalage.h"
#include "measure/OutilsMelange.h"
#include "measure/OutilsNettete.h"
#include "pages/SetModel.h"
#include "pages/VoffsetExpectedPosition.h"
#include "shell/DibMark.h"
#include "shell/MesuresSheet.h"
#include "shell/PrinterManager.h"
#include "shell/SaveCD.h"
#include "shell/ScannerIdentityDialog.h"

#include "platform/message_box.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QFileDialog>
#include <QFileInfo>

bool DiagOperatorQt::DemandeMedia(const CDiagMedia& media, HWND)
{
    CDiagnosticMediaDlg dialogue(media, m_pParent);
    return dialogue.exec() == QDialog::Accepted;
}

std::optional<std::string> DiagOperatorQt::ChoisitFichier(const std::string& nomInitial,
                                                          const std::string& filtre)
{
    // "Text|pattern|Text|pattern||" becomes Qt's "Text (pattern);;Text (pattern)".
    QStringList morceaux = QString::fromStdString(filtre).split('|', Qt::SkipEmptyParts);
    // The pieces are taken two by two, a text then its pattern. "Images|*.bmp|All|*.*||" leaves
    // four pieces once the empty ones are skipped and gives "Images (*.bmp);;All (*.*)". The i + 1
    // test drops a last text that has no pattern.
    QStringList filtres;
    for (int i = 0; i + 1 < morceaux.size(); i += 2)
        filtres << QString("%1 (%2)").arg(morceaux[i], morceaux[i + 1]);
    // Only the folder of nomInitial serves, as the starting directory; its file name is not
    // proposed to the operator.
    const QFileInfo initial(QString::fromStdString(nomInitial));
    const QString choisi = QFileDialog::getOpenFileName(m_pParent, QString(), initial.absolutePath(),
                                                        filtres.join(";;"), nullptr, QFileDialog::ReadOnly);
    // Qt returns an empty string when the operator cancels.
    if (choisi.isEmpty())
        return std::nullopt;
    return choisi.toStdString();
}

std::optional<std::time_t> DiagOperatorQt::DemandeFinEndurance(HWND)
{
    CEnduranceDialog dialogue(m_pParent);
    if (dialogue.DoModal() != 1)
        return std::nullopt;
    return dialogue.Donne_FinTest();
}

bool DiagOperatorQt::DemandeFidAps(int& fid, HWND)
{
    // The dialog wants the address of a std::int32_t, so it works on a copy, and fid changes only
    // after OK.
    std::int32_t nombre = fid;
    CAPS_CHP_Dlg dialogue(&nombre, m_pParent);
    if (dialogue.DoModal() != IDOK)
        return false;
    fid = nombre;
    return true;
}

bool DiagOperatorQt::EditeIdentite(CScannerIdentity& identite, std::string& operateur)
{
    CScannerIdentityDialog dialogue(m_pParent);
    // The dialog is given the caller's own objects by address, and needs them before DoModal,
    // whose initialisation reads them.
    dialogue.Affecte_Identite(&identite, &operateur);
    // Its initialisation fills the edits from the identity and sets their filters.
    return dialogue.DoModal() == IDOK;
}

std::optional<std::string> DiagOperatorQt::ChoisitModele(const std::string& proposition)
{
    CSetModel dialogue(proposition, m_pParent);
    if (dialogue.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogue.Donne_Modele();
}

bool DiagOperatorQt::DemandeValeur(const std::string& titre, const std::string& invite,
                                   const std::string& libelle, int& valeur)
{
    CVoffsetExpectedPosition dialogue(titre, invite, libelle, &valeur, m_pParent);
    dialogue.Affecte_Valeur(valeur);
    return dialogue.exec() == QDialog::Accepted;
}

std::optional<std::string> DiagOperatorQt::ChoisitDossier(const std::string& titre, HWND)
{
    QFileDialog dialogue(m_pParent, QString::fromStdString(titre));
    dialogue.setFileMode(QFileDialog::Directory);
    dialogue.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // An accepted dialog without a selection counts as a cancel, which also keeps front() below
    // from being called on an empty list.
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return std::nullopt;
    return dialogue.selectedFiles().front().toStdString();
}

SGravureCD DiagOperatorQt::GraveCD(int typeCD, const std::string& dossier, const std::string& nomDisque)
{
    CSaveCD dialogue(nullptr, typeCD, {dossier}, nomDisque, m_pParent);
    dialogue.DoModal();
    // The outcome is read from the dialog's model, not from DoModal. RESULTAT_AUCUN gives false,
    // false; RESULTAT_GRAVE gives true, true; another result gives true, false, with the reason
    // beside it.
    const CSaveCDModele& modele = dialogue.Donne_Modele();
    return {modele.Donne_Resultat() != CSaveCDModele::RESULTAT_AUCUN,
            modele.Donne_Resultat() == CSaveCDModele::RESULTAT_GRAVE, modele.Donne_RaisonEchec()};
}

namespace
{

// The sheet number for which AfficheMesures hands the test's series to the CoefG setter instead of
// the plain sharpness one.
constexpr unsigned FEUILLE_COEFG = 6;

// The on-screen tool of a model and what writes the operator's work back into the model.
struct SOutilEcran
{
    std::unique_ptr<CDibMesure> outil;
    // Empty for the kinds that have nothing to read back, so it must be tested before the call. It
    // holds a raw pointer to the tool owned by outil; moving this structure, as a growing vector
    // does, moves the unique_ptr but not the tool, and the pointer stays good.
    std::function<void()> relit;
};

// The engine's zone figures and the film's sharpness maximum.
void Nettetes(CDibMesureSharp& outil, const SOutilMesure& modele)
{
    // Shared by the plain sharpness tool and the CoefG one, which is passed here as a
    // CDibMesureSharp.
    outil.Affecte_Nettete1(modele.nettetes[0]);
    outil.Affecte_Nettete2(modele.nettetes[1]);
    outil.Affecte_Nettete3(modele.nettetes[2]);
    outil.Affecte_NetteteMax(modele.netteteMax);
}

CDib* Seconde(const SOutilMesure& modele)
{
    // Null when the model has a single picture. The picture still belongs to the model.
    return modele.images.size() > 1 ? modele.images[1].get() : nullptr;
}

SOutilEcran OutilEcran(SOutilMesure& modele)
{
    // The relit functions built below capture modele by reference, and the tools receive the
    // model's own picture pointers, so the model has to live as long as the result. Both callers
    // pass only models whose EstDibOK() is true.
    SOutilEcran ecran;
    CDib* image = modele.Donne_Image();
    switch (modele.genre)
    {
    case SOutilMesure::eGenre::Croix:
    {
        auto croix = std::make_unique<CDibMesureCrossFinder>(image, modele.reference, modele.recherche,
                                                             modele.trouvee, nullptr);
        // Taken before std::move empties the unique_ptr, and with its concrete type, because
        // ecran.outil only knows the base class and could not reach the getters used by the
        // lambda. The other kinds that read back do the same.
        CDibMesureCrossFinder* outil = croix.get();
        ecran.relit = [outil, &modele]
        {
            modele.place = outil->EstPlace();
            modele.placee = outil->Donne_PositionOperateur();
        };
        ecran.outil = std::move(croix);
        break;
    }
    case SOutilMesure::eGenre::Nettete:
    {
        const auto& z = modele.zones;
        auto nettete = std::make_unique<CDibMesureSharp>(image, z[0], z[1], z[2]);
        Nettetes(*nettete, modele);
        CDibMesureSharp* outil = nettete.get();
        // The maximum is the one figure that returns to the model; the three zone figures only go
        // to the screen.
        ecran.relit = [outil, &modele] { modele.netteteMax = outil->Donne_NetteteMax(); };
        ecran.outil = std::move(nettete);
        break;
    }
    case SOutilMesure::eGenre::CoefGNettete:
    {
        const auto& z = modele.zones;
        auto coefG = std::make_unique<CDibMesureCoefGSharp>(image, z[0], z[1], z[2], nullptr);
        Nettetes(*coefG, modele);
        // The measured distance only goes in, while the expected distance goes in as a starting
        // value and is read back below.
        coefG->Affecte_Distance(modele.distanceMesuree);
        coefG->Affecte_DistanceAttendue(modele.distanceAttendue);
        CDibMesureCoefGSharp* outil = coefG.get();
        ecran.relit = [outil, &modele]
        {
            modele.netteteMax = outil->Donne_NetteteMax();
            modele.distanceAttendue = outil->Donne_DistanceAttendue();
        };
        ecran.outil = std::move(coefG);
        break;
    }
    case SOutilMesure::eGenre::BordBlanc:
    {
        const auto& z = modele.zones;
        auto bord = std::make_unique<CDibMesureWhiteEdge>(image, z[0], z[1], z[2], nullptr);
        // For this kind the nettetes array carries the three edge measures, in the order of the
        // three zones.
        bord->Affecte_Mesure1(modele.nettetes[0]);
        bord->Affecte_Mesure2(modele.nettetes[1]);
        bord->Affecte_Mesure3(modele.nettetes[2]);
        CDibMesureWhiteEdge* outil = bord.get();
        ecran.relit = [outil, &modele]
        {
            // The mark counts as placed only if it is also visible: one that was placed and then
            // hidden gives false. Its position is copied in both cases, so place has to be tested
            // before placee is used.
            modele.place = outil->EstPlace() && outil->Donne_Repere().EstVisible();
            const QPoint position = outil->Donne_Repere().Donne_Position();
            modele.placee = CPoint(position.x(), position.y());
        };
        ecran.outil = std::move(bord);
        break;
    }
    case SOutilMesure::eGenre::BordNoir:
    {
        const auto& m = modele.marques;
        auto bord = std::make_unique<CDibMesureBlackEdge>(image, false, m[0], m[1], m[2], m[3], nullptr);
        bord->Affecte_IndexPhoto(modele.indexPhoto);
        // Visibility is not among the constructor's arguments, so it is restored mark by mark
        // before the sheet shows the tool.
        for (int i = 0; i < 4; ++i)
            bord->Donne_Croix(i).Affecte_Visible(modele.visibles[static_cast<std::size_t>(i)]);
        CDibMesureBlackEdge* outil = bord.get();
        ecran.relit = [outil, &modele]
        {
            // All four marks come back with position and visibility, moved or not. A hidden mark
            // still returns a position, and only visibles tells the two states apart.
            for (int i = 0; i < 4; ++i)
            {
                const QPoint position = outil->Donne_Croix(i).Donne_Position();
                modele.marques[static_cast<std::size_t>(i)] = CPoint(position.x(), position.y());
                modele.visibles[static_cast<std::size_t>(i)] = outil->Donne_Croix(i).EstVisible();
            }
        };
        ecran.outil = std::move(bord);
        break;
    }
    case SOutilMesure::eGenre::OffsetPerfo:
    {
        auto perfo = std::make_unique<CDibMesureOffsetPerfo>(image, nullptr);
        CDibMesureOffsetPerfo* outil = perfo.get();
        ecran.relit = [outil, &modele] { modele.distance = outil->Donne_Distance(); };
        ecran.outil = std::move(perfo);
        break;
    }
    case SOutilMesure::eGenre::OffsetLedCcd:
    {
        const auto& b = modele.bandes;
        auto led = std::make_unique<CDibMesureOffsetLedCcd>(image, b[0], b[1], b[2], nullptr);
        CDibMesureOffsetLedCcd* outil = led.get();
        // The three bands only go in; the offset found with the tool is the one value read back.
        ecran.relit = [outil, &modele] { modele.offset = outil->Donne_Decalage(); };
        ecran.outil = std::move(led);
        break;
    }
    case SOutilMesure::eGenre::Autofocus:
    {
        std::array<CDib*, CDibMesureAutofocus::NB_IMAGES> images{};
        // Bounded by both sizes: missing pictures leave their slots null, thanks to the {} above,
        // and pictures beyond NB_IMAGES are ignored.
        for (std::size_t i = 0; i < images.size() && i < modele.images.size(); ++i)
            images[i] = modele.images[i].get();
        auto autofocus = std::make_unique<CDibMesureAutofocus>(images, nullptr);
        for (std::size_t i = 0; i < modele.libelles.size(); ++i)
            autofocus->Affecte_Libelle(static_cast<int>(i), modele.libelles[i]);
        autofocus->Affecte_PositionAF(modele.positionReference);
        // No relit is set for this kind, nor for the plain image and the two blends below: these
        // tools are for viewing and leave the model unchanged.
        ecran.outil = std::move(autofocus);
        break;
    }
    case SOutilMesure::eGenre::Image:
        ecran.outil = std::make_unique<CDibMesure>(image, false, nullptr);
        break;
    // The blends over the model's own copies: the second picture is the model's too.
    case SOutilMesure::eGenre::AspkMelange:
        ecran.outil = std::make_unique<CDibMesureAspkMerge>(image, Seconde(modele), nullptr);
        break;
    case SOutilMesure::eGenre::AspkMelangeRgbIr:
        ecran.outil =
            std::make_unique<CDibMesureAspkMergeRGBIR>(image, false, Seconde(modele), false, nullptr);
        break;
    case SOutilMesure::eGenre::CodeBarLens:
    {
        auto codeBarre = std::make_unique<CDibMesureCodeBarLens>(image, nullptr);
        // The DX height goes in as a starting value and comes back with the operator's changes,
        // whereas the two offsets below are only read from the tool.
        codeBarre->Affecte_HauteurDX(modele.hauteurDx);
        CDibMesureCodeBarLens* outil = codeBarre.get();
        ecran.relit = [outil, &modele]
        {
            modele.decalageHautDx = outil->Donne_Mesure1();
            modele.decalageBasDx = outil->Donne_Mesure2();
            modele.hauteurDx = outil->Donne_HauteurDX();
        };
        ecran.outil = std::move(codeBarre);
        break;
    }
    }
    // Used without a null test: the switch has no default, so a genre added to the enumeration
    // needs its own case here or outil is still null at this point.
    ecran.outil->Affecte_Titre(modele.titre);
    return ecran;
}

} // namespace

void DiagOperatorQt::AfficheMesures(CDiagnostic& test, unsigned genre, const std::string& legende, HWND)
{
    // Plain measurement tools over the test's images, which stay the test's, then its own tools.
    std::vector<std::unique_ptr<CDibMesure>> outils;
    // The list given to the sheet, in display order: the test's images first, then its own tools.
    // It owns nothing; outils and ecrans do, and as they are declared before the sheet they are
    // destroyed after it.
    std::vector<CDibMesure*> liste;
    for (const CDiagnostic::SImageMesure& image : test.Donne_ImagesMesure())
    {
        auto outil = std::make_unique<CDibMesure>(image.image, false, nullptr);
        if (!outil->EstDibOK())
            continue;
        outil->Affecte_Titre(image.titre);
        // The address is noted before the move. The tool itself stays where it is when its
        // unique_ptr goes into the vector.
        liste.push_back(outil.get());
        outils.push_back(std::move(outil));
    }
    // A local vector of shared pointers: it keeps the models alive while the sheet is open and
    // until the relit functions have written into them.
    const std::vector<std::shared_ptr<SOutilMesure>> modeles = test.Donne_Outils();
    std::vector<SOutilEcran> ecrans;
    for (const std::shared_ptr<SOutilMesure>& modele : modeles)
        if (modele && modele->EstDibOK())
        {
            ecrans.push_back(OutilEcran(*modele));
            liste.push_back(ecrans.back().outil.get());
        }
    CPropertySheetSizableScanbench feuille(genre, &liste, QString::fromStdString(legende), m_pParent);
    const CDiagnostic::SSerieFeuille serie = test.Donne_SerieFeuille();
    // Without a series neither setter is called, whatever the sheet. With one, sheet 6 takes the
    // first branch and the other sheets take the second.
    if (serie.serie && genre == FEUILLE_COEFG)
        feuille.Affecte_DiagnosticCoefGSharp(serie.serie, serie.historique);
    else if (serie.serie)
        feuille.Affecte_DiagnosticSharp(serie.serie, serie.historique);
    // A negative value means that there is no option to set. The test has to come before the cast,
    // which would turn -1 into 255; 0 is a real option and is passed on.
    if (serie.optionSharp >= 0)
        feuille.Affecte_OptionSharp(static_cast<unsigned char>(serie.optionSharp));
    // One bar code, low or high, is enough; both are passed on as they stand.
    if (serie.codeBarreBas || serie.codeBarreHaut)
    {
        feuille.Affecte_DiagnosticCodeBarLens(serie.codeBarreBas, serie.codeBarreHaut,
                                              static_cast<unsigned char>(serie.historique));
        feuille.Affecte_FocaleCodeBarLens(serie.hauteurCodeBarre);
    }
    feuille.DoModal();
    // Runs once the modal sheet has closed, while the tools still exist. The result of DoModal is
    // not looked at, so the operator's work is written back however the sheet was left.
    for (const SOutilEcran& ecran : ecrans)
        if (ecran.relit)
            ecran.relit();
}

void DiagOperatorQt::AfficheReglageObjectif(CLensAdjustment& reglage, HWND)
{
    // The dialog works on the caller's object by address, and no result is returned to tell how it
    // was closed.
    CLensAdjustmentDialog dialogue(&reglage, m_pParent);
    dialogue.DoModal();
}

void DiagOperatorQt::AfficheOutils(const std::vector<SOutilMesure*>& outils, unsigned genre,
                                   const std::string& legende, HWND)
{
    std::vector<SOutilEcran> ecrans;
    std::vector<CDibMesure*> liste;
    for (SOutilMesure* modele : outils)
    {
        // Null or unusable models get no tool, and so nothing is written back into them. The
        // models belong to the caller and must stay valid until this method returns.
        if (!modele || !modele->EstDibOK())
            continue;
        ecrans.push_back(OutilEcran(*modele));
        liste.push_back(ecrans.back().outil.get());
    }
    CPropertySheetSizableScanbench feuille(genre, &liste, QString::fromStdString(legende), m_pParent);
    feuille.DoModal();
    // Same reading back as in AfficheMesures, again without regard to the way the sheet was
    // closed.
    for (const SOutilEcran& ecran : ecrans)
        if (ecran.relit)
            ecran.relit();
}

int DiagOperatorQt::ImprimeRapport(CDiagnosticReportSource& rapport)
{
    // The printer is a temporary that lives until the end of this statement, so through the whole
    // print, and the next report gets a new one.
    return NouvelleImprimante()->PrintScannerReport(rapport);
}

std::unique_ptr<CPrinterManager> DiagOperatorQt::NouvelleImprimante()
{
    return std::make_unique<CPrinterManager>();
}
