/*
 * Shows the points of one chosen curve in a dock, with a selector of curves above a list of X and
 * Y values. Neither widget keeps a copy of the data: a selector item stores a curve's number and
 * the list's model stores a row count, while titles, colours and values are read from the chart at
 * each paint. Changes in the chart come in through OnGraphNotify, which keeps the selector's items
 * and the row count in step with the curves. While the list is frozen the count may fall behind,
 * and Refill brings it back in line on resume.
 */
#include "graph/PointViewBar.h"

#include "graph/GraphWnd.h"

#include "QtColor.h"
#include "toolbase/FonctionsChaines.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// Where an item's title starts, after its swatch; the room kept after it.
constexpr int TITLE_LEFT = 25;
constexpr int TITLE_RIGHT = 4;

// Swatch then title, as an item of a curve selector is drawn.
void DrawCurveItem(QPainter* painter, const QRect& area, bool selected, const QPalette& palette,
                   const CGraphProps& curve)
{
    // Delegates are handed the view's own painter, so the pen and brush set here are put back at
    // the end.
    painter->save();
    // A selected item's fill is one pixel smaller on each side, which leaves the outer pixels for
    // the dotted frame drawn last.
    const QRect item = selected ? area.adjusted(1, 1, -1, -1) : area;
    painter->fillRect(item, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const QColor colour = ToQColor(curve.GetColor());
    QPen pen(colour);
    pen.setWidth(0);
    painter->setPen(pen);
    painter->setBrush(colour);
    // The corners are inclusive and the outline adds a pixel, so the swatch covers left + 2 to
    // left + 22 and the title at left + 25 stays clear of it.
    painter->drawRect(
        QRect(QPoint(area.left() + 2, area.top() + 2), QPoint(area.left() + 21, area.bottom() - 2)));
    painter->setPen(Qt::black);
    const QRect text(QPoint(area.left() + TITLE_LEFT, area.top() + 3), area.bottomRight());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(curve.GetTitle()));
    if (selected)
    {
        painter->setPen(QPen(palette.color(QPalette::HighlightedText), 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// The list's text of a value: truncated towards zero, "%d".
std::string IntegerText(double value)
{
    // clamp passes NaN through unchanged, and converting NaN to int is undefined.
    if (std::isnan(value))
        return "0";
    // Converting a double beyond the range of int is undefined, so the value is limited first: 3e9
    // gives "2147483647", while -2.7 simply gives "-2".
    const double limited =
        std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    return FormateTexte("%d", static_cast<int>(limited));
}

class ComboItemDelegate : public GraphItemDelegate
{
  public:
    explicit ComboItemDelegate(CGraphComboBox* combo) : GraphItemDelegate(combo), m_Combo(combo) {}

  protected:
    const CGraphProps* CurveOf(const QModelIndex& index) const override
    {
        return m_Combo->CurveForItem(index.row());
    }

  private:
    CGraphComboBox* m_Combo;
};

} // namespace

// An item whose curve can't be found is left unpainted, background included.
void GraphItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (const CGraphProps* curve = CurveOf(index))
        DrawCurveItem(painter, option.rect, option.state & QStyle::State_Selected, option.palette, *curve);
}

// The height is the same for each item whatever its title or font, matching the fixed offsets
// DrawCurveItem uses.
QSize GraphItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), CGraphComboBox::ITEM_HEIGHT);
}

CGraphComboBox::CGraphComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new ComboItemDelegate(this));
    setMinimumHeight(ITEM_HEIGHT + 4);
}

// Translates an item's position into a curve number, which differ once curves have been removed.
// An item out of range or without data gives -1.
int CGraphComboBox::CurveAt(int item) const
{
    const QVariant data = itemData(item);
    return data.isValid() ? data.toInt() : -1;
}

// The reverse of CurveAt: the position of the item that stores this curve number, or -1 if there
// is none.
int CGraphComboBox::FindCurve(int curve) const
{
    return findData(curve);
}

void CGraphComboBox::AddCurveItem(int curve)
{
    // The item's text stays empty because the title is read from the curve when drawn, so a
    // renamed curve needs a repaint and no change to the item.
    addItem(QString(), curve);
}

// The pointer is looked up afresh on each call and may be null, so callers test it and don't store
// it.
const CGraphProps* CGraphComboBox::CurveForItem(int item) const
{
    CGraphWnd* chart = GetGraphWnd();
    return chart ? chart->GetCurve(CurveAt(item)) : nullptr;
}

QString CGraphComboBox::CurveTitle(int item) const
{
    const CGraphProps* curve = CurveForItem(item);
    return curve ? QString::fromStdString(curve->GetTitle()) : QString();
}

// The items have no text for Qt to measure, so the widest title is measured here. A title of 80
// pixels asks for a field of 25 + 80 + 4 = 109, to which the style adds its frame and arrow.
int CGraphComboBox::WidthForTitles() const
{
    int title = 0;
    for (int item = 0; item < count(); ++item)
        title = std::max(title, fontMetrics().horizontalAdvance(CurveTitle(item)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize field(TITLE_LEFT + title + TITLE_RIGHT, ITEM_HEIGHT);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, field, this).width();
}

// The style draws the frame and arrow without text, then the current curve's swatch and title go
// into the edit field. With no curve the field stays empty.
void CGraphComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const CGraphProps* curve = CurveForItem(currentIndex());
    if (!curve)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawCurveItem(&painter, field, false, palette(), *curve);
}

