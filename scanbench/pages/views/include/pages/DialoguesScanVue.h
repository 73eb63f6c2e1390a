#pragma once

#include "pages/EditCorrectCoulAndSharp.h"
#include "pages/MissframingDial.h"

#include <QDialog>

#include <map>

class QAbstractButton;
class QCheckBox;
class QPushButton;

// The colour and sharpness panel on screen: three step buttons a row, the two
// switches, OK and CANCEL, over CEditCorrectCoulAndSharp.
class CEditCorrectCoulAndSharpVue : public QDialog
{
    Q_OBJECT

  public:
    CEditCorrectCoulAndSharpVue(CEditCorrectCoulAndSharp& dialogue, QWidget* parent = nullptr);

    // IDOK after the dialog copied its objects back, else IDCANCEL.
    int DoModal();
    QAbstractButton* Donne_Bouton(int id) const;

  private:
    void Rafraichit();

    CEditCorrectCoulAndSharp& m_Dialogue;
    std::map<int, QPushButton*> m_Boutons;
    QCheckBox* m_pCouleur;
    QCheckBox* m_pNettete;
};

// The missframing dialog on screen: the step buttons and the painted picture.
class CMissframingDialVue : public QDialog
{
    Q_OBJECT

  public:
    CMissframingDialVue(CMissframingDial& dialogue, QWidget* parent = nullptr);

    // 1 (OK), 1460 ("Continue") or 2 (Cancel).
    int DoModal();
    QAbstractButton* Donne_Bouton(int id) const;
    QWidget* Donne_Zone() const { return m_pZone; }

  private:
    class Zone;

    CMissframingDial& m_Dialogue;
    std::map<int, QPushButton*> m_Boutons;
    QWidget* m_pZone;
};
