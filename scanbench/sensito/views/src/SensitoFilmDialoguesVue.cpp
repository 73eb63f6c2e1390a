/*
 * Builds the strip measurement window and passes the operator's choices on to the machine. The
 * main dialog holds the step's title, instruction, identity pictures and buttons, plus a zone
 * where the correction, additional data and verdict panels are created on demand. OK, Cancel and
 * Escape call the machine and do not close the window themselves; Affiche sets the window to the
 * step it receives. What the operator types lives in the panel's widgets, so it has to be read
 * before the panel is closed. Control ids serve to find widgets again within one panel, and some
 * numbers recur in another.
 */
#include "sensito/SensitoFilmDialoguesVue.h"

#include "sensito/SensitoFilmMachine.h"

#include "graph/DibImage.h"
#include "rasterlib/Dib.h"
#include "shell/ControlId.h"
#include "shell/FilterEdit.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <filesystem>

using namespace SensitoFilm;

namespace
{

// Shows a bitmap in a picture control, stretched to it; blank without one.
void Montre(QLabel* image, const CDib* dib)
{
    // A null picture and one that did not load are treated alike, which also wipes what the label
    // showed before.
    if (!dib || !dib->IsOK())
    {
        image->clear();
        return;
    }
    // The label scales the picture only where setScaledContents is on, as the main dialog does for
    // the identity pictures.
    image->setPixmap(QPixmap::fromImage(DibToQImage(*dib)));
}

CFilterEdit* NouvelEdit(QWidget* parent, int id, int mode, int nombre, int decimales, int longueur)
{
    auto* edit = new CFilterEdit(parent);
    SetControlId(*edit, id);
    edit->SetMode(mode, SFilterEditReglages::CasseAucune);
    edit->SetNumberFormat(nombre, 1, decimales);
    edit->SetMaxLength(longueur);
    return edit;
}

} // namespace

CSensitoFilmRefCorrectionDlg::CSensitoFilmRefCorrectionDlg(QWidget* parent) : QWidget(parent)
{
    // An id of 0 means no edit: D-Max and Yellow take a correction in their last channel alone.
    // These numbers are unique within this panel but not across panels; 1892 is also the
    // processing date in the additional data.
    static const int ids[NB_PATCHS][NB_CANAUX] = {
        {1883, 1884, 1885}, {1886, 1887, 1888}, {1892, 1893, 1894}, {0, 0, 1897}, {0, 0, 1903}};
    static const char* const lignes[NB_PATCHS] = {"D-Min", "LD", "HD", "D-Max", "Yellow"};
    auto* grille = new QGridLayout(this);
    for (int c = 0; c < NB_CANAUX; ++c)
        grille->addWidget(new QLabel(NomCanal(c), this), 0, c + 1, Qt::AlignCenter);
    for (int p = 0; p < NB_PATCHS; ++p)
    {
        grille->addWidget(new QLabel(lignes[p], this), p + 1, 0);
        for (int c = 0; c < NB_CANAUX; ++c)
        {
            if (!ids[p][c])
                continue;
            // Five characters hold a sign, one digit, the point and two decimals, as in -0.05.
            m_Edits[p][c] = NouvelEdit(this, ids[p][c], SFilterEditReglages::ModeChiffresSignes,
                                       SFilterEditReglages::NombreDecimal, 2, 5);
            grille->addWidget(m_Edits[p][c], p + 1, c + 1);
        }
    }
}

CFilterEdit* CSensitoFilmRefCorrectionDlg::Donne_Edit(int patch, int canal) const
{
    // Null comes back both for an index out of range and for one of the four cells without an
    // edit, so callers have to test the result.
    if (patch < 0 || patch >= NB_PATCHS || canal < 0 || canal >= NB_CANAUX)
        return nullptr;
    return m_Edits[patch][canal];
}

Densites CSensitoFilmRefCorrectionDlg::Donne_Corrections() const
{
    // Starts at zero, which is what the cells without an edit return.
    Densites corrections{};
    for (int p = 0; p < NB_PATCHS; ++p)
        for (int c = 0; c < NB_CANAUX; ++c)
            if (m_Edits[p][c])
                m_Edits[p][c]->GetValue(corrections[p][c]);
    return corrections;
}

