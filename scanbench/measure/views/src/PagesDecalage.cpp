/*
 * Pages for shifting one image against another and for measuring between two perforation crosses.
 * Constructors build the controls, OnInitDialog attaches the page to its model and asks for a
 * first refresh, and the model then answers through the setters that fill the read-only fields.
 * Arrow clicks do not reach the model directly: they gather in m_Rafale, and a timer tick passes
 * on the whole shift once the burst is over. Burst and timer must therefore start and stop
 * together. The pages also open without a model; their controls then act on nothing.
 */
#include "measure/PagesDecalage.h"

#include "measure/CurseurMelange.h"
#include "measure/PhotoDialZoom.h"

#include "shell/DibMark.h"
#include "shell/PropertySheetSizable.h"

#include "platform/message_box.h"
#include "platform/timer.h"

#include "rasterlib/Dib.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

#include <initializer_list>
#include <optional>

namespace
{

QIcon Icone(int ressource)
{
    return QIcon(CDibMark::CheminRessource(ressource, true));
}

// Adds the icon and keeps the caption, unlike BoutonIcone. A missing control, or one that is not a
// push button, is skipped.
void IconeSur(QWidget& page, int id, int ressource)
{
    if (auto* bouton = qobject_cast<QPushButton*>(FindControl(page, id)))
        bouton->setIcon(Icone(ressource));
}

// An icon button shows its icon alone; its caption names it for the pointer's tip.
void BoutonIcone(QWidget& page, int id, int ressource)
{
    if (auto* bouton = qobject_cast<QPushButton*>(FindControl(page, id)))
    {
        // The caption is copied before it is cleared, so this must run once per button: a second
        // call would read an empty caption and wipe the tip and the accessible name.
        bouton->setToolTip(bouton->text());
        bouton->setAccessibleName(bouton->text());
        bouton->setText(QString());
        bouton->setIcon(Icone(ressource));
        bouton->setIconSize(QSize(24, 24));
    }
}

// Timer 1 is the arrows' on both pages (their message lines never hide themselves).
constexpr std::uintptr_t ID_TIMER_FLECHES = 1;

// An arrow click: added to the burst, the page's timer started with the burst.
void ClicFleche(const CPropertyPageMsg& page, CRafaleDecalage& rafale, int dx, int dy)
{
    // Only the click that opens a burst starts the timer; the following ones join it. Three quick
    // clicks on one arrow thus end in a single Decale, not three.
    if (rafale.Clic(dx, dy))
        SetTimer(page.Donne_Fenetre(), ID_TIMER_FLECHES, static_cast<UINT>(rafale.Donne_Delai()), nullptr);
}

// A tick of the arrows' timer: the burst once it is over (the timer stopped), else nothing.
std::optional<CPoint> TickFleches(const CPropertyPageMsg& page, CRafaleDecalage& rafale)
{
    const auto decalage = rafale.Tick();
    // The test is whether a shift came back, not whether it is zero, so a finished burst whose
    // clicks cancel out also stops the timer. With no shift the timer keeps running and Tick is
    // asked again.
    if (decalage)
        KillTimer(page.Donne_Fenetre(), ID_TIMER_FLECHES);
    return decalage;
}

// The message line across the top of a tool page.
QLabel* LigneMessage()
{
    // The label has no parent yet; callers hand it to Place at once.
    auto* message = new QLabel;
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return message;
}

} // namespace

// Lays out the part shared by the derived pages. The photo frame ends at x 426 (6 + 420) and the
// message line at 582 (6 + 576), which leaves derived constructors the column from 432 to 582 for
// their own controls.
CDibMesurePageVuePropre::CDibMesurePageVuePropre(unsigned templateId, CDibMesure* mesure, QWidget* parent)
    : CDibMesureDialog(templateId, mesure, parent)
{
    Place(LigneMessage(), ID_MESSAGE, 6, 2, 576, 40);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 44, 420, 292);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
}

// For results only: the user cannot type in the field, the page fills it through Texte.
QLineEdit* CDibMesurePageVuePropre::Boite(int id, int x, int y, int w, int h)
{
    auto* boite = Place(new QLineEdit, id, x, y, w, h);
    boite->setReadOnly(true);
    return boite;
}

