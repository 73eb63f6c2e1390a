#pragma once

#include "shell/LogLines.h"

#include <QAbstractScrollArea>

class CDiagnosticInterface;

#include <deque>
#include <string>
#include <vector>

// A list box of log lines in sixteen text and background colours, with tab
// stops, a context menu and copy, select-all, clear and help commands. It
// draws its lines itself, one fixed height each, as an owner-drawn list box
// does; the lines are a CLogLines store.
class CLogListBox : public QAbstractScrollArea
{
    Q_OBJECT

  public:
    static constexpr int kNbTabulations = 100;

    explicit CLogListBox(QWidget* parent = nullptr);
    ~CLogListBox() override;

    // The index of the line, -1 when it was dropped (see CLogLines). The new
    // line is scrolled to the top of the view; a single-selection list loses
    // its selection.
    int AddLine(int textColour, int backColour, const std::string& text);
    int AddLine(const std::string& text) { return AddLine(0, 1, text); }
    // printf-style, formatted into at most 1023 characters.
    int AddLinef(int textColour, int backColour, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The same with the string of that id of the program's table as the format; id 0 takes
    // format.
    int AddLinef(int textColour, int backColour, unsigned idChaine, const char* format, ...);
    int InsertLine(int index, const std::string& text);
    bool DeleteLine(int index);
    int GetCount() const;
    std::string GetLineText(int index) const;

    int FindLine(int start, const std::string& text, bool exact) const;
    int FindLinePrefix(int start, const std::string& text) const { return FindLine(start, text, false); }
    int FindLineExact(int start, const std::string& text) const { return FindLine(start, text, true); }
    // Selects (and shows) the line found; its index or -1.
    int SelectLine(int start, const std::string& text, bool exact);

    // Selection as the dialog sets it: one line, or any number.
    void SetMultipleSelection(bool multiple);
    bool EstSelectionMultiple() const { return m_Multiple; }
    // Single selection: the selected line (-1: none); selecting -1 clears it.
    int GetCurSel() const;
    void SetCurSel(int index);
    bool GetSel(int index) const;
    void SetSel(int index, bool selected);
    std::vector<int> GetSelItems() const;

    int GetTopIndex() const { return m_Haut; }
    void SetTopIndex(int index);
    // Where the line is drawn in the viewport (empty past the end).
    QRect ItemRect(int index) const;
    int GetItemHeight() const { return m_HauteurLigne; }

    void SetColors(bool on);
    void SetTabWidth(int characters);
    int GetVisibleLineCount() const;
    // The number of lines past which the oldest ones go.
    void SetCapacity(std::size_t lines);
    virtual void Clear();
    // Sets the font and the line height; the tab stops follow the font.
    virtual void SetFont(const QFont& font, bool redraw = true);
    // -1: no context menu.
    void SetContextMenuId(int id) { m_MenuContextuel = id; }
    int Donne_LargeurMax() const { return m_LargeurMax; }
    int Donne_Etendue() const { return m_Etendue; }
    const std::vector<int>& Donne_Tabulations() const { return m_Tabulations; }
    const CLogLines& Donne_Lignes() const { return m_Lignes; }

  public slots:
    void OnEditCopy();
    void OnEditSelectAll();
    void OnEditClear();
    void OnHelp();

  signals:
    // The help command: the owner answers with the help of what the list shows.
    void helpRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CalculeTabulations();
    void NoteLargeur(const std::string& text);
    void OublieAnciennes(std::size_t count);
    void MetAJourBarres();
    void DeplaceCurseur(int index);
    void RendVisible(int index);
    int HautMax() const;

    CLogLines m_Lignes;
    std::deque<bool> m_Selection;
    bool m_Multiple = false;
    int m_Courant = -1; // the caret line
    int m_Haut = 0;     // the first line shown
    int m_HauteurLigne = 16;
    int m_LargeurMax = 0;
    int m_Etendue = 0; // horizontal extent in pixels
    int m_LargeurTab = 8;
    std::vector<int> m_Tabulations;
    int m_MenuContextuel = -1;
};

// Adds a line to a log that keeps at most max lines: the oldest goes first,
// and the list is redrawn at once.
void AjouteLigneLogLimitee(CLogListBox& list, int textColour, int backColour, const char* text,
                           int max = 5000);
// A display's progress line that overwrites the previous one: the last line
// goes, then the display's own AddLogLine (an override included) adds the new one.
void RemplaceDerniereLigneLog(CLogListBox& list, CDiagnosticInterface& display, const char* text);
