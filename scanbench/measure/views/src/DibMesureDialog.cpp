/*
 * Puts a zoomable picture view over the photo frame of a measurement page and keeps view, model
 * and buttons in step. CreateViewer builds the view, RefreshView feeds it the model's picture, and
 * SetModel replaces both model and view. The view's notices arrive in OnAvisVue and go on to the
 * virtual AvisVue. The tool dialog adds loading, rotating and measuring: it holds its own model
 * and hands it to the base through SetModel once the picture is valid.
 */
#include "measure/DibMesureDialog.h"

#include "measure/DibMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/PropertySheetSizable.h"

#include "acquisition/tq4400util.h"
#include "platform/paths.h"
#include "rasterlib/Dib.h"
#include "toolbase/Cadrage.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

namespace
{

// The frame only gives the viewer its place.
class CCadrePhoto : public QWidget
{
  public:
    using QWidget::QWidget;
};

QIcon Icone(int ressource)
{
    return QIcon(CDibMark::CheminRessource(ressource, true));
}

// The wait cursor while a picture is converted for the view.
class CurseurAttente
{
  public:
    // Qt stacks override cursors, so the one RefreshView sets can sit inside the one from
    // OnChargeImage. Each set needs exactly one restore, which is why copying is forbidden.
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    CurseurAttente(const CurseurAttente&) = delete;
    CurseurAttente& operator=(const CurseurAttente&) = delete;
};

} // namespace

// Template 223: the photo frame with the zoom and pan buttons centred under it.
CDibMesureDialog::CDibMesureDialog(unsigned templateId, CDibMesure* mesure, QWidget* parent)
    : CPropertyPageSizable(templateId), m_pMesure(mesure)
{
    if (parent)
        setParent(parent);
    resize(588, 378);
    m_pCadre = Place(new CCadrePhoto, ID_CADRE_PHOTO, 6, 6, 576, 330);
    m_pZoom = Place(new QPushButton("Zoom"), ID_ZOOM, 222, 342, 70, 28);
    m_pDeplacement = Place(new QPushButton("Depl."), ID_DEPLACEMENT, 296, 342, 70, 28);
    connect(m_pZoom, &QPushButton::clicked, this,
            [this]
            {
                // The pointer is read at click time, so the button follows the view that SetModel
                // puts in place of the old one.
                if (m_pVue)
                    m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_ZOOM);
            });
    connect(m_pDeplacement, &QPushButton::clicked, this,
            [this]
            {
                if (m_pVue)
                    m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_DEPLACEMENT);
            });
}

CDibMesureDialog::~CDibMesureDialog()
{
    delete m_pVue;
}

bool CDibMesureDialog::OnInitDialog()
{
    // The model must know its interface before the view exists, since mouse moves there report
    // through it.
    if (m_pMesure)
        m_pMesure->Affecte_Interface(this);
    CPropertyPageSizable::OnInitDialog();
    m_vIdsARedimensionner.push_back(ID_CADRE_PHOTO);
    m_pZoom->setIcon(Icone(206));
    m_pDeplacement->setIcon(Icone(205));
    CreateViewer();
    // Until this is set OnSheetSize returns at once, so no resize reaches a page whose view is not
    // built yet.
    m_bTailleActive = true;
    RefreshView(true);
    // CreateViewer starts the view with the zoom tool, so the point tool has to be chosen
    // afterwards.
    if (m_pVue)
        m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
    return true;
}

// Needs an existing view. The view does not follow the frame by itself, so this must run again
// after each change of the frame's geometry.
void CDibMesureDialog::PlaceVue()
{
    m_pVue->setGeometry(m_pCadre->geometry());
    m_pVue->show();
}

// Overwrites m_pVue without freeing it, so a caller replacing a view must delete the old one
// first, as SetModel does.
void CDibMesureDialog::CreateViewer(unsigned outilsPermis)
{
    m_pVue = new CSmartDibZoomDial(m_pMesure, CSmartDibZoomDial::MODELE, ZoomViewState::OUTIL_ZOOM,
                                   outilsPermis, this);
    connect(m_pVue, &CPhotoDialZoom::Avis, this, &CDibMesureDialog::OnAvisVue);
    PlaceVue();
    m_pVue->Affecte_ChangementParTouches(true);
    m_pVue->SetZoomMin(ZOOM_MIN);
    m_pVue->update();
    m_vVuesZoom.push_back(m_pVue);
    RefreshView(true);
}