// To be called once from a derived OnInitDialog, with the ids of the controls that must move when
// the sheet is resized; the photo frame is the one that grows.
void CDibMesurePageVuePropre::InitialiseVuePropre(const std::vector<int>& aDeplacer)
{
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    // Calls CPropertyPageMsg directly, so CDibMesureDialog::OnInitDialog does not run for these
    // pages. The icons, the resize lists and the viewer are therefore set up here, and a step
    // added to that method has to be repeated below if these pages need it.
    CPropertyPageMsg::OnInitDialog();
    m_vIdsARedimensionner.push_back(ID_CADRE_PHOTO);
    // Appended to what the list already holds, not put in its place.
    m_vIdsADeplacer.insert(m_vIdsADeplacer.end(), aDeplacer.begin(), aDeplacer.end());
    m_pZoom->setIcon(Icone(206));
    m_pDeplacement->setIcon(Icone(205));
    CreateViewer(OUTILS_PROPRES);
    // Resizing is turned on only when both lists are filled and the viewer exists.
    Affecte_TailleActive(true);
    RefreshView(true);
}

void CDibMesurePageVuePropre::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    // Needs both the viewer and the sheet. As the viewer is created during initialisation, this
    // does for these pages what m_bInitialise does for the others: earlier size messages leave the
    // message line alone. It is worked out before the base call, together with the delta.
    const bool actif = Donne_Vue() && Donne_Feuille();
    if (actif)
        Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (actif && (dx != 0 || dy != 0))
        ResizeDlgItem(ID_MESSAGE, dx, 0);
}

// Template 226: the photo frame on the left, the offset and the arrows on the
// right above an example of bands lined up.
CDibMesureOffsetLedCcdDialog::CDibMesureOffsetLedCcdDialog(CDibMesureOffsetLedCcd* mesure, QWidget* parent)
    : CDibMesurePageVuePropre(MODELE, mesure, parent), m_pOffset(mesure)
{
    setWindowTitle("Offset Led To CCD");
    // Lowered because the offset field and the arrows inside the box are its siblings and must
    // stay in front of it.
    Place(new QGroupBox("Led - Ccd Position"), 1681, 432, 38, 150, 96)->lower();
    Place(new QLabel("Offset"), 1662, 442, 60, 50, 22);
    Boite(ID_DECALAGE, 496, 60, 76, 22);
    auto* gauche = Place(new QPushButton("Left"), ID_GAUCHE, 442, 94, 62, 30);
    auto* droite = Place(new QPushButton("Right"), ID_DROITE, 510, 94, 62, 30);
    Place(new QGroupBox("Example"), 1671, 432, 140, 150, 124)->lower();
    auto* exemple = Place(new QLabel, ID_EXEMPLE, 437, 160, 140, 96);
    exemple->setPixmap(QPixmap(QStringLiteral(":/tq/bitmaps/227.png")));
    // Right counts as +1 and Left as -1; this page has no vertical arrows.
    connect(droite, &QPushButton::clicked, this, [this] { OnFleche(1); });
    connect(gauche, &QPushButton::clicked, this, [this] { OnFleche(-1); });
}

// The page can close in the middle of a burst. Stopping the timer drops the clicks still waiting,
// and they are not applied to the model.
CDibMesureOffsetLedCcdDialog::~CDibMesureOffsetLedCcdDialog()
{
    KillTimer(Donne_Fenetre(), TIMER_FLECHES);
}

bool CDibMesureOffsetLedCcdDialog::OnInitDialog()
{
    if (m_pOffset)
        m_pOffset->Affecte_InterfaceOutil(this);
    InitialiseVuePropre({1662, ID_DECALAGE, ID_GAUCHE, ID_DROITE, 1681, ID_EXEMPLE, 1671});
    BoutonIcone(*this, ID_DROITE, 204);
    BoutonIcone(*this, ID_GAUCHE, 203);
    // Compose comes last, when the viewer and the fields it may lead to are ready.
    if (m_pOffset)
        m_pOffset->Compose();
    return true;
}

// The model does not move yet; the shift is applied by OnTimer when the burst ends.
void CDibMesureOffsetLedCcdDialog::OnFleche(int dx)
{
    ClicFleche(*this, m_Rafale, dx, 0);
}

