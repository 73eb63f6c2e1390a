#pragma once

#include <QDialog>
#include <QPointer>

class CBarreOnglets;
class CMonApp;
class QPushButton;
class QStackedWidget;

// The main window: one modal sheet of pages under a bar of tabs, with its
// Close button below. Every command and close request goes to the owner.
class CMonSheet : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int ID_CLOSE = 1;
    static constexpr int ID_CANCEL = 2;
    static constexpr int WM_CLOSE_COMMANDE = 16;

    // Multi-row tabs, one scrolling row when the screen is 800 x 600.
    explicit CMonSheet(QWidget* parent = nullptr);
    ~CMonSheet() override;

    void Affecte_Proprietaire(CMonApp* owner) { m_pProprietaire = owner; }
    CMonApp* Donne_Proprietaire() const { return m_pProprietaire; }

    // Pages of the shell's page classes follow the sheet's protocol: initialised
    // when first shown, told when they become active, asked when they are left.
    void AddPage(QWidget* page, const QString& legende);
    // Takes the page out of the sheet (the caller keeps it). Without activeSuivante the
    // page after a removed active one is only shown, not told it is active.
    void RemovePage(int index, bool activeSuivante = true);
    int GetPageCount() const;
    QWidget* GetPage(int index) const;
    // Nothing when the active page refuses to be left.
    void SetActivePage(int index);
    int GetActiveIndex() const;
    CBarreOnglets& Donne_Onglets() const { return *m_pOnglets; }

    QPushButton& Donne_BoutonOK() const { return *m_pOK; }
    QPushButton& Donne_BoutonCancel() const { return *m_pCancel; }
    QPushButton& Donne_BoutonClose() const { return *m_pClose; }
    // A button's command id (1 for Close, as the sheet relabels it).
    static int IdBouton(const QPushButton& bouton);
    static void AffecteIdBouton(QPushButton& bouton, int id);

    // The system menu's Close: command 1, its answer ignored.
    void FermetureSysteme();
    // The owner's OnSheetInitDialog, once the buttons are in place.
    void InitDialog();

    static bool EstEcran800x600(const QSize& ecran);
    // The sheet's first size: what its tabs and pages ask for, at least plancher, within the screen (a
    // longer page scrolls).
    QSize TailleInitiale(const QSize& plancher) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void Commande(int id);
    void Active(int index);

    CMonApp* m_pProprietaire = nullptr;
    CBarreOnglets* m_pOnglets;
    QStackedWidget* m_pPages;
    QPointer<QWidget> m_pPageActive; // the page last told it is active
    QPushButton* m_pOK;
    QPushButton* m_pCancel;
    QPushButton* m_pClose;
};
