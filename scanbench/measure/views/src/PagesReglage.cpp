/*
 * Runs two pages on which the operator places crosses on the scanned picture: a top and a bottom
 * one for the code bar lens, a single mark for the 120 offset. A cross button records what is
 * being placed and gives the view its point tool; the view's click notice then reaches AvisVue,
 * which passes the picked point to the measure. The measure answers through the Set and Show
 * methods, so OnInitDialog registers the page with it first. The first page stores its history
 * when closing is accepted, the second in its destructor.
 */
#include "measure/PagesReglage.h"

#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/FilterEditRules.h"

#include "platform/message_box.h"

#include "toolbase/TexteNombre.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <initializer_list>

namespace
{

void IconeSur(QWidget& page, int id, int ressource)
{
    // A missing control, or one that is not a push button, gives a null cast and is left without
    // an icon.
    if (auto* bouton = qobject_cast<QPushButton*>(FindControl(page, id)))
        bouton->setIcon(QIcon(CDibMark::CheminRessource(ressource, true)));
}

// The point the operator picked in the viewer, in the picture's pixels.
bool PointChoisi(const CDibMesureDialog& page, unsigned message, const CDibMesure* mesure, CPoint& point)
{
    // Notices other than a click are refused, as are clicks with no view, no measure or no valid
    // picture. The null tests come before the calls that need the pointers, and point is left
    // untouched on refusal.
    if (message != ZoomViewState::AVIS_CLIC || !page.Donne_Vue() || !mesure || !mesure->EstDibOK())
        return false;
    // The point is read from the view's state instead of from the notice, whose two parameters
    // AvisVue ignores.
    point = page.Donne_Vue()->Etat().Donne_PointChoisi();
    return true;
}

} // namespace

// Template 229: the example, the offsets and the two cross buttons along the
// top, the zoom and pan buttons and the photo frame under them, the history on
// the right.
CDibMesureCodeBarLensDialog::CDibMesureCodeBarLensDialog(CDibMesureCodeBarLens* mesure, QWidget* parent)
    : CDibMesurePageVuePropre(MODELE, mesure, parent), m_pCodeBar(mesure)
{
    setWindowTitle("Code Bar Lens");
    FindControl(*this, ID_MESSAGE)->setGeometry(6, 2, 576, 48);
    qobject_cast<QLabel*>(FindControl(*this, ID_MESSAGE))->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(new QGroupBox("Example"), 1671, 6, 52, 104, 100)->lower();
    // The bitmap number becomes the name of a PNG in the application's resources. If that picture
    // is missing the pixmap is null and the label stays blank.
    Place(new QLabel, ID_EXEMPLE, 9, 68, 98, 78)
        ->setPixmap(QPixmap(QStringLiteral(":/tq/bitmaps/%1.png").arg(BITMAP_EXEMPLE)));
    Place(new QGroupBox("Dx Offsets"), 1662, 114, 52, 158, 100)->lower();
    Place(new QLabel("Top"), 1676, 120, 70, 80, 20);
    Boite(ID_OFFSET_HAUT, 202, 68, 62, 22);
    Place(new QLabel("Bottom"), 1677, 120, 96, 80, 20);
    Boite(ID_OFFSET_BAS, 202, 94, 62, 22);
    Place(new QLabel("Height (mm)"), 1678, 120, 122, 80, 20);
    m_pHauteur = Place(new QLineEdit, ID_HAUTEUR, 202, 120, 62, 22);
    connect(m_pHauteur, &QLineEdit::editingFinished, this, &CDibMesureCodeBarLensDialog::OnHauteurQuittee);
    m_pLibelleHaut = Place(new QLabel("Top"), ID_LIBELLE_HAUT, 276, 52, 130, 18);
    auto* haut = Place(new QPushButton("FIRST CROSS"), ID_CROIX_HAUT, 276, 70, 130, 28);
    m_pLibelleBas = Place(new QLabel("Bottom"), ID_LIBELLE_BAS, 276, 102, 130, 18);
    auto* bas = Place(new QPushButton("SECOND CROSS"), ID_CROIX_BAS, 276, 120, 130, 28);
    // Both crosses start hidden, button and label alike. ShowTopCross and ShowBottomCross bring
    // them up.
    for (QWidget* cache : std::initializer_list<QWidget*>{m_pLibelleHaut, haut, m_pLibelleBas, bas})
        cache->hide();
    // The page is the context of the connection, so Qt drops it when the page is destroyed and the
    // captured pointer is not used afterwards.
    connect(haut, &QPushButton::clicked, this, [this] { ChoisitCroix(CROIX_HAUT); });
    connect(bas, &QPushButton::clicked, this, [this] { ChoisitCroix(CROIX_BAS); });
    m_pZoom->setGeometry(6, 156, 70, 24);
    m_pDeplacement->setGeometry(80, 156, 70, 24);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 184, 400, 190);
    m_pHistorique = new CHistoriquePositions(*this, IDS_HISTORIQUE, "Code Bar Lens Postion History",
                                             QRect(412, 52, 170, 322));
}

