/*
 * Lets the user switch a measuring window between the images of an autofocus run and read the
 * computed position. A click makes the dialog look for the pressed button, turn its id into an
 * image index and pass that to CDibMesureAutofocus, which swaps the image measured by its base
 * class; the dialog then refreshes. Labels must be set before OnInitDialog, which copies them to
 * the buttons once.
 */
#include "measure/OutilsAutofocus.h"

#include "shell/ColorButton.h"
#include "shell/ControlId.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Index 2 is the starting image, so the set needs at least three. OnInitDialog presses
// ID_BOUTON_MILIEU without selecting anything, so that button has to stand for this same image.
CDibMesureAutofocus::CDibMesureAutofocus(const std::array<CDib*, NB_IMAGES>& images,
                                         CDibMesureInterface* interface)
    : CDibMesure(images[2], false, interface), m_Images(images), m_pAffichee(images[2])
{
    if (Donne_Interface())
        Donne_Interface()->Refresh();
}

void CDibMesureAutofocus::SelectImage(int index)
{
    // An index out of range leaves the current image in place.
    if (index < 0 || index >= NB_IMAGES)
        return;
    m_pAffichee = m_Images[static_cast<std::size_t>(index)];
    Affecte_Dib(m_pAffichee);
}

void CDibMesureAutofocus::Affecte_Libelle(int index, const std::string& texte)
{
    if (index >= 0 && index < NB_IMAGES)
        m_Libelles[static_cast<std::size_t>(index)] = texte.substr(0, LIBELLE_MAX);
}

// Null means that no label was ever set, which differs from one set to empty text. The pointer
// refers to the stored string, so it must not outlive this object.
const std::string* CDibMesureAutofocus::Donne_Libelle(int index) const
{
    if (index < 0 || index >= NB_IMAGES || !m_Libelles[static_cast<std::size_t>(index)])
        return nullptr;
    return &*m_Libelles[static_cast<std::size_t>(index)];
}

// Template 285: the photo frame on the left, the step buttons one under the other on the right.
CDibMesureAutofocusDialog::CDibMesureAutofocusDialog(CDibMesureAutofocus* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pAutofocus(mesure)
{
    setWindowTitle("Debug Autofocus");
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 6, 420, 330);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
    Place(new QGroupBox("Photo choice"), 1831, 432, 6, 156, 190)->lower();
    for (int id = ID_PREMIER_BOUTON; id <= ID_DERNIER_BOUTON; ++id)
    {
        // Buttons are 34 apart and 28 high, leaving gaps of 6. A fifth one starts at 26 + 34 * 4 =
        // 162 and ends at 190, inside the frame that reaches 196.
        auto* bouton = Place(new CColorButton, id, 438, 26 + 34 * (id - ID_PREMIER_BOUTON), 144, 28);
        connect(bouton, &CColorButton::clicked, this, &CDibMesureAutofocusDialog::OnBouton);
    }
    Place(new QLabel("Computed AF position"), 1832, 432, 204, 156, 18);
    Place(new QLineEdit, ID_POSITION, 432, 224, 80, 22)->setReadOnly(true);
}

CDibMesureAutofocusDialog::~CDibMesureAutofocusDialog() = default;

CColorButton* CDibMesureAutofocusDialog::Donne_Bouton(int id) const
{
    return qobject_cast<CColorButton*>(FindControl(*this, id));
}

bool CDibMesureAutofocusDialog::OnInitDialog()
{
    CDibMesureDialog::OnInitDialog();
    m_vIdsADeplacer.push_back(1831);
    for (int id = ID_PREMIER_BOUTON; id <= ID_DERNIER_BOUTON; ++id)
    {
        m_vIdsADeplacer.push_back(id);
        Donne_Bouton(id)->Init(ID_PREMIER_BOUTON, ID_DERNIER_BOUTON);
    }
    m_vIdsADeplacer.push_back(1832);
    m_vIdsADeplacer.push_back(ID_POSITION);
    // Labels find their button through a table, whereas ChoisitImage derives the image from the
    // button's rank. Changing the button order therefore means checking both.
    for (int i = 0; i < CDibMesureAutofocus::NB_IMAGES; ++i)
    {
        const std::string* libelle = m_pAutofocus ? m_pAutofocus->Donne_Libelle(i) : nullptr;
        Donne_Bouton(BOUTON_DU_LIBELLE[static_cast<std::size_t>(i)])
            ->setText(libelle ? QString::fromStdString(*libelle) : QString());
    }
    Donne_Bouton(ID_BOUTON_MILIEU)->Affecte_Etat(1);
    EchangeDonnees(false);
    return true;
}

bool CDibMesureAutofocusDialog::OnKillActive()
{
    // The pressed button is applied once more on leaving, before the base class does its own part.
    EchangeDonnees(true);
    return CDibMesureDialog::OnKillActive();
}

void CDibMesureAutofocusDialog::OnBouton()
{
    ChoisitImage();
}

// True goes from the controls to the measure, false the other way. The position is display only
// and is never read back.
void CDibMesureAutofocusDialog::EchangeDonnees(bool sauve)
{
    if (sauve)
        ChoisitImage();
    else
        Texte(ID_POSITION, std::to_string(m_pAutofocus ? m_pAutofocus->Donne_PositionAF() : 0));
}

// The view keeps its zoom and place.
void CDibMesureAutofocusDialog::ChoisitImage()
{
    // The first pressed button wins, and its distance from ID_PREMIER_BOUTON is the image index, 0
    // for the first. With none pressed, the image stays and nothing is refreshed.
    for (int id = ID_PREMIER_BOUTON; id <= ID_DERNIER_BOUTON; ++id)
        if (CColorButton* bouton = Donne_Bouton(id); bouton && bouton->Donne_Etat() != 0)
        {
            if (m_pAutofocus)
                m_pAutofocus->SelectImage(id - ID_PREMIER_BOUTON);
            Refresh();
            return;
        }
}
