/*
 * Paints a scrolling list of coloured text lines and handles its mouse, keyboard, clipboard and
 * context menu. The text and colours live in m_Lignes, while m_Selection holds one flag per row
 * and must change in step with it whenever rows are added or removed. Positions are counted in
 * rows: m_Haut is the first row shown and m_Courant the cursor row or -1. Changes to the rows go
 * through MetAJourBarres, which fits the scroll bars to m_Haut and m_Etendue, and scrollContentsBy
 * brings the user's scrolling back into m_Haut.
 */
#include "shell/LogListBox.h"

#include "shell/DiagnosticInterface.h"
#include "shell/TableChaines.h"

#include "platform/clipboard.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace
{

// A COLORREF keeps red in its lowest byte, then green, then blue, so 0x0000FF gives QColor(255, 0,
// 0).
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

CLogListBox::CLogListBox(QWidget* parent) : QAbstractScrollArea(parent)
{
    m_Tabulations.resize(kNbTabulations);
    // The starting stops are 56, 112, 168 and so on, as CalculeTabulations would give for a tab
    // width of 8 and a 'c' 7 pixels wide.
    for (int i = 0; i < kNbTabulations; ++i)
        m_Tabulations[static_cast<std::size_t>(i)] = (i + 1) * 8 * 7;
    // Kept at 1 or more because viewport heights and mouse positions are divided by it.
    m_HauteurLigne = std::max(1, fontMetrics().height());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    MetAJourBarres();
}

CLogListBox::~CLogListBox() = default;

int CLogListBox::GetCount() const
{
    return static_cast<int>(m_Lignes.Donne_NbLignes());
}

// Highest row that may stand at the top with the last page still full: 100 rows of 20 pixels in a
// 205 pixel viewport show 10 whole rows, which gives 90.
int CLogListBox::HautMax() const
{
    return std::max(0, GetCount() - std::max(1, viewport()->height() / m_HauteurLigne));
}

void CLogListBox::MetAJourBarres()
{
    const int visibles = std::max(1, viewport()->height() / m_HauteurLigne);
    QScrollBar* vertical = verticalScrollBar();
    vertical->setPageStep(visibles);
    // The range goes before the value, because setValue clamps to the range in force and would cut
    // a top row that lies beyond the old maximum.
    vertical->setRange(0, HautMax());
    vertical->setValue(m_Haut);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setRange(0, std::max(0, m_Etendue - viewport()->width()));
}

void CLogListBox::SetTopIndex(int index)
{
    m_Haut = std::clamp(index, 0, HautMax());
    MetAJourBarres();
    viewport()->update();
}

void CLogListBox::scrollContentsBy(int, int)
{
    m_Haut = verticalScrollBar()->value();
    viewport()->update();
}

void CLogListBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_Haut = std::min(m_Haut, HautMax());
    MetAJourBarres();
}

// Empty for an index out of range. With m_Haut at 3 and 20 pixel rows, row 5 starts at y 40.
QRect CLogListBox::ItemRect(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const int largeur = std::max(m_Etendue, viewport()->width());
    return QRect(-horizontalScrollBar()->value(), (index - m_Haut) * m_HauteurLigne, largeur, m_HauteurLigne);
}

void CLogListBox::CalculeTabulations()
{
    const int largeurC = fontMetrics().horizontalAdvance(QLatin1Char('c'));
    for (int i = 0; i < kNbTabulations; ++i)
        m_Tabulations[static_cast<std::size_t>(i)] = (i + 1) * largeurC * m_LargeurTab;
}

// Lets the widest line set the horizontal extent. The scroll bar's thickness and then 1/32 are
// added, so a w of 320 gives an m_Etendue of 330. Deleting a line does not lower it, but Clear
// does.
void CLogListBox::NoteLargeur(const std::string& text)
{
    std::vector<int> stops = m_Tabulations;
    // QFontMetrics::size expects its tab array to end with a zero.
    stops.push_back(0);
    const int largeur =
        fontMetrics().size(Qt::TextExpandTabs | Qt::TextSingleLine, Texte(text), 0, stops.data()).width();
    const int w = largeur + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (w <= m_LargeurMax)
        return;
    m_LargeurMax = w;
    m_Etendue = w / 32 + w;
}