CSensitoFilmAdditionnalDataDlg::CSensitoFilmAdditionnalDataDlg(QWidget* parent)
    : QWidget(parent), m_pDateTraitement(new QDateTimeEdit(this)),
      m_pHeureTraitement(new QDateTimeEdit(this)), m_pDateMesure(new QDateTimeEdit(this)),
      m_pHeureMesure(new QDateTimeEdit(this)),
      m_pSurface(
          NouvelEdit(this, 1896, SFilterEditReglages::ModeChiffres, SFilterEditReglages::NombreEntier, 0, 4))
{
    auto* groupe = new QGroupBox("New Chemical ?", this);
    auto* radios = new QHBoxLayout(groupe);
    // The order sets the meaning: Donne_NouvelleChimie returns the position in this list, and
    // Donne_Donnees uses it as an index into its own texts. The ids do not follow that order.
    const std::pair<int, const char*> boutons[] = {{1890, "I don't know"}, {1888, "Yes"}, {1889, "No"}};
    for (std::size_t i = 0; i < m_Radios.size(); ++i)
    {
        m_Radios[i] = new QRadioButton(boutons[i].second, groupe);
        SetControlId(*m_Radios[i], boutons[i].first);
        radios->addWidget(m_Radios[i]);
    }
    m_Radios[0]->setChecked(true);

    // Read once, so the date and the time of the measure come from the same instant even around
    // midnight.
    const QDateTime maintenant = QDateTime::currentDateTime();
    for (QDateTimeEdit* date : {m_pDateTraitement, m_pDateMesure})
    {
        date->setDisplayFormat("yyyy/MM/dd");
        date->setCalendarPopup(true);
    }
    for (QDateTimeEdit* heure : {m_pHeureTraitement, m_pHeureMesure})
        heure->setDisplayFormat("HH:mm:ss");
    SetControlId(*m_pDateTraitement, 1892);
    SetControlId(*m_pHeureTraitement, 1893);
    SetControlId(*m_pDateMesure, 1891);
    SetControlId(*m_pHeureMesure, 1895);
    // The "not given" processing date.
    const QDateTime inconnu(QDate(1971, 1, 1), QTime(0, 0, 0));
    // Donne_Donnees recognises this date and reports "Unknown", so the two places must keep the
    // same day.
    m_pDateTraitement->setDateTime(inconnu);
    m_pHeureTraitement->setDateTime(inconnu);
    m_pDateMesure->setDateTime(maintenant);
    m_pHeureMesure->setDateTime(maintenant);
    // The measure's moment is the panel's opening time and cannot be edited, unlike the processing
    // date.
    m_pDateMesure->setEnabled(false);
    m_pHeureMesure->setEnabled(false);
    m_pSurface->SetText("0000");

    auto* grille = new QGridLayout(this);
    grille->addWidget(groupe, 0, 0, 1, 3);
    grille->addWidget(new QLabel("Date of the film processing", this), 1, 0);
    grille->addWidget(m_pDateTraitement, 1, 1);
    grille->addWidget(m_pHeureTraitement, 1, 2);
    grille->addWidget(new QLabel("Date of the sensito measure", this), 2, 0);
    grille->addWidget(m_pDateMesure, 2, 1);
    grille->addWidget(m_pHeureMesure, 2, 2);
    grille->addWidget(new QLabel("Treated film surface (24 exp. equivalent)", this), 3, 0);
    grille->addWidget(m_pSurface, 3, 1);
}

QRadioButton* CSensitoFilmAdditionnalDataDlg::Donne_Radio(int id) const
{
    for (QRadioButton* radio : m_Radios)
        if (ControlId(*radio) == id)
            return radio;
    return nullptr;
}

QDateTimeEdit* CSensitoFilmAdditionnalDataDlg::Donne_Picker(int id) const
{
    for (QDateTimeEdit* picker : {m_pDateTraitement, m_pHeureTraitement, m_pDateMesure, m_pHeureMesure})
        if (ControlId(*picker) == id)
            return picker;
    return nullptr;
}

int CSensitoFilmAdditionnalDataDlg::Donne_NouvelleChimie() const
{
    if (m_Radios[0]->isChecked())
        return 0;
    // The radios share a parent and so exclude one another, and one is checked from the start;
    // when neither of the first two is checked, it is "No".
    return m_Radios[1]->isChecked() ? 1 : 2;
}

