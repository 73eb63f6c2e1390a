#pragma once

#include "shell/FolderNameBuilder.h"

#include "platform/message_box.h"

#include <QDialog>

class CColorButton;
class QLabel;
class QLineEdit;

// "Folder Builder Configuration": edits a copy of a folder-name rule with a
// live sample name; OK writes the copy back to the caller's rule.
class CEditFolderBuilder : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int IDC_PREFIXE = 1405;
    static constexpr int IDC_EXEMPLE = 1406;
    static constexpr int IDC_INDEX = 1407;
    static constexpr int IDC_DATE_INDEX = 1408;
    static constexpr int IDC_DATE_HEURE = 1409;
    static constexpr int IDC_GARBAGE = 1410;

    CEditFolderBuilder(CFolderNameBuilder& rule, QWidget* parent);

    // IDOK (the caller's rule now the edited one) or IDCANCEL (unchanged).
    int DoModal();

    const CFolderNameBuilder& Donne_Copie() const { return m_Copie; }
    QLineEdit* Donne_EditPrefixe() const { return m_Prefixe; }
    QLabel* Donne_Exemple() const { return m_Exemple; }
    CColorButton* Donne_BoutonSuffixe(int mode) const;
    CColorButton* Donne_BoutonOK() const { return m_OK; }
    CColorButton* Donne_BoutonAnnuler() const { return m_Annuler; }

  private:
    void Rafraichit();
    void OnPrefixeChange(const QString& text);
    void OnSuffixe(int mode);

    CFolderNameBuilder& m_Regle;
    CFolderNameBuilder m_Copie;
    QLineEdit* m_Prefixe;
    QLabel* m_Exemple;
    CColorButton* m_Suffixes[4];
    CColorButton* m_OK;
    CColorButton* m_Annuler;
};