// Drops the oldest rows and shifts the row indexes to match: with 4 rows gone, a cursor on 10
// moves to 6 and one on 2 becomes -1. count must not exceed the size of m_Selection, and the bars
// are left to the caller.
void CLogListBox::OublieAnciennes(std::size_t count)
{
    m_Lignes.SupprimeAnciennes(count);
    const auto n = static_cast<int>(count);
    m_Selection.erase(m_Selection.begin(), m_Selection.begin() + n);
    m_Courant = m_Courant >= n ? m_Courant - n : -1;
    m_Haut = std::max(0, m_Haut - n);
}

int CLogListBox::AddLine(int textColour, int backColour, const std::string& text)
{
    // A refusal is tested before old rows are dropped, so a refused line costs nothing.
    if (m_Lignes.SeraRefusee())
        return -1;
    OublieAnciennes(m_Lignes.LignesALiberer());
    const CLogLines::Ajout ajout = m_Lignes.AddLine(textColour, backColour, text);
    m_Selection.push_back(false);
    NoteLargeur(m_Lignes.GetLineText(ajout.index));
    if (!m_Multiple)
        SetCurSel(-1);
    // SetTopIndex clamps to HautMax, so the newest row ends up at the bottom of a full view.
    SetTopIndex(ajout.index);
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

// A non-zero idChaine makes the loaded string the format, and format then only anchors va_start.
// The arguments must therefore match the placeholders of the loaded string. The result is cut to
// 1023 bytes.
int CLogListBox::AddLinef(int textColour, int backColour, unsigned idChaine, const char* format, ...)
{
    const std::string chaine = idChaine != 0 ? ChargeChaine(idChaine) : std::string(format ? format : "");
    char texte[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(texte, sizeof texte, chaine.c_str(), arguments);
    va_end(arguments);
    return AddLine(textColour, backColour, texte);
}

int CLogListBox::InsertLine(int index, const std::string& text)
{
    const int added = m_Lignes.InsertLine(index, text);
    if (added < 0)
        return -1;
    m_Selection.insert(m_Selection.begin() + added, false);
    // The cursor follows its row: on 5, an insertion at 3 moves it to 6.
    if (m_Courant >= added)
        ++m_Courant;
    MetAJourBarres();
    viewport()->update();
    return added;
}

bool CLogListBox::DeleteLine(int index)
{
    if (!m_Lignes.DeleteLine(index))
        return false;
    m_Selection.erase(m_Selection.begin() + index);
    if (m_Courant == index)
        m_Courant = -1;
    else if (m_Courant > index)
        --m_Courant;
    m_Haut = std::min(m_Haut, HautMax());
    MetAJourBarres();
    viewport()->update();
    return true;
}

std::string CLogListBox::GetLineText(int index) const
{
    return m_Lignes.GetLineText(index);
}

int CLogListBox::FindLine(int start, const std::string& text, bool exact) const
{
    return m_Lignes.FindLine(start, text, exact);
}

// In multiple mode the match replaces the selection but the cursor stays where it was, because
// SetSel does not move it. In single mode SetCurSel moves both.
int CLogListBox::SelectLine(int start, const std::string& text, bool exact)
{
    const int found = FindLine(start, text, exact);
    if (found < 0)
        return -1;
    if (m_Multiple)
    {
        std::fill(m_Selection.begin(), m_Selection.end(), false);
        SetSel(found, true);
    }
    else
    {
        SetCurSel(found);
    }
    RendVisible(found);
    return found;
}

void CLogListBox::SetMultipleSelection(bool multiple)
{
    m_Multiple = multiple;
    std::fill(m_Selection.begin(), m_Selection.end(), false);
    viewport()->update();
}

// In multiple mode the cursor row counts even when unselected. In single mode it counts only while
// its flag is set, so clearing the flags is enough to report -1.
int CLogListBox::GetCurSel() const
{
    if (m_Multiple)
        return m_Courant;
    return m_Courant >= 0 && GetSel(m_Courant) ? m_Courant : -1;
}

// An index out of range clears the selection, but the cursor is dropped only in single mode.
void CLogListBox::SetCurSel(int index)
{
    std::fill(m_Selection.begin(), m_Selection.end(), false);
    if (index >= 0 && index < GetCount())
    {
        m_Selection[static_cast<std::size_t>(index)] = true;
        m_Courant = index;
    }
    else if (!m_Multiple)
    {
        m_Courant = -1;
    }
    viewport()->update();
}

bool CLogListBox::GetSel(int index) const
{
    return index >= 0 && index < GetCount() && m_Selection[static_cast<std::size_t>(index)];
}

// In single mode a false selected clears the selection whatever the index. In multiple mode -1
// addresses all rows, and other indexes out of range change nothing.
void CLogListBox::SetSel(int index, bool selected)
{
    if (!m_Multiple)
        return SetCurSel(selected ? index : -1);
    if (index == -1)
        std::fill(m_Selection.begin(), m_Selection.end(), selected);
    else if (index >= 0 && index < GetCount())
        m_Selection[static_cast<std::size_t>(index)] = selected;
    viewport()->update();
}

std::vector<int> CLogListBox::GetSelItems() const
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < m_Selection.size(); ++i)
        if (m_Selection[i])
            rows.push_back(static_cast<int>(i));
    return rows;
}

