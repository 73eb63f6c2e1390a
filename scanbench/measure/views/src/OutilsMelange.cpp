#include "measure/OutilsMelange.h"

#include "measure/DecalageImages.h"

#include "rasterlib/Dib.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <initializer_list>

CDibMesureAspkMerge::CDibMesureAspkMerge(CDib* premiere, CDib* seconde, CDibMesureInterface* interface)
    : CDibMesure(premiere, false, interface), m_pPremiere(premiere), m_pSeconde(seconde),
      m_Melange(premiere ? std::make_unique<CDib>(*premiere) : std::make_unique<CDib>())
{
    Merge();
}

CDibMesureAspkMerge::~CDibMesureAspkMerge() = default;

void CDibMesureAspkMerge::Merge()
{
    if (m_pPremiere && m_pSeconde)
        decalage::MelangeDecale(*m_Melange, *m_pPremiere, *m_pSeconde, m_Pas, CPoint(0, 0));
    if (Donne_Interface())
        Donne_Interface()->Refresh();
}

void CDibMesureAspkMerge::Affecte_Pas(int pas)
{
    m_Pas = pas;
    Merge();
}

// Template 231: the photo frame on the left, the blend's group on the right.
CDibMesureAspkMergeDialog::CDibMesureAspkMergeDialog(CDibMesureAspkMerge* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pAspk(mesure)
{
    setWindowTitle("Merge ASPK");
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 6, 420, 330);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
    Place(new QGroupBox("ASPK Efficacity"), 1539, 432, 6, 150, 96)->lower();
    Place(new QLineEdit, ID_POURCENT, 482, 28, 50, 22)->setReadOnly(true);
    m_pCurseur = Place(new QSlider(Qt::Horizontal), ID_CURSEUR, 440, 56, 134, 20);
    Place(new QLabel("Without"), 1540, 440, 78, 60, 18);
    Place(new QLabel("With"), 1541, 546, 78, 30, 18);
    connect(m_pCurseur, &QSlider::sliderReleased, this, &CDibMesureAspkMergeDialog::OnCurseurRelache);
}

CDibMesureAspkMergeDialog::~CDibMesureAspkMergeDialog() = default;

bool CDibMesureAspkMergeDialog::OnInitDialog()
{
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    for (const int id : std::initializer_list<int>{ID_POURCENT, ID_CURSEUR, 1539, 1541, 1540})
        m_vIdsADeplacer.push_back(id);
    m_pCurseur->setRange(0, 8);
    m_pCurseur->setValue(m_pAspk ? m_pAspk->Donne_Pas() : 4);
    AffichePourcent();
    if (m_pAspk)
        m_pAspk->Merge();
    return true;
}

void CDibMesureAspkMergeDialog::AffichePourcent()
{
    const int pourcent = CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(m_pCurseur->value()));
    Texte(ID_POURCENT, std::to_string(pourcent) + "%");
}

void CDibMesureAspkMergeDialog::OnCurseurRelache()
{
    AffichePourcent();
    if (m_pAspk && m_pAspk->EstDibOK())
        m_pAspk->Affecte_Pas(m_pCurseur->value());
}
