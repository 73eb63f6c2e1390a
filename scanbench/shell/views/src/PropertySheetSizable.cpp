/*
 * A tabbed dialog that shows one page at a time over a zone below the tab bar. The constructor
 * makes the buttons and lays everything out at a fixed starting size. Pages are then added, and
 * DoModal prepares them and runs the dialog. Tab clicks and calls from code both change page
 * through SetActivePage, which lets the page being left refuse. Once OnInitDialog has recorded the
 * starting client area, each resize is applied as a difference from the last size handled.
 */
#include "shell/PropertySheetSizable.h"

#include "shell/PropertyPageSizable.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>

namespace
{

constexpr int MARGE = 6;
constexpr int HAUTEUR_ONGLETS = 24;
constexpr int HAUTEUR_BOUTON = 24;
constexpr int LARGEUR_BOUTON = 75;

} // namespace

CPropertySheetSizable::CPropertySheetSizable(const QString& legende, QWidget* parent, bool redimensionnable)
    : QDialog(parent), m_bRedimensionnable(redimensionnable), m_pOnglets(new QTabBar(this)),
      m_pZonePages(new QWidget(this))
{
    setWindowTitle(legende);
    if (m_bRedimensionnable)
        setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    // The order here is the order from left to right in which Dispose places the buttons.
    const std::pair<int, const char*> boutons[] = {
        {ID_OK, "OK"}, {ID_CANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}, {ID_HELP, "Help"}};
    for (const auto& [id, texte] : boutons)
    {
        auto* bouton = new QPushButton(texte, this);
        // Donne_Bouton finds a button by this property, so it must be set before the connections
        // below look the buttons up.
        bouton->setProperty("tqControlId", id);
        // Otherwise QDialog could let Enter, typed in a page's field, press one of these buttons.
        bouton->setAutoDefault(false);
        m_vBoutons.push_back(bouton);
    }
    connect(Donne_Bouton(ID_OK), &QPushButton::clicked, this, &QDialog::accept);
    // The slot is virtual: Cancel runs this class's reject(), which asks the active page first.
    connect(Donne_Bouton(ID_CANCEL), &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pOnglets, &QTabBar::currentChanged, this, &CPropertySheetSizable::SetActivePage);
    resize(600, 450);
    // Reads the size just set, so it comes after resize().
    Dispose();
}

CPropertySheetSizable::~CPropertySheetSizable() = default;

// The sheet's own layout at its construction size; later sizes move it by deltas.
void CPropertySheetSizable::Dispose()
{
    const int w = width();
    const int h = height();
    m_pOnglets->setGeometry(MARGE, MARGE, w - 2 * MARGE, HAUTEUR_ONGLETS);
    m_pZonePages->setGeometry(MARGE, MARGE + HAUTEUR_ONGLETS, w - 2 * MARGE,
                              h - 3 * MARGE - HAUTEUR_ONGLETS - HAUTEUR_BOUTON - MARGE);
    // The last + MARGE drops the gap counted after the last button, so the row ends one margin
    // from the edge. With a width of 600 and four buttons, x starts at 276 and the last button
    // covers 519 to 594.
    int x = w - MARGE - static_cast<int>(m_vBoutons.size()) * (LARGEUR_BOUTON + MARGE) + MARGE;
    for (QPushButton* bouton : m_vBoutons)
    {
        bouton->setGeometry(x, h - MARGE - HAUTEUR_BOUTON, LARGEUR_BOUTON, HAUTEUR_BOUTON);
        x += LARGEUR_BOUTON + MARGE;
    }
}

QPushButton* CPropertySheetSizable::Donne_Bouton(int id) const
{
    for (QPushButton* bouton : m_vBoutons)
        if (bouton->property("tqControlId").toInt() == id)
            return bouton;
    return nullptr;
}

void CPropertySheetSizable::AddPage(CPropertyPageSizable* page)
{
    // The sheet becomes the page's Qt parent and so deletes it with itself. The page is a sibling
    // of the zone widget, not its child.
    page->setParent(this);
    page->hide();
    m_vPages.push_back(page);
    // Adding the first tab makes it current and would signal, activating the page before
    // OnInitDialog has prepared it. Page and tab are appended together, so one index serves for
    // both.
    m_pOnglets->blockSignals(true);
    m_pOnglets->addTab(page->windowTitle());
    m_pOnglets->blockSignals(false);
}

int CPropertySheetSizable::GetPageCount() const
{
    return static_cast<int>(m_vPages.size());
}

CPropertyPageSizable* CPropertySheetSizable::GetPage(int index) const
{
    // Null for an index out of range, which callers use as "no page": the tab bar signals -1 when
    // it has no current tab.
    return (index >= 0 && index < GetPageCount()) ? m_vPages[static_cast<std::size_t>(index)] : nullptr;
}

void CPropertySheetSizable::SetTabText(int index, const QString& texte)
{
    if (index >= 0 && index < m_pOnglets->count())
        m_pOnglets->setTabText(index, texte);
}