void CDibMesureOffsetLedCcdDialog::OnTimer(std::uintptr_t id)
{
    // Timers other than the arrows' go straight to CPropertyPageMsg, past CDibMesureDialog.
    if (id != TIMER_FLECHES)
    {
        CPropertyPageMsg::OnTimer(id);
        return;
    }
    // TickFleches runs before the model is tested, so the burst ends and its timer stops even
    // without a model.
    if (const auto decalage = TickFleches(*this, m_Rafale); decalage && m_pOffset)
        m_pOffset->Decale(decalage->x, decalage->y);
}

// Once the images have been shifted the page closes without a question. Otherwise, and also
// without a model, only a Yes lets it close.
bool CDibMesureOffsetLedCcdDialog::OnQueryCancel()
{
    if (m_pOffset && m_pOffset->EstDecale())
        return true;
    return platform::message_box("Led's images not moved. Confirm...", windowTitle().toStdString(),
                                 MB_ICONWARNING | MB_YESNO) == IDYES;
}

void CDibMesureOffsetLedCcdDialog::SetOffset(int decalage)
{
    Texte(ID_DECALAGE, std::to_string(decalage));
}

// Template 228: the photo frame on the left, the two cross buttons and the
// distance on the right.
CDibMesureOffsetPerfoDialog::CDibMesureOffsetPerfoDialog(CDibMesureOffsetPerfo* mesure, QWidget* parent)
    : CDibMesurePageVuePropre(MODELE, mesure, parent), m_pPerfo(mesure)
{
    setWindowTitle("Offset Perforation APS");
    Place(new QLabel("First :"), ID_LABEL1, 432, 44, 60, 22);
    auto* croix1 = Place(new QPushButton("FIRST CROSS"), ID_CROIX1, 432, 68, 150, 32);
    Place(new QLabel("Second :"), ID_LABEL2, 432, 110, 60, 22);
    auto* croix2 = Place(new QPushButton("SECOND CROSS"), ID_CROIX2, 432, 134, 150, 32);
    Place(new QGroupBox("Offset"), 1662, 432, 180, 150, 56)->lower();
    Boite(ID_DISTANCE, 442, 202, 130, 24);
    // The buttons differ only in the number they store; the cross itself is placed by the next
    // click in the view.
    connect(croix1, &QPushButton::clicked, this, [this] { ChoisitCroix(1); });
    connect(croix2, &QPushButton::clicked, this, [this] { ChoisitCroix(2); });
}

CDibMesureOffsetPerfoDialog::~CDibMesureOffsetPerfoDialog() = default;

// The model is attached before the page is set up, but its first Actualise waits until the end,
// because it may call back the setters that look up the controls.
bool CDibMesureOffsetPerfoDialog::OnInitDialog()
{
    if (m_pPerfo)
        m_pPerfo->Affecte_InterfaceOutil(this);
    InitialiseVuePropre({ID_LABEL1, ID_CROIX1, ID_LABEL2, ID_CROIX2, 1662, ID_DISTANCE});
    IconeSur(*this, ID_CROIX1, CDibMesureOffsetPerfo::ICONE_CROIX1);
    IconeSur(*this, ID_CROIX2, CDibMesureOffsetPerfo::ICONE_CROIX2);
    m_pLabel1 = qobject_cast<QLabel*>(FindControl(*this, ID_LABEL1));
    m_pLabel2 = qobject_cast<QLabel*>(FindControl(*this, ID_LABEL2));
    if (m_pPerfo)
        m_pPerfo->Actualise(0);
    return true;
}

// The choice stays until the other button is pressed, so further clicks in the view move the same
// cross. It is stored even when there is no view yet.
void CDibMesureOffsetPerfoDialog::ChoisitCroix(int croix)
{
    m_Croix = croix;
    if (Donne_Vue())
        Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
}

void CDibMesureOffsetPerfoDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    // The null tests come before the calls that rely on them; a click without a valid image is
    // dropped.
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pPerfo || !m_pPerfo->EstDibOK())
        return;
    const CPoint point = Donne_Vue()->Etat().Donne_PointChoisi();
    // With any value other than 1 or 2 the click places nothing.
    if (m_Croix == 1)
        m_pPerfo->Affecte_Croix1(point.x, point.y);
    else if (m_Croix == 2)
        m_pPerfo->Affecte_Croix2(point.x, point.y);
}

