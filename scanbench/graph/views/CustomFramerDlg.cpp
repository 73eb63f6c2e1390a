/*
 * Puts the framing widget in a modal dialog with three tool buttons and an editable ratio box. The
 * dialog keeps no framing state of its own: each control signal is passed straight to m_Framer.
 * DoModal runs the dialog and reports the outcome as IDOK or IDCANCEL.
 */
#include "graph/CustomFramerDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// 592 x 176 dialog units of the system font.
constexpr int LARGEUR_CADREUR = 888;
// Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
// height. With a 6 x 13 base, 592 * 6 / 4 = 888 and 176 * 13 / 8 = 286.
constexpr int HAUTEUR_CADREUR = 286;

} // namespace

CustomFramerDlg::CustomFramerDlg(std::unique_ptr<CDib> image, std::uint32_t longueurMin,
                                 std::uint32_t longueurMax)
    : QDialog(nullptr), m_Framer(new CCustomFramer(std::move(image), longueurMin, longueurMax, this)),
      m_Rapport(new QComboBox(this)), m_Selection(new QRadioButton("Select", this)),
      m_Remodelage(new QRadioButton("Reshape", this)), m_Effacement(new QRadioButton("Erase", this))
{
    setWindowTitle("Custom Framing");
    // The framer lays itself out only once, so its size must not change afterwards.
    m_Framer->setFixedSize(LARGEUR_CADREUR, HAUTEUR_CADREUR);
    m_Rapport->setEditable(true);
    m_Rapport->addItems({"Free", "4:3", "3:2", "16:9"});
    // These starting choices are made before any signal is connected, so the framer is not told of
    // them. Its own initial state has to agree with Free and Select.
    m_Rapport->setCurrentIndex(0);
    m_Selection->setChecked(true);

    auto* outils = new QGroupBox(this);
    auto* rangee = new QHBoxLayout(outils);
    rangee->addWidget(m_Selection);
    rangee->addWidget(m_Remodelage);
    rangee->addWidget(m_Effacement);
    rangee->addWidget(m_Rapport);
    rangee->addStretch();
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Framer);
    layout->addWidget(outils);
    layout->addWidget(boutons);

    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The ratio box is enabled only with the selection tool. The other two handlers disable it.
    connect(m_Selection, &QRadioButton::clicked, this,
            [this]
            {
                m_Rapport->setEnabled(true);
                m_Framer->Affecte_OutilSelection();
            });
    connect(m_Remodelage, &QRadioButton::clicked, this,
            [this]
            {
                m_Rapport->setEnabled(false);
                m_Framer->Affecte_OutilRemodelage();
            });
    connect(m_Effacement, &QRadioButton::clicked, this,
            [this]
            {
                m_Rapport->setEnabled(false);
                m_Framer->Affecte_OutilEffacement();
            });
    // Picking an entry also changes the edit text, so the framer can receive the same ratio twice.
    // An index of -1 means no entry and is skipped.
    connect(m_Rapport, &QComboBox::currentIndexChanged, this,
            [this](int index)
            {
                if (index >= 0)
                    m_Framer->Affecte_Rapport(m_Rapport->itemText(index).toStdString().c_str());
            });
    // Runs while the user is still typing, so text that is not yet a full ratio can reach the
    // framer.
    connect(m_Rapport, &QComboBox::editTextChanged, this,
            [this](const QString& text) { m_Framer->Affecte_Rapport(text.toStdString().c_str()); });
}

int CustomFramerDlg::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