// Nothing is stored here, unlike on the 120 offset page: OnQueryCancel has already done it once
// the entries were complete.
CDibMesureCodeBarLensDialog::~CDibMesureCodeBarLensDialog() = default;

void CDibMesureCodeBarLensDialog::SetSeries(CMeasureSeriesColored* bas, CMeasureSeriesColored* haut)
{
    // Both series are kept because OnQueryCancel stores one measure in each. The history takes the
    // bottom one as its main series and the top one as its extra.
    m_pBas = bas;
    m_pHaut = haut;
    m_pHistorique->Affecte_Series(bas, true, haut);
}

void CDibMesureCodeBarLensDialog::Affecte_HauteurDX(double hauteur)
{
    // The height is kept and passed on at any time, but the box is written only once the page is
    // initialised; before that, OnInitDialog will show the kept value.
    m_HauteurDX = hauteur;
    if (m_pCodeBar)
        m_pCodeBar->Affecte_HauteurDX(hauteur);
    if (m_bInitialise)
        m_pHauteur->setText(QString::number(m_HauteurDX, 'g', 15));
}

bool CDibMesureCodeBarLensDialog::OnInitDialog()
{
    if (m_pCodeBar)
        m_pCodeBar->Affecte_InterfaceOutil(this);
    const SIdsHistorique& h = IDS_HISTORIQUE;
    InitialiseVuePropre(
        {h.effacer, h.groupe, h.libellePrecedent, h.precedent, h.liste, h.actuel, h.libelleActuel});
    IconeSur(*this, ID_CROIX_HAUT, CDibMesureCodeBarLens::ICONE_HAUT);
    IconeSur(*this, ID_CROIX_BAS, CDibMesureCodeBarLens::ICONE_BAS);
    // Set before the filling starts, so an Affecte_HauteurDX call made from here on also refreshes
    // the height box.
    m_bInitialise = true;
    m_pHistorique->Remplit();
    RefreshView(true);
    m_pHistorique->Coche();
    // The offsets are not written by this method. Their boxes take what arrives through
    // SetTopOffset and SetBottomOffset.
    if (m_pCodeBar)
        m_pCodeBar->UpdateResults();
    // General format leaves out trailing zeros: 6.0 shows as 6 and 6.5 as 6.5.
    m_pHauteur->setText(QString::number(m_HauteurDX, 'g', 15));
    m_pHauteur->setMaxLength(4);
    return true;
}

void CDibMesureCodeBarLensDialog::ChoisitCroix(int croix)
{
    // The choice is not cleared after a click, so further clicks move the same cross until the
    // other button is pressed.
    m_Croix = croix;
    if (Donne_Vue())
        Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
}

void CDibMesureCodeBarLensDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    CPoint point;
    if (!PointChoisi(*this, message, m_pCodeBar, point))
        return;
    // A click made before either button was pressed matches neither value and places nothing.
    if (m_Croix == CROIX_HAUT)
        m_pCodeBar->PlaceTop(point.x, point.y);
    else if (m_Croix == CROIX_BAS)
        m_pCodeBar->PlaceBottom(point.x, point.y);
}

void CDibMesureCodeBarLensDialog::OnHauteurQuittee()
{
    // Reached when the operator finishes typing. The copy in m_HauteurDX is what OnQueryCancel
    // tests later.
    m_HauteurDX = FilterEditDecimal(m_pHauteur->text().toStdString());
    if (m_pCodeBar)
        m_pCodeBar->Affecte_HauteurDX(m_HauteurDX);
}

