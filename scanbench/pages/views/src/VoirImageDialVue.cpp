/*
 * Shows a raw buffer or a bitmap as a picture in a modal dialog, with a width, a tick and an
 * offset for each colour, and buttons to refresh and save. The model owns the settings and makes
 * the image; this class moves the settings to and from the controls with Echange and hands the
 * image to the zoom view with Montre. The constructor fills the controls from the settings and the
 * destructor copies them back, so the model has to live as long as the dialog.
 */
#include "pages/VoirImageDialVue.h"

#include "measure/PhotoDialZoom.h"
#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace
{

constexpr unsigned MODELE_VUE = 136;
constexpr unsigned OUTILS_INITIAUX = 4;
constexpr unsigned OUTILS_PERMIS = 6;
constexpr int HAUT_VUE = 88;
// Same order as IDC_VOIR, IDC_DECALAGE and the voir and decalage settings: one index serves for
// all of them.
constexpr std::array<const char*, 3> NOMS = {"Rouge", "Vert", "Bleu"};

} // namespace

CVoirImageDialVue::CVoirImageDialVue(std::unique_ptr<CVoirImageDial> modele, QWidget* parent)
    : QDialog(parent), m_pModele(std::move(modele))
{
    setWindowTitle("Buffer SCSI -> image");
    setSizeGripEnabled(true);
    const auto edit = [this](int id)
    {
        // The validator has no range, so negative numbers pass, and an empty field or a lone "-"
        // can still stand there: Echange checks the conversion itself.
        auto* e = new QLineEdit(this);
        e->setValidator(new QIntValidator(e));
        e->setFixedWidth(70);
        SetControlId(*e, id);
        return e;
    };
    const auto boite = [this](const char* texte, int id)
    {
        auto* b = new QCheckBox(texte, this);
        SetControlId(*b, id);
        return b;
    };
    const auto bouton = [this](const char* texte, int id)
    {
        auto* b = new QPushButton(texte, this);
        // In a QDialog a push button is auto-default unless told otherwise, and Enter in a number
        // field would then press one.
        b->setAutoDefault(false);
        SetControlId(*b, id);
        return b;
    };
    auto* grille = new QGridLayout;
    m_pLargeur = edit(IDC_LARGEUR);
    grille->addWidget(new QLabel("Largeur", this), 0, 0);
    grille->addWidget(m_pLargeur, 1, 0);
    for (std::size_t c = 0; c < 3; ++c)
    {
        m_Voir[c] = boite(NOMS[c], IDC_VOIR[c]);
        m_Decalages[c] = edit(IDC_DECALAGE[c]);
        grille->addWidget(m_Voir[c], 0, int(c) + 1);
        grille->addWidget(m_Decalages[c], 1, int(c) + 1);
    }
    m_pNega = boite("Nega", IDC_NEGA);
    m_pAuto = boite("Auto", IDC_AUTO);
    grille->addWidget(m_pNega, 0, 4);
    grille->addWidget(m_pAuto, 1, 4);
    auto* raffraichir = bouton("Raffraichir", IDC_RAFFRAICHIR);
    auto* sauver = bouton("Sauver", IDC_SAUVER);
    auto* fermer = bouton("Fermer", 1);
    grille->addWidget(raffraichir, 0, 5);
    grille->addWidget(sauver, 1, 5);
    grille->addWidget(fermer, 0, 6);
    // The empty column 7 and row 2 take the spare room and keep the controls packed at the top
    // left.
    grille->setColumnStretch(7, 1);
    grille->setContentsMargins(8, 8, 8, 0);
    grille->setRowStretch(2, 1);
    setLayout(grille);
    connect(raffraichir, &QPushButton::clicked, this, &CVoirImageDialVue::OnRaffraichir);
    connect(sauver, &QPushButton::clicked, this, &CVoirImageDialVue::OnSauver);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);

    // Left out of the grid: resizeEvent places it, and uses this pointer unchecked, so the view
    // has to exist before the first resize event.
    m_pVue = new CPhotoDialZoom(MODELE_VUE, OUTILS_INITIAUX, OUTILS_PERMIS, this);
    SetControlId(*m_pVue, IDC_PHOTO);
    m_pVue->Affecte_ChangementParTouches(true);
    Echange(false);
    resize(800, 600);
    Montre();
}

