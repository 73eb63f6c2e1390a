#pragma once

#include "shell/DibMark.h"

#include <QPoint>

#include <memory>

class CDib;
class QPainter;

// Two marks placed one after the other on a picture to measure between them,
// with the placing state that tells which one the mouse moves: 0 nothing
// placed, 1 the first placed, 2 both placed.
class CDibMarkPair
{
  public:
    static constexpr int ICONE_MARQUE = 222;

    CDibMarkPair(int resourceId, bool icon, CDib* image);
    CDibMarkPair(const CDibMarkPair&) = delete;
    CDibMarkPair& operator=(const CDibMarkPair&) = delete;

    void Affecte_Dib(CDib* image);
    CDibMark& Donne_Marque1() { return *m_Marque1; }
    CDibMark& Donne_Marque2() { return *m_Marque2; }
    const CDibMark& Donne_Marque1() const { return *m_Marque1; }
    const CDibMark& Donne_Marque2() const { return *m_Marque2; }
    QPoint Donne_PositionMarque1() const { return m_Marque1->Donne_Position(); }
    QPoint Donne_PositionMarque2() const { return m_Marque2->Donne_Position(); }
    // The second mark in states 1 and 2, the first in any other.
    CDibMark& Donne_MarqueCourante();
    bool Affecte_PositionCourante(int x, int y);

    bool EstVide() const { return m_Etat == 0; }
    bool EstComplet() const { return m_Etat == 2; }
    bool EstActif() const { return m_Actif; }
    // Inactive hides both marks; the state stays.
    void Affecte_Actif(bool actif);
    // Acts on the state stored before the call, then stores the new one.
    void Affecte_Etat(int etat);
    int Donne_Etat() const { return m_Etat; }
    // A click of the operator: 0 -> 1 -> 2 -> 0.
    void EtatSuivant();
    int Donne_Mode() const { return m_Mode; }

    // Both marks at their screen points joined by a dashed line, white over black.
    void Draw(QPainter& painter, QPoint p1, QPoint p2) const;

  private:
    bool m_Actif = false;
    std::unique_ptr<CDibMark> m_Marque1;
    std::unique_ptr<CDibMark> m_Marque2;
    int m_Mode = 1;
    int m_Etat = 0;
};