SensitoFilmDonneesControle CSensitoFilmAdditionnalDataDlg::Donne_Donnees() const
{
    static const char* const chimies[] = {"Unknown", "Yes", "No"};
    SensitoFilmDonneesControle donnees;
    donnees.nouvelleChimie = chimies[Donne_NouvelleChimie()];
    // Both editors hold a full date and time, but the operator sees one half of each. The date is
    // taken from the first and the time from the second, and their hidden halves are ignored.
    const auto moment = [](const QDateTimeEdit* date, const QDateTimeEdit* heure)
    {
        return date->date().toString("yyyy/MM/dd").toStdString() + " " +
               heure->time().toString("HH:mm:ss").toStdString();
    };
    donnees.dateMesure = moment(m_pDateMesure, m_pHeureMesure);
    donnees.dateTraitement = moment(m_pDateTraitement, m_pHeureTraitement);
    // Compares the ten characters of the date and leaves the time out: "1971/01/01 08:30:00" also
    // becomes "Unknown".
    if (donnees.dateTraitement.compare(0, 10, "1971/01/01") == 0)
        donnees.dateTraitement = "Unknown";
    m_pSurface->GetValue(donnees.surfaceTraitee);
    return donnees;
}

CSensitoFilmDiagnosticDlg::CSensitoFilmDiagnosticDlg(QWidget* parent) : QWidget(parent)
{
    auto* colonne = new QVBoxLayout(this);
    auto* ligne = new QHBoxLayout;
    // The position here is also the index into m_Images and m_Valeurs, which AffecteFeu and
    // Donne_Feu find through the id.
    const std::pair<int, const char*> groupes[] = {
        {IDC_REVELATEUR, "Developer"}, {IDC_BLANCHIMENT, "Bleach"}, {IDC_FIX, "Fix"}};
    for (std::size_t i = 0; i < m_Images.size(); ++i)
    {
        auto* groupe = new QGroupBox(groupes[i].second, this);
        auto* dedans = new QVBoxLayout(groupe);
        m_Images[i] = new QLabel(groupe);
        m_Images[i]->setFixedSize(64, 64);
        SetControlId(*m_Images[i], groupes[i].first);
        dedans->addWidget(m_Images[i], 0, Qt::AlignCenter);
        ligne->addWidget(groupe);
    }
    colonne->addLayout(ligne);
    auto* avertissement =
        new QLabel("WARNING: Stabilizer bath quality is not checked by this procedure. Please refer "
                   "to the usual product usage guidelines",
                   this);
    avertissement->setAlignment(Qt::AlignCenter);
    avertissement->setWordWrap(true);
    SetControlId(*avertissement, 1887);
    colonne->addWidget(avertissement);
}

// Defined here, where CDib is a complete type; the header merely declares it, and the unique_ptr
// members need the full type to delete their pictures.
CSensitoFilmDiagnosticDlg::~CSensitoFilmDiagnosticDlg() = default;

void CSensitoFilmDiagnosticDlg::ChargeFeux(const std::string& dossier)
{
    static const char* const noms[] = {"Green_light.bmp", "Orange_light.bmp", "Red_light.bmp"};
    for (std::size_t i = 0; i < m_Feux.size(); ++i)
    {
        // The index is the light's value, 0 green, 1 orange, 2 red, so the names have to stay in
        // that order. The result of ReadBMP is not looked at, because Montre tests the picture
        // itself.
        m_Feux[i] = std::make_unique<CDib>();
        m_Feux[i]->ReadBMP((std::filesystem::path(dossier) / noms[i]).string().c_str());
    }
    Rafraichit();
}

void CSensitoFilmDiagnosticDlg::AffecteFeu(int idImage, int valeur)
{
    // An id that matches no light changes nothing. The value is stored as given, even outside 0 to
    // 2.
    for (std::size_t i = 0; i < m_Images.size(); ++i)
        if (ControlId(*m_Images[i]) == idImage)
            m_Valeurs[i] = valeur;
    Rafraichit();
}

void CSensitoFilmDiagnosticDlg::Rafraichit()
{
    for (std::size_t i = 0; i < m_Images.size(); ++i)
    {
        // Clamped for display and not in storage: a value of 7 shows red, while Donne_Feu still
        // returns 7. Until a value is set, a light counts as red.
        const int valeur = m_Valeurs[i] == 0 || m_Valeurs[i] == 1 ? m_Valeurs[i] : 2;
        Montre(m_Images[i], m_Feux[static_cast<std::size_t>(valeur)].get());
    }
}

