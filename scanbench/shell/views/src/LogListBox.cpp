#include "shell/LogListBox.h"

#include "platform/clipboard.h"

#include <QAbstractListModel>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

enum Role
{
    RoleCouleurTexte = Qt::UserRole + 1,
    RoleCouleurFond,
};

QColor DepuisColorref(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QString Texte(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The store as a Qt list model: one row per line.
class CLogListModel : public QAbstractListModel
{
  public:
    using QAbstractListModel::QAbstractListModel;

    CLogLines lines;
    QSize taille{1, 16};

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(lines.Donne_NbLignes());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role)
        {
        case Qt::DisplayRole:
            return Texte(lines.GetLineText(index.row()));
        case RoleCouleurTexte:
            return lines.Donne_CouleurTexte(index.row());
        case RoleCouleurFond:
            return lines.Donne_CouleurFond(index.row());
        case Qt::SizeHintRole:
            return taille;
        default:
            return {};
        }
    }

    CLogLines::Ajout add(int textColour, int backColour, const std::string& text)
    {
        if (lines.SeraRefusee())
            return {};
        if (const std::size_t old = lines.LignesALiberer())
        {
            beginRemoveRows({}, 0, static_cast<int>(old) - 1);
            lines.SupprimeAnciennes(old);
            endRemoveRows();
        }
        const int row = rowCount();
        beginInsertRows({}, row, row);
        CLogLines::Ajout ajout = lines.AddLine(textColour, backColour, text);
        endInsertRows();
        return ajout;
    }

    int insert(int index, const std::string& text)
    {
        if (lines.SeraRefusee() || lines.Donne_NbLignes() >= lines.Donne_Capacite())
            return -1;
        const int row = (index < 0 || index > rowCount()) ? rowCount() : index;
        beginInsertRows({}, row, row);
        const int added = lines.InsertLine(row, text);
        endInsertRows();
        return added;
    }

    bool remove(int index)
    {
        if (index < 0 || index >= rowCount())
            return false;
        beginRemoveRows({}, index, index);
        lines.DeleteLine(index);
        endRemoveRows();
        return true;
    }

    void clear()
    {
        beginResetModel();
        lines.Clear();
        endResetModel();
    }
};

