#pragma once

#include "shell/LogLines.h"

#include <QListView>

#include <string>
#include <vector>

class CLogListModel;
class QMenu;

// A list of log lines in sixteen text and background colours, with tab
// stops, a context menu and copy, select-all, clear and help commands. The
// lines themselves are a CLogLines store.
class CLogListBox : public QListView
{
    Q_OBJECT

  public:
    static constexpr int kNbTabulations = 100;

    explicit CLogListBox(QWidget* parent = nullptr);
    ~CLogListBox() override;

    // The index of the line, -1 when it was dropped (see CLogLines).
    int AddLine(int textColour, int backColour, const std::string& text);
    int AddLine(const std::string& text) { return AddLine(0, 1, text); }
    // printf-style, formatted into at most 1023 characters.
    int AddLinef(int textColour, int backColour, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    int InsertLine(int index, const std::string& text);
    bool DeleteLine(int index);
    int GetCount() const;
    std::string GetLineText(int index) const;

    int FindLine(int start, const std::string& text, bool exact) const;
    int FindLinePrefix(int start, const std::string& text) const { return FindLine(start, text, false); }
    int FindLineExact(int start, const std::string& text) const { return FindLine(start, text, true); }
    // Selects (and shows) the line found; its index or -1.
    int SelectLine(int start, const std::string& text, bool exact);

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
    const std::vector<int>& Donne_Tabulations() const { return m_Tabulations; }
    const CLogLines& Donne_Lignes() const;

  public slots:
    void OnEditCopy();
    void OnEditSelectAll();
    void OnEditClear();
    void OnHelp();

  signals:
    // The help command: the owner answers with the help of what the list shows.
    void helpRequested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void CalculeTabulations();
    void NoteLargeur(const std::string& text);
    std::vector<int> LignesSelectionnees() const;

    CLogListModel* m_Modele;
    int m_LargeurMax = 0;
    int m_LargeurTab = 8;
    std::vector<int> m_Tabulations;
    int m_MenuContextuel = -1;
};

// Adds a line to a log that keeps at most max lines: the oldest goes first,
// and the list is redrawn at once.
void AjouteLigneLogLimitee(CLogListBox& list, int textColour, int backColour, const char* text,
                           int max = 5000);
