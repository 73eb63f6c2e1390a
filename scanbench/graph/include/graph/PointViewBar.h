#pragma once

#include "graph/GraphBaseClass.h"
#include "graph/GraphNotices.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDockWidget>
#include <QStyledItemDelegate>
#include <QTableView>

#include <string>

class CGraphProps;

// Draws a curve item: swatch of its colour, then its title (shared by the
// curve selectors of the bar and of the "Graphs" page).
class GraphItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  protected:
    // The curve an item stands for; null draws nothing.
    virtual const CGraphProps* CurveOf(const QModelIndex& index) const = 0;
};

// A drop-down list of curves: each item's data is the curve's index in the
// chart; it has no text of its own.
class CGraphComboBox : public QComboBox, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    static constexpr int ITEM_HEIGHT = 20;

    explicit CGraphComboBox(QWidget* parent);
    // The curve index of an item, -1 when there is none.
    int CurveAt(int item) const;
    // The item holding that curve, -1 when none does.
    int FindCurve(int curve) const;
    void AddCurveItem(int curve);
    // Draws item i (its swatch and title).
    virtual const CGraphProps* CurveForItem(int item) const;
    QString CurveTitle(int item) const;
    // The width that shows every item whole, swatch, title and arrow: a legend sized to its curves.
    int WidthForTitles() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The rows of the point list: only a count; each cell's text is asked of the
// bar when it is shown.
class PointListModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit PointListModel(class CPointViewBar* bar);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int GetItemCount() const { return m_Count; }
    void SetItemCount(int count);
    void InsertItem(int row);
    void DeleteItem(int row);
    void DeleteAllItems();
    void RedrawItems(int first, int last);

  private:
    class CPointViewBar* m_Bar;
    int m_Count = 0;
};

class C3DListCtrl : public QTableView, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    explicit C3DListCtrl(QWidget* parent);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The "Points" bar docked beside the plot: a curve selector above a
// two-column list of the selected curve's points.
class CPointViewBar : public QDockWidget, public GraphNoticeReceiver, public virtual CGraphBaseClass
{
    Q_OBJECT
  public:
    static constexpr int ID_SELECTOR = 11005;
    static constexpr int ID_LIST = 11006;

    explicit CPointViewBar(QWidget* parentFrame);

    void OnGraphNotify(WPARAM code, LPARAM lParam) override;
    void AddMenuItems(GraphMenu* menu) override;
    void OnMenuCommand(UINT id) override;

    // The curve of the selector's current item, -1 without selection.
    int SelectedCurve() const;
    // Cell text of the list: the point's x (column 0) or y (1) truncated, "%d".
    std::string CellText(int row, int column) const;
    void Refill(GraphModel* chart = nullptr);
    bool UpdatesOn() const { return m_Updates; }

    CGraphComboBox* GetSelector() const { return m_Selector; }
    C3DListCtrl* GetList() const { return m_List; }
    PointListModel* GetListModel() const { return m_Model; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A change while redraw is clear and the bar shown must not repaint.
    template <typename Change> void Quietly(BOOL redraw, Change change);
    GraphModel* Chart(const GRAPH_NOTICE* notice) const;
    void RepaintSelector();

    CGraphComboBox* m_Selector;
    C3DListCtrl* m_List;
    PointListModel* m_Model;
    bool m_Updates = true;
};