namespace
{

// Paints a line in its colours (the highlight ones when selected) with the list's tab stops.
class LogLineDelegate : public QStyledItemDelegate
{
  public:
    explicit LogLineDelegate(CLogListBox& list) : QStyledItemDelegate(&list), m_List(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        const QColor fond =
            selected ? palette.color(QPalette::Highlight)
                     : DepuisColorref(CLogLines::Couleur(index.data(RoleCouleurFond).toInt(), 0xFFFFFF));
        const QColor texte =
            selected ? palette.color(QPalette::HighlightedText)
                     : DepuisColorref(CLogLines::Couleur(index.data(RoleCouleurTexte).toInt(), 0));
        painter->fillRect(option.rect, fond);
        QTextOption format(Qt::AlignLeft | Qt::AlignVCenter);
        format.setWrapMode(QTextOption::NoWrap);
        QList<qreal> stops;
        for (int stop : m_List.Donne_Tabulations())
            stops.append(stop);
        format.setTabArray(stops);
        painter->setPen(texte);
        painter->setFont(option.font);
        painter->drawText(QRectF(option.rect), index.data(Qt::DisplayRole).toString(), format);
        if (option.state & QStyle::State_HasFocus)
        {
            QPen pen(texte, 1, Qt::DotLine);
            painter->setPen(pen);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

  private:
    CLogListBox& m_List;
};

} // namespace

CLogListBox::CLogListBox(QWidget* parent) : QListView(parent), m_Modele(new CLogListModel(this))
{
    setModel(m_Modele);
    setItemDelegate(new LogLineDelegate(*this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_Tabulations.resize(kNbTabulations);
    for (int i = 0; i < kNbTabulations; ++i)
        m_Tabulations[static_cast<std::size_t>(i)] = (i + 1) * 8 * 7;
    m_Modele->taille = QSize(1, fontMetrics().height());
}

CLogListBox::~CLogListBox() = default;

const CLogLines& CLogListBox::Donne_Lignes() const
{
    return m_Modele->lines;
}

void CLogListBox::CalculeTabulations()
{
    const int largeurC = fontMetrics().horizontalAdvance(QLatin1Char('c'));
    for (int i = 0; i < kNbTabulations; ++i)
        m_Tabulations[static_cast<std::size_t>(i)] = (i + 1) * largeurC * m_LargeurTab;
}

void CLogListBox::NoteLargeur(const std::string& text)
{
    std::vector<int> stops = m_Tabulations;
    stops.push_back(0);
    const int largeur =
        fontMetrics().size(Qt::TextExpandTabs | Qt::TextSingleLine, Texte(text), 0, stops.data()).width();
    const int w = largeur + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (w <= m_LargeurMax)
        return;
    m_LargeurMax = w;
    m_Modele->taille.setWidth(w / 32 + w);
    scheduleDelayedItemsLayout();
}

int CLogListBox::AddLine(int textColour, int backColour, const std::string& text)
{
    const CLogLines::Ajout ajout = m_Modele->add(textColour, backColour, text);
    if (ajout.index < 0)
        return -1;
    NoteLargeur(m_Modele->lines.GetLineText(ajout.index));
    scrollTo(m_Modele->index(ajout.index), QAbstractItemView::PositionAtTop);
    if (selectionMode() == QAbstractItemView::SingleSelection)
        clearSelection();
    return ajout.index;
}

int CLogListBox::AddLinef(int textColour, int backColour, const char* format, ...)
{
    char texte[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(texte, sizeof texte, format ? format : "", arguments);
    va_end(arguments);
    return AddLine(textColour, backColour, texte);
}

int CLogListBox::InsertLine(int index, const std::string& text)
{
    return m_Modele->insert(index, text);
}

bool CLogListBox::DeleteLine(int index)
{
    return m_Modele->remove(index);
}

int CLogListBox::GetCount() const
{
    return m_Modele->rowCount();
}

std::string CLogListBox::GetLineText(int index) const
{
    return m_Modele->lines.GetLineText(index);
}

int CLogListBox::FindLine(int start, const std::string& text, bool exact) const
{
    return m_Modele->lines.FindLine(start, text, exact);
}

int CLogListBox::SelectLine(int start, const std::string& text, bool exact)
{
    const int found = FindLine(start, text, exact);
    if (found >= 0)
    {
        const QModelIndex index = m_Modele->index(found);
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    return found;
}

void CLogListBox::SetColors(bool on)
{
    m_Modele->lines.SetColors(on);
}

void CLogListBox::SetTabWidth(int characters)
{
    m_LargeurTab = characters;
    CalculeTabulations();
    viewport()->update();
}

void CLogListBox::SetCapacity(std::size_t lines)
{
    m_Modele->lines.SetCapacity(lines);
}

int CLogListBox::GetVisibleLineCount() const
{
    const QFontMetrics metrics = fontMetrics();
    const int ligne = metrics.height() + metrics.leading();
    return ligne > 0 ? viewport()->height() / ligne : 0;
}

void CLogListBox::Clear()
{
    m_Modele->clear();
    m_LargeurMax = 0;
    m_Modele->taille.setWidth(1);
    horizontalScrollBar()->setValue(0);
    scheduleDelayedItemsLayout();
}

void CLogListBox::SetFont(const QFont& font, bool redraw)
{
    setFont(font);
    m_Modele->taille = QSize(1, QFontMetrics(font).height());
    m_LargeurMax = 0;
    CalculeTabulations();
    scheduleDelayedItemsLayout();
    if (redraw)
        viewport()->update();
}

std::vector<int> CLogListBox::LignesSelectionnees() const
{
    std::vector<int> rows;
    const auto selected = selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CLogListBox::OnEditCopy()
{
    const std::string texte = m_Modele->lines.TexteCopie(LignesSelectionnees());
    if (!texte.empty())
        platform::current_clipboard().setText(texte);
}

void CLogListBox::OnEditSelectAll()
{
    selectAll();
}

void CLogListBox::OnEditClear()
{
    Clear();
}

void CLogListBox::OnHelp()
{
    emit helpRequested();
}

void CLogListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        return OnEditCopy();
    if (event->matches(QKeySequence::SelectAll))
        return OnEditSelectAll();
    if (event->matches(QKeySequence::HelpContents))
        return OnHelp();
    QListView::keyPressEvent(event);
}

void CLogListBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_MenuContextuel == -1)
        return QListView::contextMenuEvent(event);
    QMenu menu(this);
    menu.addAction(tr("&Copy"), this, &CLogListBox::OnEditCopy);
    menu.addAction(tr("Select &All"), this, &CLogListBox::OnEditSelectAll);
    menu.addAction(tr("C&lear"), this, &CLogListBox::OnEditClear);
    menu.addSeparator();
    menu.addAction(tr("&Help"), this, &CLogListBox::OnHelp);
    menu.exec(event->globalPos());
}

void AjouteLigneLogLimitee(CLogListBox& list, int textColour, int backColour, const char* text, int max)
{
    if (list.GetCount() > max - 1)
        list.DeleteLine(0);
    list.AddLine(textColour, backColour, text ? text : "");
    list.viewport()->repaint();
}
