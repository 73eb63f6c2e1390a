/*
 * Shows the scanner's SCSI registers as read-only edits, four to a line, with two refresh buttons
 * and a choice of decimal, hexadecimal or binary. The page object m_Page supplies the texts; the
 * code here builds the widgets, forwards clicks and focus changes to m_Page, and copies its texts
 * back. That copying is done by Affiche, which the constructor runs once and also hands to m_Page
 * as a callback. The callback is set once the edits exist and withdrawn before the object goes.
 */
#include "pages/RegistreScsiPageVue.h"

#include "shell/ControlId.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace
{

// Four registers to a line, by index (a reserved register leaves its place empty).
constexpr std::size_t PAR_LIGNE = 4;

// Wide enough for the register's longest text, its bits in binary: a line of four holds at most
// 8 + 24 + 32 + 32 bits, so every line fits a 1280-wide screen.
int Largeur(const QLineEdit& edit, std::uint32_t masque)
{
    // The mask is rounded up to one of three widths: 0xFF gives 8 digits, 0xFFFF gives 24 and
    // 0xFFFFFFFF gives 32.
    const int bits = masque > 0xFFFFFF ? 32 : masque > 0xFF ? 24 : 8;
    // One digit more than needed is measured as slack, so an 8-bit register gets the width of nine
    // zeros.
    const int texte = edit.fontMetrics().horizontalAdvance(QString(bits + 1, QLatin1Char('0')));
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QMargins marges = edit.textMargins();
    // The edit's own margin of 2 on either side, as it lays its text out.
    const QSize contenu(texte + 4 + marges.left() + marges.right(), edit.fontMetrics().height());
    // The style adds its own frame and padding around the contents, so the width follows the style
    // in use.
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contenu, &edit).width();
}

} // namespace