void CDibMesureDialog::RefreshView(bool reinitialise)
{
    CurseurAttente attente;
    const bool valide = m_pVue && m_pMesure && m_pMesure->Donne_pDib() && m_pMesure->Donne_pDib()->IsOK();
    if (valide)
    {
        // Zoom and position survive only if a picture is already on show and no fresh start is
        // asked for; otherwise the view starts again at zoom 1.
        const bool garderVue = m_pVue->EstImage() && !reinitialise;
        m_pVue->SetImage(m_pMesure->Donne_pDib(), garderVue, reinitialise);
        if (reinitialise)
            m_pVue->SetZoom(1.0);
        m_pVue->update();
    }
    else if (m_pVue)
    {
        // Without a valid picture the old one is taken out of the view, and both buttons below are
        // greyed.
        m_pVue->SetImage(nullptr, false, true);
        m_pVue->update();
    }
    m_pZoom->setEnabled(valide);
    m_pDeplacement->setEnabled(valide);
}

// A null or invalid model is refused and the current view stays as it is. The model is not owned:
// it must live until another replaces it or the page closes.
void CDibMesureDialog::SetModel(CDibMesure* mesure)
{
    if (!mesure || !mesure->EstDibOK())
        return;
    m_pMesure = mesure;
    m_pMesure->Affecte_Interface(this);
    // The list holds pointers to views, so it is emptied before the view is deleted and
    // CreateViewer then adds the new one.
    m_vVuesZoom.clear();
    delete m_pVue;
    m_pVue = nullptr;
    CreateViewer();
}

void CDibMesureDialog::OnSheetSize(unsigned, int largeur, int hauteur)
{
    if (!m_bTailleActive || !Donne_Feuille())
        return;
    int dx = 0;
    int dy = 0;
    Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    if (dx == 0 && dy == 0)
        return;
    ResizeControls(dx, dy);
    MoveControls(dx, 0);
    // Half the width change, an odd pixel held back for the next change.
    m_nLargeurEnAttente += dx;
    if (m_nLargeurEnAttente / 2 != 0)
    {
        // A change of 3 moves the buttons by 1 and keeps 1; another 3 makes 4 and moves them by 2,
        // so 6 pixels of width give 3 in all. The remainder keeps its sign, so shrinking works the
        // same way.
        const int reste = m_nLargeurEnAttente % 2;
        MoveButtons((m_nLargeurEnAttente - reste) / 2, 0);
        m_nLargeurEnAttente = reste;
    }
    MoveButtons(0, dy);
    if (m_pVue)
    {
        m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_DEPLACEMENT);
        // Comes after the controls were resized, because the view copies the frame's new geometry.
        PlaceVue();
    }
    // A size change starts the view afresh, so the operator's zoom goes back to 1.
    RefreshView(true);
}

// Virtual so that a page can place the buttons itself; the pages in PagesReglage.h override it
// with an empty body.
void CDibMesureDialog::MoveButtons(int dx, int dy)
{
    MoveControl(m_pZoom, dx, dy);
    MoveControl(m_pDeplacement, dx, dy);
}

bool CDibMesureDialog::SelectPointTool()
{
    return m_pVue && m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
}

bool CDibMesureDialog::SelectMarkToolA()
{
    return m_pVue && m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_MARQUE_A);
}

bool CDibMesureDialog::SelectMarkToolB()
{
    return m_pVue && m_pVue->SelectToolByKeys(ZoomViewState::OUTIL_MARQUE_B);
}

void CDibMesureDialog::Refresh()
{
    RefreshView(false);
}

// A page without a message line shows no instructions.
void CDibMesureDialog::SetInstructions(const std::string& texte)
{
    if (Donne_ControleMessage())
        AfficheMessage(texte);
}

// An unknown id, or a control that is neither a label nor an edit field, is silently ignored, so a
// page may leave out fields it does not show.
void CDibMesureDialog::Texte(int id, const std::string& texte)
{
    QWidget* controle = FindControl(*this, id);
    if (auto* label = qobject_cast<QLabel*>(controle))
        label->setText(QString::fromStdString(texte));
    else if (auto* edit = qobject_cast<QLineEdit*>(controle))
        edit->setText(QString::fromStdString(texte));
}

void CDibMesureDialog::OnAvisVue(unsigned message, quintptr wParam, qintptr lParam)
{
    AvisVue(message, wParam, lParam);
}

// The base page ignores the notices; pages that react to clicks override this.
void CDibMesureDialog::AvisVue(unsigned, quintptr, qintptr) {}

CDibMesureDibToolDialog::CDibMesureDibToolDialog(CDibMesure* mesure, bool chargementPermis, QWidget* parent)
    : CDibMesureDibToolDialog(MODELE, mesure, chargementPermis, parent)
{
}

