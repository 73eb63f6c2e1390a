/*
 * Stands in for the real window so that a page can be driven without a screen: calls from the page
 * are stored in public fields, which tests read and also preset. The list, its selection and the
 * log behave enough like real controls for the page to read its own changes back. Opening a dialog
 * only notes the request.
 */
#pragma once

#include "diag/DiagnosticPage.h"
#include "graph/GraphModel.h"
#include "shell/DiagnosticInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The page's window in memory: what each control shows, the list's lines, the log, the
// panes, the timer and the dialogs opened.
class MemoryWindow : public CDiagnosticPageFenetre
{
  public:
    struct Line
    {
        std::string text;
        int test;
        bool checked;
    };

    // A display that keeps the flash wait dialog's log.
    struct FlashDisplay : CDiagnosticInterface
    {
        // Copies the text, so the caller's buffer need not outlive the call.
        void AddLogLine(const char* line) override { lines.emplace_back(line); }
        std::vector<std::string> lines;
    };

    void ListeVide() override
    {
        lines.clear();
        // No line is left to be selected, so the selection goes with the lines.
        selection = -1;
    }
    int ListeAjoute(const std::string& text, int test) override
    {
        lines.push_back({text, test, false});
        return static_cast<int>(lines.size()) - 1;
    }
    int ListeNbLignes() const override { return static_cast<int>(lines.size()); }
    int ListeDonneTest(int line) const override { return lines.at(static_cast<std::size_t>(line)).test; }
    int ListeSelection() const override { return selection; }
    // A line past the end clears the selection: with three lines, 2 is kept and 3 gives -1.
    void ListeSelectionne(int line) override { selection = line < ListeNbLignes() ? line : -1; }
    void ListeCoche(int line, bool checked) override
    {
        // at() throws on a line that does not exist, so a wrong index from the page fails the
        // test.
        lines.at(static_cast<std::size_t>(line)).checked = checked;
    }
    void ListeFocus() override {}

    bool Existe(int id) const override { return missing.count(id) == 0; }
    void Texte(int id, const std::string& text) override { texts[id] = text; }
    void Active(int id, bool enabled) override { this->enabled[id] = enabled; }
    void Montre(int id, bool visible) override { this->visible[id] = visible; }
    void Coche(int id, bool checked) override { this->checked[id] = checked; }

    void LogAjoute(int, int, const std::string& text) override { log.push_back(text); }
    void LogSupprimeDerniere() override
    {
        // pop_back on an empty vector is undefined behaviour.
        if (!log.empty())
            log.pop_back();
    }
    void LogVide() override { log.clear(); }

    GraphModel* ConstruitGraphe() override
    {
        // Replaces any earlier chart, so a pointer obtained before this call is no longer valid.
        chart = std::make_unique<GraphModel>(CDiagnosticPage::MAX_COURBES);
        return chart.get();
    }
    void DetruitGraphe() override { chart.reset(); }
    GraphModel* Graphe() override { return chart.get(); }
    CDib* CreeDibGraphe(int, int) override { return nullptr; }
    void MontreAide(const std::string& path) override { help = path; }
    void DetruitAide() override { help.clear(); }

    CProgressInterface* Progression() override { return nullptr; }
    HWND Fenetre() const override { return handle; }
    void DemarreTimer(std::uintptr_t id, unsigned) override { timers[id] = true; }
    void ArreteTimer(std::uintptr_t id) override { timers[id] = false; }

    CDiagnosticInterface* OuvreAttenteFlash(const std::string& title) override
    {
        flashTitles.push_back(title);
        // The same display serves each opening; its lines add up and are not cleared.
        return &flash;
    }
    void FermeAttenteFlash() override { ++flashClosed; }
    void OuvreSaveCD(CDiagnosticPageManager& manager, int kind, const std::vector<std::string>& paths,
                     const std::string& label) override
    {
        cdManager = &manager;
        cdKind = kind;
        cdPaths = paths;
        cdLabel = label;
    }

    std::vector<std::string> LineTexts() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            texts.push_back(line.text);
        return texts;
    }

    std::vector<Line> lines;
    int selection = -1;
    std::set<int> missing;
    std::map<int, std::string> texts;
    // Reading a control with [] adds it as false, so a control never written looks disabled; at()
    // tells the two apart.
    std::map<int, bool> enabled;
    std::map<int, bool> visible;
    std::map<int, bool> checked;
    std::vector<std::string> log;
    std::unique_ptr<GraphModel> chart;
    std::string help;
    // An arbitrary non-null value that tests recognise when it is passed on to a diagnostic.
    HWND handle = reinterpret_cast<HWND>(0x4321);
    std::map<std::uintptr_t, bool> timers;
    FlashDisplay flash;
    std::vector<std::string> flashTitles;
    int flashClosed = 0;
    CDiagnosticPageManager* cdManager = nullptr;
    // Stays at -1 until the dialog is asked for.
    int cdKind = -1;
    std::vector<std::string> cdPaths;
    std::string cdLabel;
};
