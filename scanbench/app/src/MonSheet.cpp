/*
 * Shows a set of pages under a tab bar, with a row of buttons whose commands go to the owner. The
 * tab bar and the page stack are kept at the same index: a page change goes through
 * SetActivePage(), which lets the page being left refuse, then through Active(), which prepares
 * and shows the new one. Pages belong to the caller; the sheet owns just the scroll area around
 * each. The owner also decides whether the window may close.
 */
#include "app/MonSheet.h"

#include "app/BarreOnglets.h"
#include "app/MonApp.h"

#include "shell/PropertyPageSizable.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{

constexpr const char* PROPRIETE_ID = "tqControlId";

// A page's place in the sheet: it scrolls when the sheet is smaller than the page, so that a long page
// never makes the sheet taller or wider than the screen. It asks for the page's whole size.
class CDefilementPage : public QScrollArea
{
  public:
    explicit CDefilementPage(QWidget* page)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The scroll area becomes the page's parent and would delete the page with itself, which
        // is why RemovePage() takes the page out first.
        setWidget(page);
    }

    QSize sizeHint() const override
    {
        const QWidget* page = widget();
        return page ? page->sizeHint().expandedTo(page->minimumSizeHint()) : QScrollArea::sizeHint();
    }
};

CDefilementPage* Defilement(QWidget* place)
{
    // The unchecked cast holds because AddPage() puts nothing but CDefilementPage objects in the
    // stack.
    return static_cast<CDefilementPage*>(place);
}

bool EcranPrincipal800x600()
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran && CMonSheet::EstEcran800x600(ecran->availableSize());
}

} // namespace

CMonSheet::CMonSheet(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      m_pOnglets(new CBarreOnglets(EcranPrincipal800x600(), this)), m_pPages(new QStackedWidget(this)),
      m_pOK(new QPushButton("OK", this)), m_pCancel(new QPushButton("Cancel", this)),
      m_pClose(new QPushButton("Help", this))
{
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* bouton : {m_pOK, m_pCancel, m_pClose})
    {
        // QDialog makes its push buttons auto-default, so Enter typed in a page's field could
        // press one of them.
        bouton->setAutoDefault(false);
        boutons->addWidget(bouton);
    }
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pOnglets);
    colonne->addWidget(m_pPages, 1);
    colonne->addLayout(boutons);

    AffecteIdBouton(*m_pOK, 1);
    AffecteIdBouton(*m_pCancel, 2);
    AffecteIdBouton(*m_pClose, 9);
    connect(m_pOnglets, &CBarreOnglets::OngletActive, this, &CMonSheet::SetActivePage);
    // The id is read at the click, not at the connection: once InitDialog() has changed the third
    // button from 9 to ID_CLOSE, the same connection sends the new id.
    for (QPushButton* bouton : {m_pOK, m_pCancel, m_pClose})
        connect(bouton, &QPushButton::clicked, this, [this, bouton] { Commande(IdBouton(*bouton)); });
}

CMonSheet::~CMonSheet() = default;

bool CMonSheet::EstEcran800x600(const QSize& ecran)
{
    return ecran.width() == 800 && ecran.height() == 600;
}

int CMonSheet::IdBouton(const QPushButton& bouton)
{
    return bouton.property(PROPRIETE_ID).toInt();
}

void CMonSheet::AffecteIdBouton(QPushButton& bouton, int id)
{
    bouton.setProperty(PROPRIETE_ID, id);
}

void CMonSheet::InitDialog()
{
    m_pOK->hide();
    m_pCancel->hide();
    m_pClose->setText("Close");
    AffecteIdBouton(*m_pClose, ID_CLOSE);
    if (m_pProprietaire)
        m_pProprietaire->OnSheetInitDialog(*m_pOK, *m_pCancel, *m_pClose);
}

void CMonSheet::AddPage(QWidget* page, const QString& legende)
{
    m_pPages->addWidget(new CDefilementPage(page));
    m_pOnglets->AjouteOnglet(legende);
    // The first page is made active as soon as it is added, so it is initialised before the
    // following pages arrive.
    if (m_pPages->count() == 1)
        SetActivePage(0);
}