PointListModel::PointListModel(CPointViewBar* bar) : QAbstractTableModel(bar), m_Bar(bar) {}

int PointListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must answer 0; otherwise views would take the
    // cells for branches of a tree.
    return parent.isValid() ? 0 : m_Count;
}

int PointListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant PointListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // Nothing is cached: the text comes from the curve on each request, so a changed value needs
    // only a dataChanged signal to appear.
    return QString::fromStdString(m_Bar->CellText(index.row(), index.column()));
}

QVariant PointListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("X") : QStringLiteral("Y");
}

// A reset makes the view drop its selection, so it suits a changed count; RedrawItems serves when
// only values differ. A negative count is taken as 0.
void PointListModel::SetItemCount(int count)
{
    beginResetModel();
    m_Count = std::max(0, count);
    endResetModel();
}

// The count has to change between the begin and end calls, as Qt's views rely on that order. A row
// out of range is moved to the nearest end: with 5 rows, row 9 becomes 5 and appends.
void PointListModel::InsertItem(int row)
{
    row = std::clamp(row, 0, m_Count);
    beginInsertRows(QModelIndex(), row, row);
    ++m_Count;
    endInsertRows();
}

void PointListModel::DeleteItem(int row)
{
    // Unlike an insertion, a removal out of range is ignored, since clamping would remove a
    // different row.
    if (row < 0 || row >= m_Count)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    --m_Count;
    endRemoveRows();
}

void PointListModel::DeleteAllItems()
{
    SetItemCount(0);
}

void PointListModel::RedrawItems(int first, int last)
{
    // With no rows the upper limit below would be -1, under the lower limit 0, which clamp doesn't
    // allow.
    if (m_Count == 0)
        return;
    first = std::clamp(first, 0, m_Count - 1);
    last = std::clamp(last, 0, m_Count - 1);
    emit dataChanged(index(first, 0), index(last, 1), {Qt::DisplayRole});
}

