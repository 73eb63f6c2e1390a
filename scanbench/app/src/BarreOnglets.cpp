/*
 * Lays out checkable buttons as tabs and reports clicks through OngletActive. A tab's index is its
 * position in m_vOnglets and also its id in the button group, so the two have to change together.
 * Dispose places the buttons again after a tab is added or removed and when the width changes.
 */
#include "app/BarreOnglets.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

CBarreOnglets::CBarreOnglets(bool uneRangee, QWidget* parent)
    : QWidget(parent), m_bUneRangee(uneRangee), m_pGroupe(new QButtonGroup(this))
{
    if (m_bUneRangee)
    {
        m_pDefilement = new QScrollArea(this);
        m_pDefilement->setFrameShape(QFrame::NoFrame);
        m_pDefilement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_pDefilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Made without a parent because setWidget hands it to the scroll area.
        m_pSurface = new QWidget;
        m_pDefilement->setWidget(m_pSurface);
    }
    else
        m_pSurface = new QWidget(this);
    m_pGroupe->setExclusive(true);
    // idClicked follows clicks only, so a tab checked through Active sends no signal back.
    connect(m_pGroupe, &QButtonGroup::idClicked, this, &CBarreOnglets::OngletActive);
}

int CBarreOnglets::AjouteOnglet(const QString& texte)
{
    auto* onglet = new QPushButton(texte, m_pSurface);
    onglet->setCheckable(true);
    onglet->setFocusPolicy(Qt::TabFocus);
    m_vOnglets.push_back(onglet);
    m_pGroupe->addButton(onglet, static_cast<int>(m_vOnglets.size()) - 1);
    // A child added to a parent already on screen stays hidden until shown.
    onglet->show();
    Dispose();
    return static_cast<int>(m_vOnglets.size()) - 1;
}

void CBarreOnglets::RetireOnglet(int index)
{
    if (index < 0 || index >= Donne_NbOnglets())
        return;
    // Ids do not shift by themselves: after removing tab 1 of three, the old tab 2 must answer as
    // 1, so all leave the group and are added again.
    for (QPushButton* onglet : m_vOnglets)
        m_pGroupe->removeButton(onglet);
    delete m_vOnglets[static_cast<std::size_t>(index)];
    m_vOnglets.erase(m_vOnglets.begin() + index);
    for (std::size_t i = 0; i < m_vOnglets.size(); ++i)
        m_pGroupe->addButton(m_vOnglets[i], static_cast<int>(i));
    Dispose();
}

int CBarreOnglets::Donne_HauteurRangee() const
{
    // Without tabs a temporary button is measured, so the bar keeps a height.
    return m_vOnglets.empty() ? QPushButton("X").sizeHint().height()
                              : m_vOnglets.front()->sizeHint().height();
}

void CBarreOnglets::Active(int index)
{
    if (index >= 0 && index < Donne_NbOnglets())
        m_vOnglets[static_cast<std::size_t>(index)]->setChecked(true);
}

int CBarreOnglets::Donne_Actif() const
{
    // Gives -1 when no tab is checked, as after the active one is removed.
    return m_pGroupe->checkedId();
}

QString CBarreOnglets::Donne_Texte(int index) const
{
    return (index >= 0 && index < Donne_NbOnglets()) ? m_vOnglets[static_cast<std::size_t>(index)]->text()
                                                     : QString();
}

// Tabs flow left to right and wrap into a new row when the width is used up.
void CBarreOnglets::Dispose()
{
    const int largeur = std::max(width(), 1);
    const int hauteur = Donne_HauteurRangee();
    int x = 0;
    int rangee = 0;
    for (QPushButton* onglet : m_vOnglets)
    {
        const int w = onglet->sizeHint().width();
        // With a width of 400 and tabs of 150, the third would end at 450 and starts row 1. The
        // test on x keeps a tab wider than the bar from leaving an empty row before it.
        if (!m_bUneRangee && x > 0 && x + w > largeur)
        {
            x = 0;
            ++rangee;
        }
        onglet->setGeometry(x, rangee * hauteur, w, hauteur);
        x += w;
    }
    m_nRangees = m_vOnglets.empty() ? 0 : rangee + 1;
    if (m_bUneRangee)
    {
        // The surface takes the full length of the tabs; once that exceeds the bar, the area
        // scrolls.
        m_pSurface->resize(std::max(x, 1), hauteur);
        m_pDefilement->setGeometry(0, 0, width(), height());
    }
    else
        m_pSurface->setGeometry(0, 0, largeur, std::max(m_nRangees, 1) * hauteur);
    // The number of rows changes the size hint, and the parent's layout has to be told.
    updateGeometry();
}

QSize CBarreOnglets::sizeHint() const
{
    const int hauteur = Donne_HauteurRangee();
    // Room for the scroll bar is counted even while it is hidden, so that it does not cover the
    // tabs.
    if (m_bUneRangee)
        return {400, hauteur + m_pDefilement->horizontalScrollBar()->sizeHint().height()};
    return {400, std::max(m_nRangees, 1) * hauteur};
}

QSize CBarreOnglets::minimumSizeHint() const
{
    // Keeps the full height, so a layout cannot squeeze rows out of sight.
    return {100, sizeHint().height()};
}

void CBarreOnglets::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        Dispose();
}