// Stricter than the Led page: the box has only an OK button, and the answer stays false until the
// model reports both crosses placed.
bool CDibMesureOffsetPerfoDialog::OnQueryCancel()
{
    if (m_pPerfo && m_pPerfo->SontCroixPlacees())
        return true;
    platform::message_box("Set the two crosses before exiting...", windowTitle().toStdString(),
                          MB_ICONWARNING | MB_OK);
    return false;
}

void CDibMesureOffsetPerfoDialog::SetOffset(int distance)
{
    Texte(ID_DISTANCE, std::to_string(distance));
}

// A cross button and its label are shown and hidden together, so no label is left on its own.
void CDibMesureOffsetPerfoDialog::ShowFirstCross(bool visible)
{
    FindControl(*this, ID_CROIX1)->setVisible(visible);
    FindControl(*this, ID_LABEL1)->setVisible(visible);
}

void CDibMesureOffsetPerfoDialog::ShowSecondCross(bool visible)
{
    FindControl(*this, ID_CROIX2)->setVisible(visible);
    FindControl(*this, ID_LABEL2)->setVisible(visible);
}

// Template 225: the base page's frame and buttons, with the shift arrows, the
// opacity and the distance on the right.
CDibMesurePrescanScanDialog::CDibMesurePrescanScanDialog(CDibMesurePrescanScan* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pPrescan(mesure)
{
    setWindowTitle("H Offset ( Prescan / Scan )");
    Place(LigneMessage(), ID_MESSAGE, 6, 2, 576, 40);
    // This page derives from CDibMesureDialog itself, so it repeats the layout of
    // CDibMesurePageVuePropre; a change of geometry there has to be made here too.
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 44, 420, 292);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
    Place(new QGroupBox("Shift"), 1538, 432, 38, 150, 116)->lower();
    // One row per arrow: its id, caption and place, then the step a click adds to the burst. Up is
    // dy +1 and Down dy -1, so a positive vertical shift means upwards for the model.
    struct Fleche
    {
        int id;
        const char* texte;
        int x;
        int y;
        int dx;
        int dy;
    };
    for (const Fleche& f :
         {Fleche{ID_HAUT, "Up", 487, 56, 0, 1}, Fleche{ID_GAUCHE, "Left", 442, 88, -1, 0},
          Fleche{ID_DROITE, "Right", 532, 88, 1, 0}, Fleche{ID_BAS, "Down", 487, 120, 0, -1}})
    {
        auto* bouton = Place(new QPushButton(f.texte), f.id, f.x, f.y, 40, 28);
        // f is captured by value because the rows are gone once the loop ends, while the click
        // handler lives as long as the button.
        connect(bouton, &QPushButton::clicked, this, [this, f] { OnFleche(f.dx, f.dy); });
    }
    auto* centre = Place(new QPushButton, ID_CENTRE, 487, 88, 40, 28);
    connect(centre, &QPushButton::clicked, this, &CDibMesurePrescanScanDialog::OnCentre);
    Place(new QGroupBox("Opacity"), 1539, 432, 160, 150, 80)->lower();
    Place(new QLabel("Prescan"), 1540, 440, 178, 60, 18);
    Place(new QLabel("Scan"), 1541, 540, 178, 36, 18);
    m_pCurseur = Place(new QSlider(Qt::Horizontal), ID_OPACITE, 440, 196, 134, 20);
    Place(new QLineEdit, ID_POURCENT, 486, 216, 44, 20)->setReadOnly(true);
    // Only the mouse letting the slider go blends: a key or the wheel moves the thumb alone.
    new RelacheSouris(*m_pCurseur, [this] { OnOpaciteDeplacee(); });
    Place(new QGroupBox("Distance"), 1537, 432, 246, 150, 88)->lower();
    Place(new QLabel("Width"), 1542, 442, 268, 50, 22);
    Place(new QLineEdit, ID_SHIFT_X, 500, 268, 72, 22)->setReadOnly(true);
    Place(new QLabel("Height"), 1543, 442, 298, 50, 22);
    Place(new QLineEdit, ID_SHIFT_Y, 500, 298, 72, 22)->setReadOnly(true);
}

// Stops a timer still running when the page closes in mid-burst; the waiting clicks are lost.
CDibMesurePrescanScanDialog::~CDibMesurePrescanScanDialog()
{
    KillTimer(Donne_Fenetre(), TIMER_FLECHES);
}