CRegistreScsiPageVue::CRegistreScsiPageVue(CScannerTq4400* scanner, QWidget* parent)
    : CPropertyPageMsg(CRegistreScsiPage::IDD, parent), m_Page(scanner), m_pNom(new QLineEdit(this))
{
    setWindowTitle("Registres Scsi");
    auto* registres = new QVBoxLayout;
    const auto table = RegistresScsi();
    // The names take one width, so the lines of four 8-bit registers line up.
    int largeurNom = 0;
    for (const auto& registre : table)
        largeurNom = std::max(largeurNom, fontMetrics().horizontalAdvance(QString::fromUtf8(
                                              registre.nom.data(), static_cast<int>(registre.nom.size()))));
    std::vector<QHBoxLayout*> lignes;
    for (std::size_t index = 0; index < table.size(); ++index)
    {
        // The line is opened before the test for reserved registers, so index 4 starts the second
        // line even when it is not shown, and lignes.back() is valid for every index.
        if (index % PAR_LIGNE == 0)
        {
            lignes.push_back(new QHBoxLayout);
            registres->addLayout(lignes.back());
        }
        if (!CRegistreScsiPage::EstVisible(index))
            continue; // a reserved register has no edit, but is read
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        // The width depends on the mask alone, so switching from hexadecimal to binary changes the
        // text without moving the layout.
        edit->setFixedWidth(Largeur(*edit, table[index].masque));
        // Without this registration, eventFilter would not see the edit receive the focus.
        edit->installEventFilter(this);
        // The id follows the register index, reserved ones included: index 6 has
        // ID_PREMIER_REGISTRE + 6 whatever was skipped before it.
        SetControlId(*edit, CRegistreScsiPage::ID_PREMIER_REGISTRE + static_cast<int>(index));
        m_Edits[index] = edit;
        auto* nom = new QLabel(
            QString::fromUtf8(table[index].nom.data(), static_cast<int>(table[index].nom.size())), this);
        nom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        nom->setFixedWidth(largeurNom);
        lignes.back()->addWidget(nom);
        lignes.back()->addWidget(edit);
        lignes.back()->addSpacing(12);
    }
    for (QHBoxLayout* ligne : lignes)
        ligne->addStretch();

    auto* controle = new QGroupBox("Controle", this);
    auto* rafraichir = new QPushButton("Rafraichir", controle);
    auto* tous = new QPushButton("Rafraichir Tous", controle);
    SetControlId(*rafraichir, CRegistreScsiPage::IDC_RAFRAICHIR);
    SetControlId(*tous, CRegistreScsiPage::IDC_RAFRAICHIR_TOUS);
    m_pNom->setReadOnly(true);
    SetControlId(*m_pNom, CRegistreScsiPage::IDC_NOM);
    auto* lignesControle = new QVBoxLayout(controle);
    auto* boutons = new QHBoxLayout;
    for (QPushButton* bouton : {rafraichir, tous})
    {
        // Inside a QDialog, an auto-default button can be pressed by the Enter key.
        bouton->setAutoDefault(false);
        boutons->addWidget(bouton);
    }
    lignesControle->addLayout(boutons);
    lignesControle->addWidget(new QLabel("Nom du Registre :", controle));
    lignesControle->addWidget(m_pNom);
    connect(rafraichir, &QPushButton::clicked, this, [this] { m_Page.OnRafraichir(); });
    connect(tous, &QPushButton::clicked, this, [this] { m_Page.OnRafraichirTous(); });

    auto* affichage = new QGroupBox("Affichage", this);
    auto* radios = new QVBoxLayout(affichage);
    auto* groupe = new QButtonGroup(this);
    for (const auto& [id, texte] : {std::pair{CRegistreScsiPage::IDC_DECIMAL, "Décimal"},
                                    std::pair{CRegistreScsiPage::IDC_HEXADECIMAL, "Hexadecimal"},
                                    std::pair{CRegistreScsiPage::IDC_BINAIRE, "Binaire"}})
    {
        auto* radio = new QRadioButton(QString::fromUtf8(texte), affichage);
        SetControlId(*radio, id);
        // setChecked does not emit clicked, so m_Page.OnBase is not called for this first choice;
        // m_Page has to start in hexadecimal by itself.
        radio->setChecked(id == CRegistreScsiPage::IDC_HEXADECIMAL);
        groupe->addButton(radio);
        radios->addWidget(radio);
        // The init-capture copies the id, as C++17 does not let a structured binding be captured
        // directly.
        connect(radio, &QRadioButton::clicked, this, [this, id = id] { m_Page.OnBase(id); });
    }

    auto* bas = new QHBoxLayout;
    bas->addWidget(controle);
    bas->addWidget(affichage);
    bas->addStretch();
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(registres);
    colonne->addLayout(bas);
    colonne->addStretch();

    m_Page.Affecte_Affichage([this] { Affiche(); });
    Affiche();
}

CRegistreScsiPageVue::~CRegistreScsiPageVue()
{
    // The callback captures this; emptying it keeps m_Page from calling Affiche while the members
    // are being destroyed.
    m_Page.Affecte_Affichage({});
}

void CRegistreScsiPageVue::Affiche()
{
    m_pNom->setText(QString::fromStdString(m_Page.Donne_NomFocus()));
    // m_Edits is indexed by register, so places without an edit are passed over and each text
    // stays matched to its register.
    for (std::size_t index = 0; index < m_Edits.size(); ++index)
        if (m_Edits[index])
            m_Edits[index]->setText(QString::fromStdString(m_Page.Donne_Texte(index)));
}

// Tells m_Page which register was entered, then hands the event on, so the edit still handles its
// own focus.
bool CRegistreScsiPageVue::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::FocusIn)
        for (std::size_t index = 0; index < m_Edits.size(); ++index)
            if (m_Edits[index] == objet)
                m_Page.OnFocus(index);
    return CPropertyPageMsg::eventFilter(objet, evenement);
}

QWidget* CRegistreScsiPageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