int CSensitoFilmDiagnosticDlg::Donne_Feu(int idImage) const
{
    for (std::size_t i = 0; i < m_Images.size(); ++i)
        if (ControlId(*m_Images[i]) == idImage)
            return m_Valeurs[i];
    return -1;
}

CSensitoFilmDlg::CSensitoFilmDlg(CSensitoFilmMachine* machine, const std::string& dossierFeux,
                                 QWidget* parent)
    : QDialog(parent), m_pMachine(machine), m_strDossierFeux(dossierFeux), m_pTitre(new QLineEdit(this)),
      m_pInstruction(new QLineEdit(this)), m_pGroupeReference(new QGroupBox("Reference strip", this)),
      m_pGroupeControle(new QGroupBox("Control strip", this)),
      m_pImageReference(new QLabel(m_pGroupeReference)), m_pImageControle(new QLabel(m_pGroupeControle)),
      m_pOK(new QPushButton("OK", this)), m_pAnnuler(new QPushButton("Cancel", this)),
      m_pZoneEnfants(new QWidget(this))
{
    setWindowTitle("Sensito");
    // Modeless, so the program's event loop keeps running while the machine waits for the film.
    setModal(false);
    setMinimumWidth(620);
    m_pTitre->setReadOnly(true);
    m_pInstruction->setReadOnly(true);
    m_pTitre->setText("UNKNOWN");
    m_pInstruction->setText("UNKNOWN");
    SetControlId(*m_pTitre, IDC_TITRE);
    SetControlId(*m_pInstruction, IDC_INSTRUCTION);
    SetControlId(*m_pGroupeReference, IDC_GROUPE_REFERENCE);
    SetControlId(*m_pGroupeControle, IDC_GROUPE_CONTROLE);
    SetControlId(*m_pImageReference, IDC_IMAGE_REFERENCE);
    SetControlId(*m_pImageControle, IDC_IMAGE_CONTROLE);
    // 1 and 2 are the standard Windows ids of OK and Cancel.
    SetControlId(*m_pOK, 1);
    SetControlId(*m_pAnnuler, 2);
    // Pictures of a fixed size, in the identity's proportions: the operator reads both code numbers at the
    // question, whatever room the step's other fields take (a growing dialog squeezed them to a line).
    for (QLabel* image : {m_pImageReference, m_pImageControle})
    {
        image->setFixedSize(264, 150);
        image->setScaledContents(true);
    }
    (new QVBoxLayout(m_pGroupeReference))->addWidget(m_pImageReference, 0, Qt::AlignCenter);
    (new QVBoxLayout(m_pGroupeControle))->addWidget(m_pImageControle, 0, Qt::AlignCenter);
    // PlaceEnfant adds the panels through this layout and would find a null one without it.
    new QVBoxLayout(m_pZoneEnfants);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(m_pOK);
    boutons->addWidget(m_pAnnuler);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pTitre);
    colonne->addWidget(m_pInstruction);
    colonne->addWidget(m_pGroupeReference);
    colonne->addWidget(m_pGroupeControle);
    colonne->addWidget(m_pZoneEnfants);
    colonne->addLayout(boutons);
    m_pGroupeReference->hide();
    // In a QDialog, Enter typed in a field clicks an auto-default button; without these two lines
    // it could validate a step while the operator is still filling in a panel.
    m_pOK->setAutoDefault(false);
    m_pAnnuler->setAutoDefault(false);

    connect(m_pOK, &QPushButton::clicked, this,
            [this]
            {
                if (m_pMachine)
                    m_pMachine->OnOK();
            });
    connect(m_pAnnuler, &QPushButton::clicked, this,
            [this]
            {
                if (m_pMachine)
                    m_pMachine->OnCancel();
            });
}

// Escape is the Cancel button.
void CSensitoFilmDlg::reject()
{
    // The base class's reject is not called, so Escape and the title bar's close button leave the
    // window open and the machine decides. In a step that hides Cancel they do nothing.
    if (m_pAnnuler->isVisible() && m_pMachine)
        m_pMachine->OnCancel();
}

