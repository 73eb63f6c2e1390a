#pragma once

#include "measure/MeasureSeries.h"

#include <QObject>
#include <QRect>

#include <string>

class CPropertyPageSizable;
class QLineEdit;
class QListWidget;
class QWidget;

// The sheet's size change as it stands before its pages take it; (0, 0) without a sheet.
void DeltaFeuille(const CPropertyPageSizable& page, int largeur, int hauteur, int& dx, int& dy);

// A list of checkable lines that a series fills; the series' writes never come
// back as the operator's notifications.
class CListeCochable : public IListeSerie
{
  public:
    explicit CListeCochable(QListWidget* liste) : m_pListe(liste) {}

    void Vide() override;
    void AjouteLigne(const std::string& texte) override;
    void CocheLigne(int index, bool coche) override;
    void SelectionneEnHaut(int index) override;

  private:
    QListWidget* m_pListe;
};

// A line edit a series writes one line into.
class CLigneSerie : public ITexteSerie
{
  public:
    explicit CLigneSerie(QLineEdit* ligne) : m_pLigne(ligne) {}

    void Affecte_Texte(const std::string& texte) override;

  private:
    QLineEdit* m_pLigne;
};

// The ids of a page's position history controls.
struct SIdsHistorique
{
    int groupe;
    int effacer;
    int libellePrecedent;
    int precedent;
    int libelleActuel;
    int liste;
    int actuel;
};

// The position history of a tool page: the series' lines in a checkable list
// (the checks are the series', set again after every click), the previous
// position's line, the selected line, and the index where the page stores its
// result: the series' current index, or the line the operator selected.
class CHistoriquePositions : public QObject
{
    Q_OBJECT

  public:
    // The controls laid out in zone of the page: the group, "Clear Positions
    // History", "Previous :" with its line, "Actual :", the list and the
    // selected line under it.
    CHistoriquePositions(QWidget& page, const SIdsHistorique& ids, const QString& titre, const QRect& zone);

    // The series whose lines the list shows, whether the history shows, and a
    // second series cleared with the first.
    void Affecte_Series(CMeasureSeries* lignes, bool montree, CMeasureSeries* seconde = nullptr);
    CMeasureSeries* Donne_Serie() const { return m_pSerie; }
    int Donne_Index() const { return m_nIndex; }

    void Remplit();
    void AffichePrecedente();
    void Coche();
    // Shown or hidden as the series were given; the list takes clicks only when shown.
    void Montre();
    // The list and its group follow the sheet's height, the line under the list moves with it.
    void SuitHauteur(int dy);
    // The value at the history index of the series; nothing at -1.
    void Stocke(CMeasureSeries* serie, double valeur) const;

    void OnEfface();
    // The list's selection or a check changed.
    void OnListe();

    QListWidget* Donne_Liste() const { return m_pListe; }
    const SIdsHistorique& Donne_Ids() const { return m_Ids; }

  private:
    QWidget& m_Page;
    SIdsHistorique m_Ids;
    QListWidget* m_pListe;
    QLineEdit* m_pPrecedent;
    QLineEdit* m_pActuel;
    CListeCochable m_Liste;
    CLigneSerie m_Precedente;
    CLigneSerie m_Actuelle;
    CMeasureSeries* m_pSerie = nullptr;
    CMeasureSeries* m_pSeconde = nullptr;
    int m_nIndex = -1;
    bool m_bMontree = false;
};
