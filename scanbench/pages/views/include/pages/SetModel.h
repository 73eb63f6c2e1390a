#pragma once

#include "pages/ModelesScanner.h"

#include <QDialog>

#include <string>

class CListesNommees;
class QComboBox;
class QListWidget;

// "Set Scanner Model": the models of the constants with the options of the chosen one. The
// chosen model's text stays readable after the dialog has ended.
class CSetModel : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 323;
    static constexpr int IDC_MODELE = 1863;
    static constexpr int IDC_PROPRIETES = 1864;

    // The application's named lists and constants.
    explicit CSetModel(std::string modele, QWidget* parent = nullptr);
    CSetModel(std::string modele, const CListesNommees* listes, LecteurConstante constante,
              QWidget* parent = nullptr);

    const std::string& Donne_Modele() const { return m_strModele; }

  private:
    void OnSelChangeModele();

    std::string m_strModele;
    const CListesNommees* m_pListes;
    LecteurConstante m_Constante;
    QComboBox* m_pModele;
    QListWidget* m_pProprietes;
};