bool CDibMesurePrescanScanDialog::OnInitDialog()
{
    if (m_pPrescan)
        m_pPrescan->Affecte_InterfaceOutil(this);
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    // Attached a second time because the base initialisation has run in between.
    if (m_pPrescan)
        m_pPrescan->Affecte_InterfaceOutil(this);
    // Resizing is off while the list of controls to move is being filled, and back on once it is
    // complete.
    Affecte_TailleActive(false);
    for (const int id :
         std::initializer_list<int>{ID_POURCENT, ID_OPACITE, 1539, 1541, 1540, 1538, ID_CENTRE, ID_DROITE,
                                    ID_BAS, ID_GAUCHE, ID_HAUT, 1537, 1542, 1543, ID_SHIFT_X, ID_SHIFT_Y})
        m_vIdsADeplacer.push_back(id);
    Affecte_TailleActive(true);
    // The range is set before the value, since a slider clamps its value to the current range. The
    // nine positions 0 to 8 are opacity steps; without a model the thumb starts on the middle one,
    // 4.
    AffecteIntervalle(*m_pCurseur, 0, 8);
    m_pCurseur->setValue(m_pPrescan ? m_pPrescan->Donne_Opacite() : 4);
    // Setting the value in code involves no mouse release, so the percentage has to be written
    // explicitly.
    AffichePourcent();
    BoutonIcone(*this, ID_HAUT, 201);
    BoutonIcone(*this, ID_DROITE, 204);
    BoutonIcone(*this, ID_BAS, 202);
    BoutonIcone(*this, ID_GAUCHE, 203);
    BoutonIcone(*this, ID_CENTRE, 220);
    if (m_pPrescan)
        m_pPrescan->Actualise();
    m_bInitialise = true;
    return true;
}

// Unlike the horizontal offset page, this one ignores a change of height alone, as the message
// line only follows the width.
void CDibMesurePrescanScanDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    if (Donne_Feuille())
        Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (m_bInitialise && dx != 0)
        ResizeDlgItem(ID_MESSAGE, dx, 0);
}

// The slider holds a step of e_Pourcent_Merge, not a percentage, and DonnePourcent translates it.
// The slider's range must therefore stay within that enumeration.
void CDibMesurePrescanScanDialog::AffichePourcent()
{
    const int pourcent =
        CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(m_pCurseur->sliderPosition()));
    Texte(ID_POURCENT, std::to_string(pourcent) + "%");
}

// The percentage follows the thumb in any case; the model is asked to blend only when it has a
// valid image.
void CDibMesurePrescanScanDialog::OnOpaciteDeplacee()
{
    AffichePourcent();
    if (m_pPrescan && m_pPrescan->EstDibOK())
        m_pPrescan->Affecte_Opacite(m_pCurseur->sliderPosition());
}

void CDibMesurePrescanScanDialog::OnFleche(int dx, int dy)
{
    ClicFleche(*this, m_Rafale, dx, dy);
}

void CDibMesurePrescanScanDialog::OnCentre()
{
    // Arrow clicks still waiting are dropped before recentring; otherwise the next tick would
    // shift the image away from the centre just set.
    KillTimer(Donne_Fenetre(), TIMER_FLECHES);
    // The burst goes with the timer, model or none: it is armed exactly while the
    // timer runs, as both offset pages keep it. Without a model the arrows move
    // nothing, so the operator sees the same either way.
    m_Rafale.Annule();
    if (m_pPrescan)
        m_pPrescan->Recentre();
}

void CDibMesurePrescanScanDialog::OnTimer(std::uintptr_t id)
{
    if (id != TIMER_FLECHES)
    {
        CPropertyPageMsg::OnTimer(id);
        return;
    }
    // The burst is closed first and the model tested after, so the timer also stops on a page
    // without a model.
    if (const auto decalage = TickFleches(*this, m_Rafale); decalage && m_pPrescan)
        m_pPrescan->Decale(decalage->x, decalage->y);
}

void CDibMesurePrescanScanDialog::SetShiftX(int x)
{
    Texte(ID_SHIFT_X, std::to_string(x));
}

void CDibMesurePrescanScanDialog::SetShiftY(int y)
{
    Texte(ID_SHIFT_Y, std::to_string(y));
}
