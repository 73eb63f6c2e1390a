#pragma once

#include "graph/CustomFramer.h"

#include "platform/message_box.h"

#include <QDialog>

class QComboBox;
class QRadioButton;

// "Custom Framing": the operator cuts a prescanned band into frames by hand,
// choosing the tool and, for new frames, a width ratio.
class CustomFramerDlg : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int IDC_FRAMER = 1401;
    static constexpr int IDC_SELECT = 1873;
    static constexpr int IDC_RESHAPE = 1876;
    static constexpr int IDC_ERASE = 1380;
    static constexpr int IDC_RATIO = 1875;

    CustomFramerDlg(std::unique_ptr<CDib> image, std::uint32_t longueurMin, std::uint32_t longueurMax);

    // IDOK or IDCANCEL; after IDOK the frames are read from Framer().
    int DoModal();

    CCustomFramer& Framer() { return *m_Framer; }
    QComboBox* Rapport() const { return m_Rapport; }
    QRadioButton* BoutonSelection() const { return m_Selection; }
    QRadioButton* BoutonRemodelage() const { return m_Remodelage; }
    QRadioButton* BoutonEffacement() const { return m_Effacement; }

  private:
    CCustomFramer* m_Framer;
    QComboBox* m_Rapport;
    QRadioButton* m_Selection;
    QRadioButton* m_Remodelage;
    QRadioButton* m_Effacement;
};
