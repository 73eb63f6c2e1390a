#pragma once

#include "graph/GraphBaseClass.h"
#include "graph/GraphProps.h"
#include "graph/PointViewBar.h"
#include "graph/PropertySheet.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "General": the visible range and three display options.
class CGraphPropertyPage : public CPropertyPage
{
    Q_OBJECT
  public:
    CGraphPropertyPage();

    bool OnKillActive() override;
    void OnSetActive() override;

    double m_x1 = 0.0;
    double m_x2 = 0.0;
    double m_y1 = 0.0;
    double m_y2 = 0.0;
    BOOL m_PointMarks = FALSE;
    BOOL m_MouseCoordinates = FALSE;
    BOOL m_Axis = FALSE;

    QLineEdit* m_EditX1;
    QLineEdit* m_EditX2;
    QLineEdit* m_EditY1;
    QLineEdit* m_EditY2;
    QCheckBox* m_CheckPointMarks;
    QCheckBox* m_CheckMouse;
    QCheckBox* m_CheckAxis;
};

// "Axis": title, unit and precision (0 to 10) of each axis.
class CAxisPropertyPage : public CPropertyPage
{
    Q_OBJECT
  public:
    static constexpr int MAX_PRECISION = 10;

    CAxisPropertyPage();

    bool OnKillActive() override;
    void OnSetActive() override;

    std::string m_XTitle;
    int m_XPrecision = 0;
    std::string m_XUnit;
    int m_YPrecision = 0;
    std::string m_YTitle;
    std::string m_YUnit;

    QLineEdit* m_EditXTitle;
    QLineEdit* m_EditXUnit;
    QLineEdit* m_EditXPrecision;
    QLineEdit* m_EditYTitle;
    QLineEdit* m_EditYUnit;
    QLineEdit* m_EditYPrecision;
};

class CGraphicsPropertyPage;

// The curve list of the "Graphs" page draws the page's copies.
class CGraphPropsComboBox : public CGraphComboBox
{
    Q_OBJECT
  public:
    CGraphPropsComboBox(CGraphicsPropertyPage* page, QWidget* parent);
    const CGraphProps* CurveForItem(int item) const override;

  private:
    CGraphicsPropertyPage* m_Page;
};

// "Graphs": colour, title and visibility of each curve, edited on copies.
class CGraphicsPropertyPage : public CPropertyPage, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    explicit CGraphicsPropertyPage(GraphModel& chart);

    void OnSetActive() override;
    // The copy selected in the list, null without selection.
    CGraphProps* SelectedCopy() const;
    // Gives each copy's display properties to the chart curve in its slot.
    void ApplyTo(GraphModel& chart) const;

    void OnSelectionChanged(int item);
    void OnColor();
    void OnTitle();
    void OnHide();
    void OnShowAll();

    std::vector<std::unique_ptr<CGraphProps>> m_Copies;
    std::string m_TitleText;

    CGraphPropsComboBox* m_List;
    QLineEdit* m_EditTitle;
    QPushButton* m_ButtonColor;
    QPushButton* m_ButtonTitle;
    QPushButton* m_ButtonHide;
    QPushButton* m_ButtonShowAll;

  private:
    void UpdateHideCaption();
    bool m_Filled = false;
};

// "Title": a one-line prompt for a curve's title.
class CGraphTitlePrompt : public QDialog
{
    Q_OBJECT
  public:
    explicit CGraphTitlePrompt(QWidget* parent);
    // IDOK with m_Text taken from the edit, else IDCANCEL.
    int DoModal();

    std::string m_Text;
    QLineEdit* m_Edit;
};

// The standard refusal of a number outside its range, shown to the operator.
void ShowRangeRefusal(int min, int max);