void CSensitoFilmDlg::Affiche(const SensitoFilmEtape& etape)
{
    // An empty window text keeps the previous title, whereas the other fields are replaced at each
    // step, even by empty text.
    if (!etape.texteFenetre.empty())
        setWindowTitle(QString::fromStdString(etape.texteFenetre));
    m_pTitre->setText(QString::fromStdString(etape.titre));
    m_pInstruction->setText(QString::fromStdString(etape.instruction));
    m_pOK->setVisible(etape.ok);
    m_pAnnuler->setVisible(etape.annuler);
    m_pGroupeReference->setVisible(etape.groupeReference);
    m_pGroupeControle->setVisible(etape.groupeControle);
}

void CSensitoFilmDlg::AfficheInstruction(const std::string& texte)
{
    m_pInstruction->setText(QString::fromStdString(texte));
}

void CSensitoFilmDlg::PlaceEnfant(QWidget* enfant)
{
    // The order counts: a layout ignores a hidden widget, so the panel is shown before adjustSize,
    // and the position is corrected last, once the new size is known.
    m_pZoneEnfants->layout()->addWidget(enfant);
    enfant->show();
    adjustSize();
    GardeSurFenetre();
}

// Grown downwards by a step's questionnaire or verdict, the dialog moves back over the window it belongs to
// (the program's sheet, which a bench's screen barely holds): nothing of it hangs past that window's edges.
void CSensitoFilmDlg::GardeSurFenetre()
{
    const QWidget* proprietaire = parentWidget();
    // Without a parent there is no window to stay over, and before the dialog is shown there is
    // nothing to move.
    if (!proprietaire || !isVisible())
        return;
    const QRect fenetre = proprietaire->window()->frameGeometry();
    QRect cadre = frameGeometry();
    // Right is corrected before left and bottom before top, so the top left corner wins when the
    // dialog is the larger. Over a window spanning 0 to 799, a dialog 1000 wide at 100 first goes
    // to -200, then back to 0, which keeps its title bar within reach.
    if (cadre.right() > fenetre.right())
        cadre.moveRight(fenetre.right());
    if (cadre.left() < fenetre.left())
        cadre.moveLeft(fenetre.left());
    if (cadre.bottom() > fenetre.bottom())
        cadre.moveBottom(fenetre.bottom());
    if (cadre.top() < fenetre.top())
        cadre.moveTop(fenetre.top());
    if (cadre.topLeft() != frameGeometry().topLeft())
        move(cadre.topLeft());
}

CSensitoFilmRefCorrectionDlg* CSensitoFilmDlg::OuvreCorrection()
{
    // A second call returns the open panel with what was typed in it. The zone is its parent, so
    // the panel is destroyed with the dialog if it was not closed before.
    if (!m_pCorrection)
    {
        m_pCorrection = new CSensitoFilmRefCorrectionDlg(m_pZoneEnfants);
        PlaceEnfant(m_pCorrection);
    }
    return m_pCorrection;
}

CSensitoFilmAdditionnalDataDlg* CSensitoFilmDlg::OuvreDonnees()
{
    if (!m_pDonnees)
    {
        m_pDonnees = new CSensitoFilmAdditionnalDataDlg(m_pZoneEnfants);
        PlaceEnfant(m_pDonnees);
    }
    return m_pDonnees;
}

CSensitoFilmDiagnosticDlg* CSensitoFilmDlg::OuvreVerdict()
{
    if (!m_pVerdict)
    {
        m_pVerdict = new CSensitoFilmDiagnosticDlg(m_pZoneEnfants);
        // The pictures are loaded before the panel is placed, so it appears with its lights
        // already drawn. No method closes this panel; it stays until the dialog goes.
        m_pVerdict->ChargeFeux(m_strDossierFeux);
        PlaceEnfant(m_pVerdict);
    }
    return m_pVerdict;
}

void CSensitoFilmDlg::FermeCorrection()
{
    // Deleting the widget also takes it out of the zone's layout, and deleting null is harmless.
    // The pointer must be reset, or OuvreCorrection would return a destroyed panel instead of
    // creating an empty one.
    delete m_pCorrection;
    m_pCorrection = nullptr;
}

void CSensitoFilmDlg::FermeDonnees()
{
    delete m_pDonnees;
    m_pDonnees = nullptr;
}

void CSensitoFilmDlg::AfficheIdentites(const CDib* reference, const CDib* controle)
{
    // Both pictures are replaced at each call, so passing null for one strip blanks it even if it
    // was shown before.
    Montre(m_pImageReference, reference);
    Montre(m_pImageControle, controle);
}
