#pragma once

#include "shell/DialogMsg.h"

class CFilterEdit;
class CLensAdjustment;

// Shows a lens adjustment: the distances, focal length and wedge it was
// computed from, the wedge, carrier and lens actions, and their instruction
// text in the message line. It changes nothing: "OK" and "Cancel" close it.
class CLensAdjustmentDialog : public CDialogMsg
{
    Q_OBJECT

  public:
    static constexpr unsigned IDD = 219;
    static constexpr int IDC_MESSAGE = 1441;
    static constexpr int IDC_CALE_INITIALE = 1483;
    static constexpr int IDC_MESURE = 1484;
    static constexpr int IDC_ATTENDU = 1485;
    static constexpr int IDC_FOCALE = 1486;
    static constexpr int IDC_RATIO = 1493;
    static constexpr int IDC_TOUR_LENTILLE = 1600;
    static constexpr int IDC_TOUR_BAS = 1602;
    static constexpr int IDC_TOUR_HAUT = 1604;
    static constexpr int IDC_CALE = 1606;
    static constexpr int IDC_DIRECTION_BAS = 1607;
    static constexpr int IDC_DIRECTION_HAUT = 1608;
    static constexpr int IDC_DIRECTION_LENTILLE = 1609;
    static constexpr int IDC_DIRECTION_CALE = 1610;
    static constexpr int IDC_GROUPE_LENTILLE = 1627;
    static constexpr int IDC_GROUPE_CALE_ENTREE = 1628;
    static constexpr int IDC_GROUPE_CALE = 1629;
    static constexpr int IDC_LIBELLE_CALE = 1630;
    static constexpr int IDC_LIBELLE_LENTILLE = 1632;
    static constexpr int IDC_GROUPE_FOCALE = 1633;
    static constexpr int IDC_GROUPE_BAS = 1637;
    static constexpr int IDC_GROUPE_HAUT = 1638;

    // The adjustment stays the caller's and must outlive the dialog.
    CLensAdjustmentDialog(CLensAdjustment* adjustment, QWidget* parent = nullptr);

    CFilterEdit* Donne_Nombre(int controlId) const;
    // The text a control shows.
    QString Donne_Texte(int controlId) const;

  protected:
    bool OnInitDialog() override;

  private:
    void Construit();
    void DonneesVersControles();

    CLensAdjustment* m_Reglage;
};
