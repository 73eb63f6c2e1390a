#pragma once

#include <QDialog>
#include <QRect>

class CPropertyPageSizable;
class QPushButton;
class QTabBar;

// A property sheet the operator can resize: every page hears of each size
// change, the tabs and the active page grow with it, the standard buttons
// follow the bottom edge, and the window never gets smaller than at
// initialisation. One visible button, "OK", ends it with Cancel.
class CPropertySheetSizable : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int ID_OK = 1;
    static constexpr int ID_CANCEL = 2;
    static constexpr int ID_HELP = 9;
    static constexpr int ID_APPLY_NOW = 0x3021;

    CPropertySheetSizable(const QString& legende, QWidget* parent, bool redimensionnable);
    ~CPropertySheetSizable() override;

    void AddPage(CPropertyPageSizable* page);
    int GetPageCount() const;
    CPropertyPageSizable* GetPage(int index) const;
    void SetActivePage(int index);
    int GetActiveIndex() const { return m_nActive; }
    void SetTabText(int index, const QString& texte);
    QTabBar& Donne_Onglets() const { return *m_pOnglets; }
    QPushButton* Donne_Bouton(int id) const;

    // The change from the last handled size to this one.
    void GetSizeDelta(int largeur, int hauteur, int& dx, int& dy) const;

    virtual bool OnInitDialog();
    // Runs the sheet modal after its initialisation: IDOK or IDCANCEL.
    int DoModal();

    bool EstRedimensionnable() const { return m_bRedimensionnable; }
    const QRect& Donne_ClientInitial() const { return m_ClientInitial; }
    const QRect& Donne_DernierClient() const { return m_DernierClient; }
    void Affecte_DernierClient(const QRect& client) { m_DernierClient = client; }
    bool EstOngletsBoutons() const { return m_bOngletsBoutons; }
    bool EstOngletsUneLigne() const { return m_bOngletsUneLigne; }

    // Cancel, Escape and the close box: ends only when the current page agrees.
    void reject() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void Affecte_OngletsBoutons(bool boutons, bool uneLigne);

  private:
    void Dispose();

    QRect m_ClientInitial;
    QRect m_DernierClient;
    QSize m_TailleMinimale;
    bool m_bRedimensionnable;
    bool m_bOngletsBoutons = false;
    bool m_bOngletsUneLigne = false;
    QTabBar* m_pOnglets;
    QWidget* m_pZonePages;
    std::vector<CPropertyPageSizable*> m_vPages;
    std::vector<QPushButton*> m_vBoutons;
    int m_nActive = -1;
};