void CLogListBox::SetColors(bool on)
{
    m_Lignes.SetColors(on);
}

void CLogListBox::SetTabWidth(int characters)
{
    m_LargeurTab = characters;
    CalculeTabulations();
    viewport()->update();
}

void CLogListBox::SetCapacity(std::size_t lines)
{
    m_Lignes.SetCapacity(lines);
}

// Counts the leading, unlike the scrolling code: 200 pixels with a height of 18 and a leading of 2
// give 10 here but 11 by m_HauteurLigne.
int CLogListBox::GetVisibleLineCount() const
{
    const QFontMetrics metrics = fontMetrics();
    const int ligne = metrics.height() + metrics.leading();
    return ligne > 0 ? viewport()->height() / ligne : 0;
}

void CLogListBox::Clear()
{
    m_Lignes.Clear();
    m_Selection.clear();
    m_Courant = -1;
    m_Haut = 0;
    m_LargeurMax = 0;
    m_Etendue = 0;
    MetAJourBarres();
    viewport()->update();
}

void CLogListBox::SetFont(const QFont& font, bool redraw)
{
    setFont(font);
    m_HauteurLigne = std::max(1, QFontMetrics(font).height());
    // Widths measured in the old font no longer compare, so the next line added sets the extent
    // afresh. m_Etendue keeps its value until then.
    m_LargeurMax = 0;
    CalculeTabulations();
    MetAJourBarres();
    if (redraw)
        viewport()->update();
}