// The base receives a null model, so its OnInitDialog builds an empty view with the buttons
// greyed. The real model waits in m_pMesurePage until SetModel passes it on.
CDibMesureDibToolDialog::CDibMesureDibToolDialog(unsigned templateId, CDibMesure* mesure,
                                                 bool chargementPermis, QWidget* parent)
    : CDibMesureDialog(templateId, nullptr, parent), m_bChargementPermis(chargementPermis),
      m_pMesurePage(mesure)
{
    setWindowTitle("Multi Fonction Dialog");
    Construit();
}

CDibMesureDibToolDialog::~CDibMesureDibToolDialog() = default;

// Template 234: the message line across the top, the photo frame on the left,
// the pixel information and the image's actions on the right.
void CDibMesureDibToolDialog::Construit()
{
    auto* message = Place(new QLabel, ID_MESSAGE, 148, 4, 434, 24);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The base constructor already placed these three for its own layout. Moving them here, before
    // OnInitDialog, lets the view take the frame's final place.
    FindControl(*this, ID_ZOOM)->setGeometry(6, 4, 66, 24);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(76, 4, 66, 24);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 32, 420, 340);
    auto* pixel = Place(new QGroupBox("Pixel's Informations"), ID_GROUPE_PIXEL, 432, 32, 150, 172);
    // Lowered so that the box lies beneath the value labels placed over its area.
    pixel->lower();
    struct Ligne
    {
        int label;
        const char* texte;
        int valeur;
    };
    const Ligne lignes[] = {{1813, "R", ID_R}, {1814, "V", ID_G},   {1815, "B", ID_B},  {1800, "X", ID_X},
                            {1801, "Y", ID_Y}, {1802, "dx", ID_DX}, {1803, "dy", ID_DY}};
    // Seven rows, 21 pixels apart, start at 52, 73 and so on to 178; the last ends at 196, inside
    // the box that reaches down to 204.
    int y = 52;
    for (const Ligne& ligne : lignes)
    {
        Place(new QLabel(ligne.texte), ligne.label, 442, y, 24, 18);
        Place(new QLabel, ligne.valeur, 470, y, 100, 18);
        y += 21;
    }
    auto* actions = Place(new QGroupBox("Image's actions"), ID_GROUPE_ACTIONS, 432, 210, 150, 56);
    actions->lower();
    auto* rotation = Place(new QPushButton("Rotate"), ID_ROTATION, 442, 230, 130, 26);
    auto* mesure = Place(new QPushButton("1"), ID_MESURE, 432, 274, 150, 28);
    auto* charger = Place(new QPushButton("Load Image"), ID_CHARGER, 432, 340, 150, 28);
    // Both stay disabled until OnInitDialog or ShowImage has a valid picture to work on.
    rotation->setEnabled(false);
    mesure->setEnabled(false);
    connect(mesure, &QPushButton::clicked, this, &CDibMesureDibToolDialog::OnMesure);
    connect(rotation, &QPushButton::clicked, this, &CDibMesureDibToolDialog::OnRotation);
    connect(charger, &QPushButton::clicked, this, &CDibMesureDibToolDialog::OnChargeImage);
}

bool CDibMesureDibToolDialog::OnInitDialog()
{
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    if (!m_bChargementPermis)
        FindControl(*this, ID_CHARGER)->hide();
    else if (m_pMesurePage)
        m_pMesurePage->ResetMarks();
    // Holds back this class's part of OnSheetSize until the controls and the view are ready; the
    // base has its own flag.
    m_bInitialise = false;
    // ID_CHARGER is not in this list because OnSheetSize moves it itself, down as well as
    // sideways.
    for (const int id :
         std::initializer_list<int>{ID_MESURE, ID_GROUPE_ACTIONS, ID_ROTATION, ID_GROUPE_PIXEL, 1606, 1608,
                                    1607, 1809, 1810, 1813, 1814, 1815, 1800, 1801, 1811, 1802, 1812, 1803})
        m_vIdsADeplacer.push_back(id);
    qobject_cast<QPushButton*>(FindControl(*this, ID_MESURE))->setIcon(Icone(224));
    qobject_cast<QPushButton*>(FindControl(*this, ID_ROTATION))->setIcon(Icone(255));
    if (m_pMesurePage && m_pMesurePage->EstDibOK())
    {
        SetModel(m_pMesurePage);
        FindControl(*this, ID_MESURE)->setEnabled(true);
        FindControl(*this, ID_ROTATION)->setEnabled(true);
    }
    RefreshView(true);
    m_bInitialise = true;
    return true;
}

void CDibMesureDibToolDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (!m_bInitialise || !Donne_Feuille())
        return;
    int dx = 0;
    int dy = 0;
    Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    // The message line only grows in width, while the load button below keeps its distance to the
    // bottom right corner.
    if (dx != 0 || dy != 0)
        ResizeDlgItem(ID_MESSAGE, dx, 0);
    MoveDlgItem(ID_CHARGER, dx, dy);
}

void CDibMesureDibToolDialog::ShowImage()
{
    if (!m_pMesurePage || !m_pMesurePage->EstDibOK())
        return;
    // SetModel builds a new view, so anything set on the old one, such as its tool or zoom, is
    // lost here.
    SetModel(m_pMesurePage);
    FindControl(*this, ID_MESURE)->setEnabled(true);
    m_pMesurePage->ResetMarks();
    FindControl(*this, ID_ROTATION)->setEnabled(true);
    if (Donne_Feuille())
        Donne_Feuille()->setWindowTitle(
            QString("Viewing image : %1").arg(QString::fromStdString(m_NomFichier)));
    const CDib* image = m_pMesurePage->Donne_pDib();
    // The second line reads, for example, "3000x2000 - NbBits : 24" under the path.
    SetInstructions(m_Chemin + "\n" + std::to_string(image->Width()) + "x" + std::to_string(image->Height()) +
                    " - NbBits : " + std::to_string(image->BitCount()));
    FindControl(*this, ID_MESURE)->setFocus();
}

void CDibMesureDibToolDialog::OnMesure()
{
    if (!m_pMesurePage)
        return;
    // Has to run before ResetMarks, while the pair still counts as complete.
    if (m_pMesurePage->Donne_Paire().EstComplet() && Donne_Vue())
        Donne_Vue()->DrawSelection(false);
    m_pMesurePage->ResetMarks();
    if (Donne_Vue())
    {
        Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_POINT);
        Donne_Vue()->SelectToolByKeys(ZoomViewState::OUTIL_MARQUE_A);
        Donne_Vue()->update();
    }
}

void CDibMesureDibToolDialog::OnRotation()
{
    if (!m_pMesurePage || !m_pMesurePage->EstDibOK() || !m_pMesurePage->Donne_pDib())
        return;
    // The picture is turned in place, which swaps its width and height. ShowImage then rebuilds
    // the view, resets the marks and rewrites the size text.
    m_pMesurePage->Donne_pDib()->Rotation_Multiple_90(e_Angle90);
    ShowImage();
}

void CDibMesureDibToolDialog::OnChargeImage()
{
    // The pictures to look at are the scans, saved under the data root: the dialog starts there, not in the
    // folder the program was started from.
    const QString chemin =
        QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(platform::data_root().string()),
                                     "JPEG Files (*.jpg);;BMP Files (*.bmp)", nullptr, QFileDialog::ReadOnly);
    // An empty name means the operator cancelled, and the page stays unchanged.
    if (chemin.isEmpty())
        return;
    CurseurAttente attente;
    ChargeFichier(chemin.toStdString());
}

// The old model goes only once the new picture is valid, after the view has left it.
bool CDibMesureDibToolDialog::ChargeFichier(const std::string& chemin)
{
    if (chemin.empty())
        return false;
    std::unique_ptr<CDib> image(ChargeImage(chemin, 0, 0));
    // Up to here nothing on the page has changed, so a failed load leaves the former picture, path
    // and model in place.
    if (!image || !image->IsOK())
        return false;
    m_Chemin = chemin;
    m_NomFichier = std::filesystem::path(chemin).filename().string();
    // The local pointer keeps the old model alive until the function returns. The view still
    // refers to it until ShowImage, through SetModel, deletes that view.
    std::unique_ptr<CDibMesure> ancienne = std::move(m_MesurePossedee);
    // The new model takes over the picture released here and frees it later.
    m_MesurePossedee = std::make_unique<CDibMesure>(image.release(), true, this);
    m_pMesurePage = m_MesurePossedee.get();
    ShowImage();
    return true;
}

void CDibMesureDibToolDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pMesurePage || !m_pMesurePage->EstDibOK() ||
        !m_pMesurePage->EstPaireActive())
        return;
    // As in OnMesure, the complete pair is handled before its state moves on.
    if (m_pMesurePage->Donne_Paire().EstComplet())
        Donne_Vue()->DrawSelection(false);
    m_pMesurePage->EtatSuivantPaire();
    Donne_Vue()->update();
}
