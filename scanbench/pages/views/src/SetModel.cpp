/*
 * Dialog that lets the user pick a scanner model and see its properties. The short constructor
 * takes the named lists and constants from the running application, while the long one receives
 * them and does the work. Each change of the combo box updates the chosen model and refills the
 * property list.
 */
#include "pages/SetModel.h"

#include "shell/ControlId.h"
#include "shell/ListesNommeesViews.h"
#include "shell/ScanBenchApp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace
{

// The application is looked up at each call rather than captured, so the reader also works when
// created first. Without an application it returns false with the text emptied.
LecteurConstante ConstantesApplication()
{
    return [](const std::string& section, const std::string& cle, std::string& texte)
    {
        const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
        texte.clear();
        return app && app->Donne_Constante(section, cle, texte);
    };
}

const CListesNommees* ListesApplication()
{
    const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
    return app ? app->Donne_ListesNommees() : nullptr;
}

} // namespace

CSetModel::CSetModel(std::string modele, QWidget* parent)
    : CSetModel(std::move(modele), ListesApplication(), ConstantesApplication(), parent)
{
}

CSetModel::CSetModel(std::string modele, const CListesNommees* listes, LecteurConstante constante,
                     QWidget* parent)
    : QDialog(parent), m_strModele(std::move(modele)), m_pListes(listes), m_Constante(std::move(constante)),
      m_pModele(new QComboBox(this)), m_pProprietes(new QListWidget(this))
{
    setWindowTitle("Set Scanner Model");
    SetControlId(*m_pModele, IDC_MODELE);
    SetControlId(*m_pProprietes, IDC_PROPRIETES);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(m_pModele);
    disposition->addWidget(new QLabel("Properties:", this));
    disposition->addWidget(m_pProprietes);
    disposition->addWidget(boutons);

    // Without lists the combo stays empty, and the dialog still opens.
    if (m_pListes)
        RemplitComboBox(*m_pListes, "MODELS", *m_pModele);
    // The whole text, ignoring case; the first model when it is not in the list.
    const int ligne = m_pModele->findText(QString::fromStdString(m_strModele), Qt::MatchFixedString);
    // On an empty combo, index 0 still leaves no selection.
    m_pModele->setCurrentIndex(ligne >= 0 ? ligne : 0);
    // Called by hand because the signal is connected afterwards; otherwise the first model would
    // show no properties.
    OnSelChangeModele();
    connect(m_pModele, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeModele(); });
}

void CSetModel::OnSelChangeModele()
{
    m_pProprietes->clear();
    // With no selection the model name passed in is kept.
    if (m_pModele->currentIndex() < 0)
        return;
    m_strModele = m_pModele->currentText().toStdString();
    if (!m_pListes)
        return;
    for (const std::string& ligne : ProprietesModele(*m_pListes, m_strModele, m_Constante))
        m_pProprietes->addItem(QString::fromStdString(ligne));
}