C3DListCtrl::C3DListCtrl(QWidget* parent) : QTableView(parent)
{
    setFrameShadow(QFrame::Sunken);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setSortingEnabled(false);
    // With the row header hidden, the two columns share the whole width and stretch with the dock.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void C3DListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The right button opens the chart's menu and the event stops here, so the table doesn't
    // handle that release.
    if (event->button() == Qt::RightButton)
    {
        ShowGraphContextMenu(this, event->globalPosition().toPoint());
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

CPointViewBar::CPointViewBar(QWidget* parentFrame)
    : QDockWidget(QStringLiteral("Points"), parentFrame), m_Selector(nullptr), m_List(nullptr),
      m_Model(nullptr)
{
    setObjectName(QStringLiteral("Points"));
    auto* contents = new QWidget(this);
    m_Selector = new CGraphComboBox(contents);
    m_List = new C3DListCtrl(contents);
    // The bar is the model's parent and so destroys it; the view only refers to it.
    m_Model = new PointListModel(this);
    m_List->setModel(m_Model);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(m_Selector);
    layout->addWidget(m_List, 1);
    setWidget(contents);
    contents->setMinimumSize(60, 80);
    resize(150, 200);
    // Connected last, once the list and model that Refill uses exist. Changes made to the selector
    // under a QSignalBlocker bypass this refill.
    connect(m_Selector, &QComboBox::currentIndexChanged, this, [this](int) { Refill(); });
}

void CPointViewBar::resizeEvent(QResizeEvent* event)
{
    QDockWidget::resizeEvent(event);
}

void CPointViewBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
    {
        ShowGraphContextMenu(this, event->globalPosition().toPoint());
        return;
    }
    QDockWidget::mouseReleaseEvent(event);
}

int CPointViewBar::SelectedCurve() const
{
    return m_Selector->currentIndex() < 0 ? -1 : m_Selector->CurveAt(m_Selector->currentIndex());
}

// The row is the point's index in the selected curve. A cell is blank when there is no chart or
// curve, or when GetPoint answers below zero.
std::string CPointViewBar::CellText(int row, int column) const
{
    CGraphWnd* chart = GetGraphWnd();
    const CGraphProps* curve = chart ? chart->GetCurve(SelectedCurve()) : nullptr;
    double x = 0.0;
    double y = 0.0;
    if (!curve || curve->GetPoint(row, &x, &y) < 0)
        return {};
    return IntegerText(column == 0 ? x : y);
}

// The notice's sender takes precedence; GetGraphWnd is the fallback when there is no notice or it
// names no sender.
GraphModel* CPointViewBar::Chart(const GRAPH_NOTICE* notice) const
{
    if (notice && notice->sender)
        return notice->sender;
    return GetGraphWnd();
}

// The change runs in all cases, because the model must follow the curve even when no redraw is
// wanted. Only painting is held back meanwhile, and only if the dock isn't hidden.
template <typename Change> void CPointViewBar::Quietly(BOOL redraw, Change change)
{
    const bool hush = !redraw && !isHidden();
    if (hush)
    {
        m_List->setUpdatesEnabled(false);
        m_Selector->setUpdatesEnabled(false);
    }
    change();
    if (hush)
    {
        m_Selector->setUpdatesEnabled(true);
        m_List->setUpdatesEnabled(true);
    }
}

void CPointViewBar::RepaintSelector()
{
    m_Selector->update();
}

// Does nothing while the list is frozen. With an unchanged count the rows are redrawn in place,
// which keeps the selection: 120 points redraw rows 0 to 119. A count of 121 after 120 resets the
// model instead.
void CPointViewBar::Refill(GraphModel* chart)
{
    if (!m_Updates)
        return;
    if (!chart)
        chart = GetGraphWnd();
    const CGraphProps* curve = chart ? chart->GetCurve(SelectedCurve()) : nullptr;
    if (!curve)
    {
        m_Model->DeleteAllItems();
        return;
    }
    const int n = curve->GetCount();
    if (m_Model->GetItemCount() != n)
        m_Model->SetItemCount(n);
    else if (n > 0)
        m_Model->RedrawItems(0, n - 1);
}

void CPointViewBar::OnGraphNotify(WPARAM code, LPARAM lParam)
{
    // This type holds for the point and curve notices only. GN_AXISFORMAT casts lParam to its own
    // structure, and the remaining cases don't read it.
    const auto* notice = reinterpret_cast<const GRAPH_NOTICE*>(lParam);
    switch (code)
    {
    case GN_POINTADDED:
        // Points of other curves aren't listed, and those missed while frozen are picked up by the
        // refill on GN_LISTRESUME.
        if (m_Updates && notice->curve == SelectedCurve())
            Quietly(notice->redraw, [&] { m_Model->InsertItem(notice->point); });
        break;
    case GN_POINTREMOVED:
        if (m_Updates && notice->curve == SelectedCurve())
            Quietly(notice->redraw, [&] { m_Model->DeleteItem(notice->point); });
        break;
    case GN_POINTCHANGED:
        if (m_Updates && notice->curve == SelectedCurve())
            Quietly(notice->redraw, [&] { m_Model->RedrawItems(notice->point, notice->point); });
        break;
    case GN_CURVEADDED:
        Quietly(notice->redraw,
                [&]
                {
                    // A combo box selects the first item added to an empty list by itself and
                    // signals it; the blocker holds that signal back.
                    const QSignalBlocker blocker(m_Selector);
                    m_Selector->AddCurveItem(notice->curve);
                    if (m_Selector->currentIndex() < 0)
                        m_Selector->setCurrentIndex(m_Selector->count() - 1);
                });
        break;
    case GN_CURVEREMOVED:
    {
        const int item = m_Selector->FindCurve(notice->curve);
        if (item < 0)
            break;
        Quietly(notice->redraw,
                [&]
                {
                    // Noted before removeItem, which moves the current index and would make the
                    // comparison meaningless.
                    const bool wasSelected = notice->curve == SelectedCurve();
                    {
                        const QSignalBlocker blocker(m_Selector);
                        m_Selector->removeItem(item);
                        if (m_Selector->count() == 0)
                            m_Selector->setCurrentIndex(-1);
                        else if (wasSelected)
                            m_Selector->setCurrentIndex(0);
                    }
                    // The blocked signal can't refill the list, so it is done here. If another
                    // curve was selected, its rows are still right and stay untouched.
                    if (m_Selector->count() == 0)
                        m_Model->DeleteAllItems();
                    else if (wasSelected)
                        Refill(Chart(notice));
                });
        break;
    }
    case GN_CURVECLEARED:
        // A curve of -1 empties the list whichever curve is selected.
        if (notice->curve == SelectedCurve() || notice->curve == -1)
            Quietly(notice->redraw, [&] { m_Model->DeleteAllItems(); });
        break;
    case GN_VIEWCHANGED:
        RepaintSelector();
        break;
    case GN_AXISFORMAT:
    {
        const auto* axis = reinterpret_cast<const GRAPH_AXIS_NOTICE*>(lParam);
        // Here the redraw flag decides whether the rows are refreshed at all, as no row is added
        // or removed.
        if (axis->redraw)
            Refill(axis->sender);
        break;
    }
    case GN_LISTRESUME:
        // Must be set before falling through, since Refill returns at once while updates are off.
        m_Updates = true;
        [[fallthrough]];
    case GN_REFRESH:
        m_Selector->repaint();
        Refill();
        break;
    case GN_LISTFREEZE:
        m_Updates = false;
        break;
    default:
        break;
    }
}

void CPointViewBar::AddMenuItems(GraphMenu* menu)
{
    menu->AppendItem(ID_GRAPH_PROPERTIES, "Properties");
}

void CPointViewBar::OnMenuCommand(UINT id)
{
    if (id == ID_GRAPH_PROPERTIES)
        RunGraphProperties(this);
}
