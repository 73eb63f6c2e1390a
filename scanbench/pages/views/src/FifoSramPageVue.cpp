/*
 * Builds the Fifo/SRAM page from the table CFifoSramPage::Edits(), one group box per group name,
 * and ties its buttons to methods of m_Page. The page moves values through the hook that leads to
 * Echange, which walks the same table and finds each field by id in m_Edits. Activation and
 * deactivation are passed straight to m_Page.
 */
#include "pages/FifoSramPageVue.h"

#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

CFifoSramPageVue::CFifoSramPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(CFifoSramPage::IDD, parent), m_Page(scanner, std::move(fichierIni)),
      m_pDmaReady(new QCheckBox("DMA READY"))
{
    setWindowTitle("Fifo/SRAM");
    SetControlId(*m_pDmaReady, CFifoSramPage::IDC_DMA_READY);
    // Takes a pointer to a CFifoSramPage method, so one lambda serves each of the buttons.
    const auto bouton = [this](const char* texte, int id, void (CFifoSramPage::*commande)())
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };
    auto* lignes = new QHBoxLayout;
    for (const char* nom : {"SRAM", "DMA", "FIFO"})
    {
        auto* groupe = new QGroupBox(nom, this);
        auto* champs = new QFormLayout;
        for (const auto& champ : CFifoSramPage::Edits())
        {
            // Compares text, since equal names may have different addresses. An entry whose group
            // is none of the three names would get no field, and m_Edits.at in Echange would then
            // throw.
            if (std::strcmp(champ.groupe, nom) != 0)
                continue;
            auto* edit = new QLineEdit(groupe);
            edit->setReadOnly(champ.lectureSeule);
            SetControlId(*edit, champ.id);
            m_Edits[champ.id] = edit;
            champs->addRow(champ.libelle, edit);
        }
        auto* boutons = new QHBoxLayout;
        if (std::strcmp(nom, "SRAM") == 0)
        {
            boutons->addWidget(bouton("Write", CFifoSramPage::IDC_SRAM_ECRIRE, &CFifoSramPage::OnSramEcrire));
            boutons->addWidget(bouton("Read", CFifoSramPage::IDC_SRAM_LIRE, &CFifoSramPage::OnSramLire));
        }
        else if (std::strcmp(nom, "DMA") == 0)
        {
            champs->addRow(m_pDmaReady);
            boutons->addWidget(bouton("Send", CFifoSramPage::IDC_DMA_ENVOI, &CFifoSramPage::OnDmaEnvoi));
        }
        else
            boutons->addWidget(bouton("Write", CFifoSramPage::IDC_FIFO_ECRIRE, &CFifoSramPage::OnFifoEcrire));
        auto* colonne = new QVBoxLayout(groupe);
        colonne->addLayout(champs);
        colonne->addLayout(boutons);
        colonne->addStretch();
        lignes->addWidget(groupe);
    }
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(lignes);
    colonne->addStretch();
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
}

CFifoSramPageVue::~CFifoSramPageVue()
{
    // Runs before the hook is removed, while the fields still exist, so an exchange requested
    // during OnDestroy still works.
    m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
}

bool CFifoSramPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CFifoSramPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

void CFifoSramPageVue::Echange(bool sauve)
{
    // The table's member pointer selects the value and its base sets the radix; sauve gives the
    // direction for the texts and for the check box below.
    for (const auto& champ : CFifoSramPage::Edits())
        DDX_TextRadix(sauve, m_Edits.at(champ.id), m_Page.m_Champs.*champ.champ, champ.base);
    if (sauve)
        m_Page.m_Champs.dmaReady = m_pDmaReady->isChecked();
    else
        m_pDmaReady->setChecked(m_Page.m_Champs.dmaReady);
}

QWidget* CFifoSramPageVue::Donne_Controle(int id) const
{
    return FindControl(*this, id);
}