void CPropertySheetSizable::SetActivePage(int index)
{
    CPropertyPageSizable* page = GetPage(index);
    if (!page)
        return;
    // Activating the page already shown skips the refusal test but still places it again and calls
    // its OnSetActive.
    if (CPropertyPageSizable* ancienne = GetPage(m_nActive); ancienne && ancienne != page)
    {
        // The page left saves its data first; a page that refuses stays shown, its tab with it.
        if (!ancienne->OnKillActive())
        {
            // After a click the bar already stands on the new tab. It is put back with its signals
            // blocked, or the change would call this method again.
            m_pOnglets->blockSignals(true);
            m_pOnglets->setCurrentIndex(m_nActive);
            m_pOnglets->blockSignals(false);
            return;
        }
        ancienne->hide();
    }
    m_nActive = index;
    m_pOnglets->blockSignals(true);
    m_pOnglets->setCurrentIndex(index);
    m_pOnglets->blockSignals(false);
    // The zone's geometry is in the sheet's coordinates, as the page's must be. resizeEvent
    // resizes only the active page itself, so a page takes up the current size here.
    page->setGeometry(m_pZonePages->geometry());
    // Called before show(), so that the page can bring its contents up to date before it appears.
    page->OnSetActive();
    page->show();
}

void CPropertySheetSizable::GetSizeDelta(int largeur, int hauteur, int& dx, int& dy) const
{
    // Going from 600 x 450 to 700 x 500 gives 100 and 50; shrinking gives negative values.
    dx = largeur - m_DernierClient.width();
    dy = hauteur - m_DernierClient.height();
}

void CPropertySheetSizable::Affecte_OngletsBoutons(bool boutons, bool uneLigne)
{
    // Only stored here: OnInitDialog passes them to the tab bar, so the call must come before
    // DoModal.
    m_bOngletsBoutons = boutons;
    m_bOngletsUneLigne = uneLigne;
}

bool CPropertySheetSizable::OnInitDialog()
{
    // Every page is initialised before the first one is activated below.
    for (CPropertyPageSizable* page : m_vPages)
        page->OnInitDialog();
    m_TailleMinimale = size();
    if (m_bRedimensionnable)
        setMinimumSize(m_TailleMinimale);
    else
        setFixedSize(m_TailleMinimale);
    // A filled m_ClientInitial is what lets resizeEvent start working. With both rectangles equal,
    // a resize event at the starting size moves nothing.
    m_ClientInitial = rect();
    m_DernierClient = m_ClientInitial;
    // One visible button, labelled "OK", that ends the sheet with Cancel.
    if (QPushButton* annuler = Donne_Bouton(ID_CANCEL); annuler && Donne_Bouton(ID_HELP))
    {
        annuler->setText("OK");
        annuler->setEnabled(true);
        annuler->move(MARGE, annuler->y());
    }
    for (const int id : {ID_OK, ID_HELP, ID_APPLY_NOW})
        if (QPushButton* bouton = Donne_Bouton(id))
            bouton->hide();
    m_pOnglets->setDocumentMode(m_bOngletsBoutons);
    m_pOnglets->setUsesScrollButtons(m_bOngletsUneLigne);
    m_pOnglets->setExpanding(!m_bOngletsBoutons);
    // The tabs were added with signals blocked, so no page has been activated by the bar; the
    // first one is activated explicitly.
    if (GetPageCount() > 0)
        SetActivePage(0);
    return true;
}

int CPropertySheetSizable::DoModal()
{
    OnInitDialog();
    // The one button left visible goes through reject(), so it ends with 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPropertySheetSizable::reject()
{
    // Escape and the window's close box also arrive here through QDialog, so a page that refuses
    // keeps the sheet open for them too.
    if (CPropertyPageSizable* active = GetPage(m_nActive); active && !active->OnQueryCancel())
        return;
    QDialog::reject();
}

void CPropertySheetSizable::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before OnInitDialog there is no reference size to take a difference from.
    if (!m_bRedimensionnable || m_ClientInitial.isEmpty())
        return;
    const int largeur = event->size().width();
    const int hauteur = event->size().height();
    if (largeur == 0 && hauteur == 0)
        return;
    for (CPropertyPageSizable* page : m_vPages)
        page->OnSheetSize(0, largeur, hauteur);
    int dx = 0;
    int dy = 0;
    GetSizeDelta(largeur, hauteur, dx, dy);
    m_pOnglets->resize(m_pOnglets->width() + dx, m_pOnglets->height() + dy);
    // Only y changes: the buttons keep their distance from the bottom edge and their place from
    // the left. Hidden ones move as well.
    for (const int id : {ID_OK, ID_CANCEL, ID_APPLY_NOW, ID_HELP})
        if (QPushButton* bouton = Donne_Bouton(id))
            bouton->move(bouton->x(), bouton->y() + dy);
    m_pZonePages->resize(m_pZonePages->width() + dx, m_pZonePages->height() + dy);
    if (CPropertyPageSizable* active = GetPage(m_nActive))
        active->resize(active->width() + dx, active->height() + dy);
    // Updated last, so that the next event yields only its own step; otherwise the same difference
    // would be added again.
    m_DernierClient = rect();
    update();
}