CVoirImageDialVue::~CVoirImageDialVue()
{
    // The controls are still alive here, as QWidget deletes its children after this body. A field
    // that holds no integer leaves its setting as it was.
    Echange(true);
}

void CVoirImageDialVue::Voir(const std::uint32_t* mots, std::size_t taille, const std::string& fichierIni,
                             QWidget* parent)
{
    // The temporary dialog lives until exec() returns; its destructor then copies the controls
    // back while the model still exists.
    CVoirImageDialVue(std::make_unique<CVoirImageDial>(mots, taille, fichierIni), parent).exec();
}

void CVoirImageDialVue::Voir(const SDescripteurImage& buffer, int masque, const std::string& fichierIni,
                             QWidget* parent)
{
    CVoirImageDialVue(std::make_unique<CVoirImageDial>(buffer, masque, fichierIni), parent).exec();
}

void CVoirImageDialVue::Voir(CDib* bitmap, const std::string& fichierIni, QWidget* parent)
{
    CVoirImageDialVue(std::make_unique<CVoirImageDial>(bitmap, fichierIni), parent).exec();
}

// With sauve false the settings fill the controls and the result is true. With sauve true the
// controls are read into the model directly, and false means that at least one number was refused;
// the other fields are stored all the same.
bool CVoirImageDialVue::Echange(bool sauve)
{
    CVoirImageDial::SReglages& r = m_pModele->m_Reglages;
    if (!sauve)
    {
        m_pLargeur->setText(QString::number(r.largeur));
        for (std::size_t c = 0; c < 3; ++c)
        {
            m_Voir[c]->setChecked(r.voir[c]);
            m_Decalages[c]->setText(QString::number(r.decalage[c]));
        }
        m_pNega->setChecked(r.nega);
        m_pAuto->setChecked(r.autoNiveaux);
        return true;
    }
    // Writes valeur only on success: " 512 " gives 512, while an empty text or a number too big
    // for an int keeps the former value.
    const auto entier = [](QLineEdit* e, int& valeur)
    {
        bool ok = false;
        const int lu = e->text().trimmed().toInt(&ok);
        if (ok)
            valeur = lu;
        return ok;
    };
    bool ok = entier(m_pLargeur, r.largeur);
    for (std::size_t c = 0; c < 3; ++c)
    {
        r.voir[c] = m_Voir[c]->isChecked();
        // The read stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, one bad field would skip the offsets after it.
        ok = entier(m_Decalages[c], r.decalage[c]) && ok;
    }
    r.nega = m_pNega->isChecked();
    r.autoNiveaux = m_pAuto->isChecked();
    return ok;
}

void CVoirImageDialVue::Montre()
{
    m_pVue->SetImage(m_pModele->Donne_Image(), false, true);
    m_pVue->update();
}

void CVoirImageDialVue::OnRaffraichir()
{
    // A bitmap is shown again without reading the controls or asking the model to rebuild it.
    if (m_pModele->EstBitmap())
    {
        Montre();
        return;
    }
    if (!Echange(true))
    {
        platform::message_box("Please enter an integer.", "", MB_OK);
        return;
    }
    // When the model reports failure, the picture already on display stays.
    if (m_pModele->Raffraichir())
        Montre();
}

void CVoirImageDialVue::OnSauver()
{
    const QString chemin = QFileDialog::getSaveFileName(
        this, QString(), QString::fromStdString(m_pModele->Donne_RepertoireInitial()),
        "Image brute 16 bits (*.raw);;Ficher image (*.bmp);;Tous les fichiers (*.*)", nullptr,
        QFileDialog::DontUseNativeDialog);
    if (chemin.isEmpty())
        return;
    QString nom = chemin;
    // "scan" becomes "scan.raw", while "scan.bmp" is kept as typed.
    if (QFileInfo(nom).suffix().isEmpty())
        nom += ".raw";
    Echange(true);
    m_pModele->Sauver(nom.toStdString());
}

void CVoirImageDialVue::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize taille = event->size();
    // At 800 x 600 the view gets 776 x 496 at (8, 88), which leaves 16 pixels free on the right
    // and below. The floor of 1 keeps the size positive in a tiny window.
    m_pVue->setGeometry(8, HAUT_VUE, std::max(taille.width() - 16 - 8, 1),
                        std::max(taille.height() - 16 - HAUT_VUE, 1));
    Montre();
}
