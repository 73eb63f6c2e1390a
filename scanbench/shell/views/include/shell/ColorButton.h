#pragma once

#include "platform/win_types.h"

#include <QAbstractButton>
#include <QColor>

// The flat button of the service pages, lit while the mouse is over it. One
// class serves as push button, check box, member of a radio group over a
// range of sibling ids (see ControlId.h), and colour swatch.
class CColorButton : public QAbstractButton
{
    Q_OBJECT

  public:
    enum Type
    {
        TypePoussoir = 0,
        TypeCase = 2,
        TypeRadio = 4,
        TypeCouleur = 11,
    };

    explicit CColorButton(QWidget* parent = nullptr);
    CColorButton(const QString& text, QWidget* parent = nullptr);

    // A radio button of the group of sibling colour buttons with ids first to last.
    void Init(int firstId, int lastId);
    void Affecte_Type(int type);
    int Donne_Type() const { return m_Type; }
    unsigned char Donne_Etat() const { return m_Etat; }
    // Sets the state and redraws.
    void Affecte_Etat(unsigned char state);
    // A colour swatch painted with colour (0x00BBGGRR).
    void Affecte_Couleur(COLORREF colour);

    bool EstSurvole() const { return m_Survole; }
    bool EstEnfonce() const { return m_Enfonce; }

    // Each component times factor, truncated and held to 255.
    static QColor Multiplie(const QColor& colour, double factor);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void DecocheGroupe();
    void DessineRadioOuCase(QPainter& painter);
    void DessineCouleur(QPainter& painter);
    void DessineInactif(QPainter& painter);
    void DessinePoussoir(QPainter& painter);
    void DessineTexteCentre(QPainter& painter, const QColor& colour, QPoint offset);

    bool m_Enfonce = false;
    int m_Type = TypePoussoir;
    unsigned char m_Etat = 0;
    int m_PremierId = 0;
    int m_DernierId = 0;
    COLORREF m_Couleur = 0;
    bool m_Survole = false;
};