bool CDibMesureCodeBarLensDialog::OnQueryCancel()
{
    // Without a model there is nothing to place: the sheet must still close.
    if (!m_pCodeBar)
        return true;
    // Returning false keeps the sheet open. The crosses are checked before the height, so the
    // operator sees one message at a time, and nothing is stored until both checks pass.
    if (!m_pCodeBar->EstComplet())
    {
        platform::message_box("Set the two cross before exiting...", windowTitle().toStdString(),
                              MB_ICONWARNING | MB_OK);
        return false;
    }
    // A height of exactly 0 counts as not entered.
    if (m_HauteurDX == 0.0)
    {
        platform::message_box("Enter the Dx interface height...", windowTitle().toStdString(),
                              MB_ICONWARNING | MB_OK);
        return false;
    }
    // Measure 1 belongs to the top series and measure 2 to the bottom one; swapping them would mix
    // the two histories.
    m_pHistorique->Stocke(m_pHaut, m_pCodeBar->Donne_Mesure1());
    m_pHistorique->Stocke(m_pBas, m_pCodeBar->Donne_Mesure2());
    return true;
}

void CDibMesureCodeBarLensDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    // The change is worked out before the base class handles the event, then the history follows
    // its vertical part alone.
    DeltaFeuille(*this, largeur, hauteur, dx, dy);
    CDibMesurePageVuePropre::OnSheetSize(type, largeur, hauteur);
    if (!m_bInitialise || (dx == 0 && dy == 0))
        return;
    m_pHistorique->SuitHauteur(dy);
}

void CDibMesureCodeBarLensDialog::SetTopOffset(int offset)
{
    Texte(ID_OFFSET_HAUT, std::to_string(offset));
}

void CDibMesureCodeBarLensDialog::SetBottomOffset(int offset)
{
    Texte(ID_OFFSET_BAS, std::to_string(offset));
}

void CDibMesureCodeBarLensDialog::ShowTopCross(bool visible)
{
    // The button and its label are shown or hidden together, so the label is not left standing by
    // itself.
    FindControl(*this, ID_CROIX_HAUT)->setVisible(visible);
    m_pLibelleHaut->setVisible(visible);
}

void CDibMesureCodeBarLensDialog::ShowBottomCross(bool visible)
{
    FindControl(*this, ID_CROIX_BAS)->setVisible(visible);
    m_pLibelleBas->setVisible(visible);
}

// Template 227: the photo frame on the left; the cross, the offset, the
// figures, the history and the zoom and pan buttons on the right.
CDibMesureWhiteEdgeDialog::CDibMesureWhiteEdgeDialog(CDibMesureWhiteEdge* mesure, QWidget* parent)
    : CDibMesurePageVuePropre(MODELE, mesure, parent), m_pBord(mesure)
{
    setWindowTitle("120 Offset");
    FindControl(*this, ID_MESSAGE)->setGeometry(6, 2, 576, 36);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 40, 330, 334);
    m_pLibelleCroix = Place(new QLabel("First"), ID_LIBELLE_CROIX, 342, 40, 110, 18);
    auto* croix = Place(new QPushButton("FIRST CROSS"), ID_CROIX, 342, 58, 110, 28);
    connect(croix, &QPushButton::clicked, this, &CDibMesureWhiteEdgeDialog::ChoisitRepere);
    Place(new QGroupBox("Offset"), 1662, 458, 40, 124, 50)->lower();
    // The bare numbers given as ids here and below are listed again in OnInitDialog. A control
    // added or renumbered on this side has to be changed there too.
    Place(new QLabel("Value"), 1588, 466, 62, 40, 20);
    Boite(ID_OFFSET, 508, 60, 66, 22);
    Place(new QGroupBox("Image Sharpness"), 1663, 342, 94, 240, 74)->lower();
    struct Figure
    {
        int libelle;
        const char* texte;
        int x;
        int y;
        int boite;
    };
    // The four figures form a grid of two by two. For "Top " the label starts at 350 and its box
    // at 398, 62 wide, so it ends at 460, just before "Middle " at 464. The boxes sit 2 pixels
    // higher than the labels.
    for (const Figure& f :
         {Figure{1592, "Top ", 350, 112, ID_HAUT}, Figure{1595, "Middle ", 464, 112, ID_MILIEU},
          Figure{1593, "Bottom ", 350, 140, ID_BAS}, Figure{1597, "Avg ", 464, 140, ID_MOYENNE}})
    {
        Place(new QLabel(f.texte), f.libelle, f.x, f.y, 46, 20);
        Boite(f.boite, f.x + 48, f.y - 2, 62, 22);
    }
    m_pHistorique =
        new CHistoriquePositions(*this, IDS_HISTORIQUE, "Postion History", QRect(342, 172, 240, 174));
    m_pZoom->setGeometry(342, 350, 70, 24);
    m_pDeplacement->setGeometry(416, 350, 70, 24);
}

