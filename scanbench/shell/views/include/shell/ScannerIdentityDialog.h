#pragma once

#include "shell/DialogMsg.h"
#include "shell/ScannerIdentity.h"

#include <string>

class CFilterEdit;
class QRadioButton;

// Edits a scanner's identity: a copy is edited, written back to the caller's
// identity and operator name only on an OK that passes the identity check.
class CScannerIdentityDialog : public CDialogMsg
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 197;

    explicit CScannerIdentityDialog(QWidget* parent = nullptr);
    ~CScannerIdentityDialog() override;

    // Before the dialog runs.
    void Affecte_Identite(CScannerIdentity* identity, std::string* operatorName);

    CFilterEdit* Donne_Edit(int controlId) const;
    const CScannerIdentity& Donne_IdentiteTravail() const { return m_Travail; }

  public slots:
    void OnOK();
    void OnCancel();
    void OnReset();

  protected:
    bool OnInitDialog() override;
    void done(int result) override;

  private:
    void Construit();
    void Filtre();
    void Remplit();
    void Relit();
    void FocaliseEchec();
    void CoinInitialQuitte(int controlId);
    CFilterEdit* Ajoute(int controlId);

    CScannerIdentity m_Travail;
    std::string m_NomOperateur;
    CScannerIdentity* m_Identite = nullptr;
    std::string* m_Operateur = nullptr;
    QRadioButton* m_RigiditeOK = nullptr;
    QRadioButton* m_RigiditeNOK = nullptr;
};