void CLogListBox::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    QTextOption format(Qt::AlignLeft | Qt::AlignVCenter);
    format.setWrapMode(QTextOption::NoWrap);
    QList<qreal> stops;
    for (int stop : m_Tabulations)
        stops.append(stop);
    format.setTabArray(stops);
    const QPalette& couleurs = palette();
    // One row more than fits whole, so that a row cut by the bottom edge is painted too.
    const int dernier = std::min(GetCount(), m_Haut + viewport()->height() / m_HauteurLigne + 1);
    for (int row = m_Haut; row < dernier; ++row)
    {
        const QRect rect = ItemRect(row);
        const bool selected = GetSel(row);
        const QColor fond =
            selected ? couleurs.color(QPalette::Highlight)
                     : DepuisColorref(CLogLines::Couleur(m_Lignes.Donne_CouleurFond(row), 0xFFFFFF));
        const QColor texte = selected
                                 ? couleurs.color(QPalette::HighlightedText)
                                 : DepuisColorref(CLogLines::Couleur(m_Lignes.Donne_CouleurTexte(row), 0));
        painter.fillRect(rect, fond);
        painter.setPen(texte);
        painter.drawText(QRectF(rect), Texte(m_Lignes.GetLineText(row)), format);
        if (row == m_Courant && hasFocus())
        {
            painter.setPen(QPen(texte, 1, Qt::DotLine));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
}

// Scrolls by the least needed: with 10 visible rows starting at 5, asking for row 25 puts row 16
// at the top.
void CLogListBox::RendVisible(int index)
{
    const int visibles = std::max(1, viewport()->height() / m_HauteurLigne);
    if (index < m_Haut)
        SetTopIndex(index);
    else if (index >= m_Haut + visibles)
        SetTopIndex(index - visibles + 1);
}

// Clamping lets the keys pass any target, so Up and Down from a cursor of -1 both land on row 0.
// In multiple mode the selection stays as it is and Space toggles the row reached.
void CLogListBox::DeplaceCurseur(int index)
{
    if (GetCount() == 0)
        return;
    index = std::clamp(index, 0, GetCount() - 1);
    if (m_Multiple)
        m_Courant = index;
    else
        SetCurSel(index);
    RendVisible(index);
    viewport()->update();
}

void CLogListBox::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const int row = m_Haut + static_cast<int>(event->position().y()) / m_HauteurLigne;
    if (row < 0 || row >= GetCount())
        return QAbstractScrollArea::mousePressEvent(event);
    // Other buttons leave the selection alone, so a right click keeps the rows that Copy will
    // take.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_Multiple)
    {
        m_Courant = row;
        SetSel(row, !GetSel(row));
    }
    else
    {
        SetCurSel(row);
    }
}

void CLogListBox::OnEditCopy()
{
    const std::string texte = m_Lignes.TexteCopie(GetSelItems());
    if (!texte.empty())
        platform::current_clipboard().setText(texte);
}

void CLogListBox::OnEditSelectAll()
{
    if (m_Multiple)
        SetSel(-1, true);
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
    const int visibles = std::max(1, viewport()->height() / m_HauteurLigne);
    switch (event->key())
    {
    case Qt::Key_Up:
        return DeplaceCurseur(m_Courant - 1);
    case Qt::Key_Down:
        return DeplaceCurseur(m_Courant + 1);
    case Qt::Key_PageUp:
        return DeplaceCurseur(m_Courant - visibles);
    case Qt::Key_PageDown:
        return DeplaceCurseur(m_Courant + visibles);
    case Qt::Key_Home:
        return DeplaceCurseur(0);
    case Qt::Key_End:
        return DeplaceCurseur(GetCount() - 1);
    case Qt::Key_Space:
        if (m_Multiple && m_Courant >= 0)
            return SetSel(m_Courant, !GetSel(m_Courant));
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CLogListBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_MenuContextuel == -1)
        return QAbstractScrollArea::contextMenuEvent(event);
    QMenu menu(this);
    menu.addAction(tr("&Copy"), this, &CLogListBox::OnEditCopy);
    menu.addAction(tr("Select &All"), this, &CLogListBox::OnEditSelectAll);
    menu.addAction(tr("C&lear"), this, &CLogListBox::OnEditClear);
    menu.addSeparator();
    menu.addAction(tr("&Help"), this, &CLogListBox::OnHelp);
    menu.exec(event->globalPos());
}

// With max at 100 and 100 rows present, row 0 goes before the new line is added and the count
// stays at 100. One row goes per call, so a list already above max does not shrink to it.
void AjouteLigneLogLimitee(CLogListBox& list, int textColour, int backColour, const char* text, int max)
{
    if (list.GetCount() > max - 1)
        list.DeleteLine(0);
    list.AddLine(textColour, backColour, text ? text : "");
    // repaint draws at once, so the line shows even if the caller is slow to return to the event
    // loop.
    list.viewport()->repaint();
}

// The deletion is made on list but the new line goes through display, so display must write to
// that same list for this to be a replacement.
void RemplaceDerniereLigneLog(CLogListBox& list, CDiagnosticInterface& display, const char* text)
{
    if (list.GetCount() > 0)
        list.DeleteLine(list.GetCount() - 1);
    display.AddLogLine(text);
}