CDibMesureWhiteEdgeDialog::~CDibMesureWhiteEdgeDialog()
{
    // Measure 2 is the figure AfficheValeurs puts in the middle box.
    if (m_pBord)
        m_pHistorique->Stocke(m_pHistorique->Donne_Serie(), m_pBord->Donne_Mesure2());
}

void CDibMesureWhiteEdgeDialog::SetSeries(CMeasureSeries* serie, bool historique)
{
    m_pHistorique->Affecte_Series(serie, historique);
}

bool CDibMesureWhiteEdgeDialog::OnInitDialog()
{
    if (m_pBord)
        m_pBord->Affecte_InterfaceOutil(this);
    const SIdsHistorique& h = IDS_HISTORIQUE;
    // The list covers what stands to the right of the photo frame, headings and groups included.
    // The message and the frame itself are left out.
    InitialiseVuePropre({ID_LIBELLE_CROIX,
                         ID_CROIX,
                         1588,
                         1663,
                         1592,
                         ID_HAUT,
                         1595,
                         ID_MILIEU,
                         1593,
                         ID_BAS,
                         1597,
                         ID_MOYENNE,
                         1662,
                         ID_OFFSET,
                         ID_ZOOM,
                         ID_DEPLACEMENT,
                         h.effacer,
                         h.groupe,
                         h.libellePrecedent,
                         h.precedent,
                         h.liste,
                         h.actuel,
                         h.libelleActuel});
    IconeSur(*this, ID_CROIX, CDibMesureWhiteEdge::ICONE_REPERE);
    m_pHistorique->Remplit();
    RefreshView(true);
    m_pHistorique->AffichePrecedente();
    m_pHistorique->Montre();
    AfficheValeurs();
    m_pHistorique->Coche();
    if (m_pBord)
    {
        // The offset is read only after the measure has been brought up to date.
        m_pBord->Actualise(0);
        SetOffset(m_pBord->Donne_Offset());
    }
    // Set last on this page, so size events arriving during the filling do not move the history or
    // the zoom buttons.
    m_bInitialise = true;
    return true;
}

void CDibMesureWhiteEdgeDialog::ChoisitRepere()
{
    // Nothing here sets this back to false: after the first press, each accepted click places the
    // mark again.
    m_bRepere = true;
    if (Donne_Vue())
        Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
}

void CDibMesureWhiteEdgeDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    CPoint point;
    // The flag is tested first, so a click made before the button was pressed is ignored even if
    // the point tool is already in use.
    if (m_bRepere && PointChoisi(*this, message, m_pBord, point))
        m_pBord->Affecte_Repere(point.x, point.y);
}

void CDibMesureWhiteEdgeDialog::ShowFirstCross(bool visible)
{
    FindControl(*this, ID_CROIX)->setVisible(visible);
    m_pLibelleCroix->setVisible(visible);
}

void CDibMesureWhiteEdgeDialog::AfficheValeurs()
{
    if (!m_pBord)
        return;
    // The two arrays go in step: figure i is written in box i, so their orders must stay the same.
    // Measures 1 to 4 land in top, middle, bottom and average.
    const double figures[] = {m_pBord->Donne_Mesure1(), m_pBord->Donne_Mesure2(), m_pBord->Donne_Mesure3(),
                              m_pBord->Donne_Mesure4()};
    const int boites[] = {ID_HAUT, ID_MILIEU, ID_BAS, ID_MOYENNE};
    for (int i = 0; i < 4; ++i)
        Texte(boites[i], texte_nombre::FormatFixe(figures[i], 0, 2));
}

void CDibMesureWhiteEdgeDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    DeltaFeuille(*this, largeur, hauteur, dx, dy);
    CDibMesurePageVuePropre::OnSheetSize(type, largeur, hauteur);
    if (!m_bInitialise || (dx == 0 && dy == 0))
        return;
    // The zoom and pan buttons stand under the history, which ends at 346 while they start at 350.
    // They go down by dy as the history follows the height, which keeps them clear of it.
    MoveDlgItem(ID_ZOOM, 0, dy);
    MoveDlgItem(ID_DEPLACEMENT, 0, dy);
    m_pHistorique->SuitHauteur(dy);
}

void CDibMesureWhiteEdgeDialog::SetOffset(int offset)
{
    Texte(ID_OFFSET, std::to_string(offset));
}
