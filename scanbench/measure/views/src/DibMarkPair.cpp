/*
 * Keeps two marks on one picture and the dashed line between them, driven by a state from 0 to 2.
 * In states 1 and 2 moves go to the second mark, otherwise to the first. Drawing also needs an
 * accepted mode and both marks visible.
 */
#include "measure/DibMarkPair.h"

#include <QPainter>
#include <QPen>

namespace
{

std::unique_ptr<CDibMark> NouvelleMarque(int resourceId, bool icon, CDib* image)
{
    auto marque = std::make_unique<CDibMark>(resourceId, icon, image);
    marque->Charge(CDibMarkPair::ICONE_MARQUE, true);
    marque->Affecte_PointChaud(16, 16);
    marque->Affecte_Dib(image);
    return marque;
}

void Cache(CDibMark& marque)
{
    marque.Affecte_Visible(false);
}

} // namespace

CDibMarkPair::CDibMarkPair(int resourceId, bool icon, CDib* image)
    : m_Marque1(NouvelleMarque(resourceId, icon, image)), m_Marque2(NouvelleMarque(resourceId, icon, image))
{
}

void CDibMarkPair::Affecte_Dib(CDib* image)
{
    m_Marque1->Affecte_Dib(image);
    m_Marque2->Affecte_Dib(image);
}

CDibMark& CDibMarkPair::Donne_MarqueCourante()
{
    return (m_Etat == 1 || m_Etat == 2) ? *m_Marque2 : *m_Marque1;
}

bool CDibMarkPair::Affecte_PositionCourante(int x, int y)
{
    return Donne_MarqueCourante().Affecte_Position(x, y);
}

void CDibMarkPair::Affecte_Actif(bool actif)
{
    m_Actif = actif;
    if (!actif)
    {
        Cache(*m_Marque1);
        Cache(*m_Marque2);
    }
}

void CDibMarkPair::Affecte_Etat(int etat)
{
    if (m_Etat == 1)
    {
        // In state 1 the current mark is the second one, so it starts on top of the first and the
        // line grows from there.
        const QPoint premier = m_Marque1->Donne_Position();
        Affecte_PositionCourante(premier.x(), premier.y());
    }
    else if (m_Etat != 2)
    {
        Cache(*m_Marque1);
        Cache(*m_Marque2);
    }
    m_Etat = etat;
}

void CDibMarkPair::EtatSuivant()
{
    // The new state is stored first because Affecte_Etat tests the stored one: 0 to 1 puts the
    // second mark on the first, 1 to 2 moves nothing, 2 to 0 hides both.
    if (m_Etat >= 0 && m_Etat <= 2)
        m_Etat = (m_Etat + 1) % 3;
    Affecte_Etat(m_Etat);
}

void CDibMarkPair::Draw(QPainter& painter, QPoint p1, QPoint p2) const
{
    if ((m_Mode != 1 && m_Mode != 2) || (m_Etat != 1 && m_Etat != 2) || !m_Marque1->EstVisible() ||
        !m_Marque2->EstVisible())
        return;
    m_Marque1->Draw(painter, p1);
    m_Marque2->Draw(painter, p2);
    const QPen avant = painter.pen();
    // White dashes, then black ones shifted by one pixel, stay readable on any background.
    painter.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
    painter.drawLine(p1, p2);
    painter.setPen(avant);
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
    painter.drawLine(p1 + QPoint(1, 1), p2 + QPoint(1, 1));
    painter.setPen(avant);
}
