#pragma once

#include <QWidget>

#include <vector>

class QButtonGroup;
class QPushButton;
class QScrollArea;

// The main sheet's tabs: stacked in as many rows as their widths need, or in
// one scrolling row (the sheet's choice on an 800 x 600 screen).
class CBarreOnglets : public QWidget
{
    Q_OBJECT

  public:
    explicit CBarreOnglets(bool uneRangee, QWidget* parent = nullptr);

    int AjouteOnglet(const QString& texte);
    void RetireOnglet(int index);
    int Donne_NbOnglets() const { return static_cast<int>(m_vOnglets.size()); }
    int Donne_NbRangees() const { return m_nRangees; }
    int Donne_HauteurRangee() const;
    void Active(int index);
    int Donne_Actif() const;
    QString Donne_Texte(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void OngletActive(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Dispose();

    bool m_bUneRangee;
    QWidget* m_pSurface;
    QScrollArea* m_pDefilement = nullptr;
    QButtonGroup* m_pGroupe;
    std::vector<QPushButton*> m_vOnglets;
    int m_nRangees = 0;
};
