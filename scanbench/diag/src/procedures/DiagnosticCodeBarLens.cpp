/*
 * Checks where the barcode lens sees the DX interfaces, using two pre-prescans of two different
 * targets. The same callback handles both passes, with m_nEtapeAcquisition telling them apart: the
 * first stores its image and starts another scan, the second joins the two halves, shows the
 * measuring tool and judges the offsets. The first image survives between the calls in the photo
 * table.
 */
#include "DiagnosticCodeDx.h"

#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "measure/MeasureSeries.h"
#include "rasterlib/Dib.h"
#include "shell/DiagnosticInterface.h"

#include "platform/gdi_constants.h"
#include "toolbase/FonctionsChaines.h"

#include <memory>

namespace
{

constexpr int TABLE_PRESCAN = 0;
constexpr int INDEX_PREMIERE_PASSE = 1;
constexpr int POINTS_FENETRE = 33;
constexpr double HAUTEUR_GRAPHE = 61.5;
constexpr COLORREF ORANGE = RGB(255, 150, 0);

// A bound of the window drawn across the graph.
std::shared_ptr<CMeasureVector> Borne(const char* nom, int valeur)
{
    auto borne = std::make_shared<CMeasureVector>(POINTS_FENETRE, valeur);
    borne->Affecte_Nom(nom);
    return borne;
}

} // namespace

LRESULT CDiagnostic::VerifiePositionCodBarLens(HWND fenetre)
{
    CDib* image = GetPhoto(TABLE_PRESCAN, 0);
    if (!image || !image->IsOK())
    {
        codedx::Conclut(*this, resultats::ECHEC_PREPRESCAN, false);
        return 0;
    }
    // Both passes go through this rotation before the first is stored, so the two images share one
    // orientation when their halves are joined.
    image->Rotation_Multiple_90(e_Angle90);

    if (m_nEtapeAcquisition == 0)
    {
        // The stage advances before the new scan starts, so the next call takes the second branch.
        ++m_nEtapeAcquisition;
        // The first pass moves aside: a second pass whose pre-prescan never came must not find it again.
        SetPhoto(TABLE_PRESCAN, INDEX_PREMIERE_PASSE, new CDib(*image));
        SetPhoto(TABLE_PRESCAN, 0, nullptr);
        m_Media.SetMedium(codedx::MEDIA_INTERFACE_HAUT);
        if (CheckMedia() == 0)
        {
            codedx::Conclut(*this, resultats::ABANDON_UTILISATEUR, false);
            return 0;
        }
        StartScanCycle();
        return 0;
    }

    // The upper half from the top interface's target, the lower half from the bottom one's.
    const int largeur = image->Width();
    const int hauteur = image->Height();
    // For a height of 600, rows 300 to 599 come from the first pass. If that image is absent, the
    // second is used whole.
    if (CDib* premiere = GetPhoto(TABLE_PRESCAN, INDEX_PREMIERE_PASSE))
        image->Paste(premiere, CPoint(0, hauteur / 2), CRect(0, hauteur / 2, largeur, hauteur));

    auto outil = std::make_shared<SOutilMesure>(SOutilMesure::eGenre::CodeBarLens);
    outil->images.push_back(std::make_unique<CDib>(*image));
    outil->hauteurDx = codedx::HAUTEUR_INTERFACE_DX;
    if (outil->EstDibOK())
    {
        outil->titre = m_strNom;
        AjouteOutil(outil);
    }
    if (!Donne_Outils().empty())
        AfficheMesures(fenetre);

    // Read after the display because the tool is shared with it: whatever was adjusted there,
    // including the interface height, is what gets judged.
    const int haut = outil->decalageHautDx;
    const int bas = outil->decalageBasDx;
    const double hauteurDx = outil->hauteurDx;
    GetMeasure("TopDXOffset") = haut;
    GetMeasure("BottomDXOffset") = bas;
    // Stored in tenths of a millimetre: 0.8 mm becomes 8.
    GetMeasure("DxHeight") = hauteurDx * 10;
    Log(FormateTexte("Distance edge - Top DX : %d", haut), __FILE__, __LINE__);
    Log(FormateTexte("Distance edge - Bottom DX : %d", bas), __FILE__, __LINE__);

    const codedx::SFenetre fenetreDx = codedx::FenetreCodeBarLens(hauteurDx, m_nCategorie);
    const std::shared_ptr<CMeasureVector> min = Borne("MinPosDx", fenetreDx.min);
    const std::shared_ptr<CMeasureVector> max = Borne("MaxPosDx", fenetreDx.max);
    // The bounds are handed over as shared pointers before the graph receives their raw addresses.
    GardeObjet(min);
    GardeObjet(max);
    SetGraphRange(0, POINTS_FENETRE, 0, HAUTEUR_GRAPHE);
    AddGraphCurve(min.get(), ORANGE, false);
    AddGraphCurve(max.get(), ORANGE, false);
    m_pManager->Donne_SerieCodeBarreHaut().Plot(m_pInterface);
    m_pManager->Donne_SerieCodeBarreBas().Plot(m_pInterface);

    // One offset outside the window is enough to reject the lens; both limits themselves are
    // accepted.
    if (fenetreDx.Contient(haut) && fenetreDx.Contient(bas))
        codedx::Conclut(*this, resultats::OK, true);
    else
        codedx::Conclut(*this, resultats::codedx::LENTILLE, false);
    SaveGraphPicture(nullptr, nullptr);
    return 0;
}