void CMonSheet::RemovePage(int index, bool activeSuivante)
{
    QWidget* page = GetPage(index);
    if (!page)
        return;
    QWidget* place = m_pPages->widget(index);
    m_pPages->removeWidget(place);
    // Takes the page back from the scroll area, so that the delete below destroys the frame and
    // not a page the caller owns.
    Defilement(place)->takeWidget();
    delete place;
    page->hide();
    page->setParent(nullptr);
    m_pOnglets->RetireOnglet(index);
    if (page == m_pPageActive)
        m_pPageActive = nullptr;
    if (GetPageCount() == 0)
        return;
    // The next page moves into the freed index, except after the last one: removing index 2 of 3
    // leaves 2 pages, so min(2, 1) gives 1.
    const int suivante = std::min(index, GetPageCount() - 1);
    // A sheet being rebuilt tells no page until one is made active.
    if (!m_pPageActive && activeSuivante && isVisible())
        Active(suivante);
    else
        m_pOnglets->Active(GetActiveIndex());
}

int CMonSheet::GetPageCount() const
{
    return m_pPages->count();
}

QWidget* CMonSheet::GetPage(int index) const
{
    // The stack gives null for an index out of range, so callers test the page instead of the
    // index.
    QWidget* place = m_pPages->widget(index);
    return place ? Defilement(place)->widget() : nullptr;
}

// The size the pages and tabs ask for, within the screen's free area.
QSize CMonSheet::TailleInitiale(const QSize& plancher) const
{
    QSize taille = sizeHint().expandedTo(plancher);
    if (const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen())
        taille = taille.boundedTo(ecran->availableSize());
    // The minimum is applied last and wins over the screen: 1200 wanted on a 1024 screen gives
    // 1024, but a minimum of 1100 brings it back to 1100.
    return taille.expandedTo(minimumSizeHint());
}

void CMonSheet::SetActivePage(int index)
{
    QWidget* page = GetPage(index);
    if (!page)
        return;
    if (page == m_pPageActive)
    {
        m_pOnglets->Active(index);
        return;
    }
    if (auto* quittee = qobject_cast<CPropertyPageMsg*>(m_pPageActive.data());
        quittee && !quittee->OnKillActive())
    {
        // The page refused to be left. The tab bar may already show the tab clicked, so it is set
        // back to the page still displayed.
        m_pOnglets->Active(GetActiveIndex());
        return;
    }
    Active(index);
}

void CMonSheet::Active(int index)
{
    QWidget* page = GetPage(index);
    m_pPageActive = page;
    if (auto* propre = qobject_cast<CPropertyPageMsg*>(page))
    {
        // The one-time preparation must come before OnSetActive(), and both run before the stack
        // shows the page.
        propre->InitialiseUneFois();
        propre->OnSetActive();
    }
    m_pPages->setCurrentIndex(index);
    m_pOnglets->Active(index);
}

int CMonSheet::GetActiveIndex() const
{
    return m_pPages->currentIndex();
}

// Every button goes to the owner; the sheet's own handling never runs.
void CMonSheet::Commande(int id)
{
    if (m_pProprietaire)
        m_pProprietaire->OnSheetCommand(id, 0);
}

void CMonSheet::FermetureSysteme()
{
    Commande(ID_CLOSE);
}

void CMonSheet::closeEvent(QCloseEvent* event)
{
    if (m_pProprietaire && m_pProprietaire->OnSheetCommand(WM_CLOSE_COMMANDE, 0))
    {
        event->accept();
        // Calls done() because reject() is overridden to send a command to the owner and would not
        // close the sheet.
        done(QDialog::Rejected);
        return;
    }
    event->ignore();
}

// Escape is the sheet's Cancel command: the owner decides.
void CMonSheet::reject()
{
    Commande(ID_CANCEL);
}
