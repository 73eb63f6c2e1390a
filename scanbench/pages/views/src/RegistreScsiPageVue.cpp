#include "pages/RegistreScsiPageVue.h"

#include "shell/ControlId.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// Three to a row: with the widest registers in binary the page still fits a 1280-wide screen.
constexpr int PAR_LIGNE = 3;

// Wide enough for the register's bits in binary.
int Largeur(std::uint32_t masque)
{
    if (masque > 0xFFFFFF)
        return 260;
    if (masque > 0xFF)
        return 200;
    return 90;
}

} // namespace

CRegistreScsiPageVue::CRegistreScsiPageVue(CScannerTq4400* scanner, QWidget* parent)
    : CPropertyPageMsg(CRegistreScsiPage::IDD, parent), m_Page(scanner), m_pNom(new QLineEdit(this))
{
    setWindowTitle("Registres Scsi");
    auto* registres = new QGridLayout;
    registres->setHorizontalSpacing(6);
    const auto table = RegistresScsi();
    int position = 0;
    for (std::size_t index = 0; index < table.size(); ++index)
    {
        if (!CRegistreScsiPage::EstVisible(index))
            continue; // a reserved register has no edit, but is read
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setFixedWidth(Largeur(table[index].masque));
        edit->installEventFilter(this);
        SetControlId(*edit, CRegistreScsiPage::ID_PREMIER_REGISTRE + static_cast<int>(index));
        m_Edits[index] = edit;
        const int ligne = position / PAR_LIGNE;
        const int colonne = 2 * (position % PAR_LIGNE);
        registres->addWidget(
            new QLabel(QString::fromUtf8(table[index].nom.data(), static_cast<int>(table[index].nom.size())),
                       this),
            ligne, colonne, Qt::AlignRight);
        registres->addWidget(edit, ligne, colonne + 1, Qt::AlignLeft);
        ++position;
    }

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
        radio->setChecked(id == CRegistreScsiPage::IDC_HEXADECIMAL);
        groupe->addButton(radio);
        radios->addWidget(radio);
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
    m_Page.Affecte_Affichage({});
}

void CRegistreScsiPageVue::Affiche()
{
    m_pNom->setText(QString::fromStdString(m_Page.Donne_NomFocus()));
    for (std::size_t index = 0; index < m_Edits.size(); ++index)
        if (m_Edits[index])
            m_Edits[index]->setText(QString::fromStdString(m_Page.Donne_Texte(index)));
}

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
