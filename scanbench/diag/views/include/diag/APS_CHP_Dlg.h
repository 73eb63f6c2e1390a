#pragma once

#include "diag/ApsChpFid.h"

#include <QDialog>

#include <cstdint>

class CFilterEdit;
class QPushButton;

// "APS FID": the FID of the cartridge to check, its two parts side by side. OK gives IDOK and stores
// FID1 x 1000 + FID2 into the caller's number, Cancel gives 0. The rules live in CApsChpFid.
class CAPS_CHP_Dlg : public QDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 236;
    static constexpr int IDC_FID1 = 1438;
    static constexpr int IDC_FID2 = 1439;

    CAPS_CHP_Dlg(std::int32_t* fid, QWidget* parent = nullptr);

    // IDOK (1) after OK, 0 after Cancel or Escape.
    int DoModal();

    CFilterEdit* Donne_Premier() const { return m_pPremier; }
    CFilterEdit* Donne_Second() const { return m_pSecond; }
    QPushButton* Donne_OK() const { return m_pOK; }
    QPushButton* Donne_Annuler() const { return m_pAnnuler; }

  private:
    void OnChange(int champ);
    void OnOK();

    std::int32_t* m_pFid;
    CApsChpFid m_Fid;
    CFilterEdit* m_pPremier = nullptr;
    CFilterEdit* m_pSecond = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pAnnuler = nullptr;
};
