#pragma once

#include <QDialog>

#include <string>

class CFilterEdit;
class QGroupBox;
class QLabel;

// Asks for one integer of at most four digits (a test target's expected cross position). The
// caller's value is written each time the edit loses the focus, so Cancel keeps what was typed.
class CVoffsetExpectedPosition : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 283;
    static constexpr int IDC_VALEUR = 1597;
    static constexpr int IDC_GROUPE = 1598;
    static constexpr int IDC_INVITE = 1818;
    static constexpr const char* INVITE_DEFAUT = "Please enter the expected middle cross position";
    static constexpr const char* LEGENDE_DEFAUT = "Middle Cross Position";

    // An empty prompt or caption gives the default one.
    CVoffsetExpectedPosition(const std::string& titre, const std::string& invite, const std::string& legende,
                             int* valeur, QWidget* parent = nullptr);
    ~CVoffsetExpectedPosition() override;

    // Shows the value in the edit and gives it the focus.
    virtual void Affecte_Valeur(int valeur);

  private:
    void FocusPerdu(int id);

    int* m_pValeur;
    CFilterEdit* m_pEdit;
};
