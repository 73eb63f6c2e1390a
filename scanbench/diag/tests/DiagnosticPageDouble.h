/*
 * Stands in for the diagnostic manager behind the page, so that page tests can check what was
 * asked and in which order. The manager and its tests write to one shared journal, which keeps the
 * order between calls to different objects. Answers come from public fields that a test sets
 * beforehand, and text goes to the display only once SetInterface has supplied one. Most actions
 * simply report success.
 */
#pragma once

#include "diag/DiagnosticPageManager.h"
#include "shell/DiagnosticInterface.h"
#include "shell/ScannerIdentity.h"

#include "testsupport/Files.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// A diagnostic manager whose tests record what the page asks of them: every call lands in one
// journal, in order, as a short text ("run 7", "category 2", "msg 7 32769 3 4").
class RecordingDiagnosticManager : public CDiagnosticPageManager
{
  public:
    class Test : public CDiagnosticPageTest
    {
      public:
        // The test keeps a reference to its manager and writes to that one's journal, so the
        // manager must stay where it was built: the tests of a copy would go on writing to the
        // original.
        Test(RecordingDiagnosticManager& owner, int id) : m_Owner(owner), m_Id(id) {}

        void UpdateInterface(bool title) override { Note("update " + Id() + (title ? " title" : "")); }
        void Run(HWND window) override
        {
            Note("run " + Id());
            runWindow = window;
            // The text is a temporary that ends with this statement, so the display cannot keep
            // the pointer.
            if (m_Owner.display)
                m_Owner.display->AddLogLine(("running " + Id()).c_str());
        }
        void Abort(HWND) override { Note("abort " + Id()); }
        void SetVerdict(eVerdict verdict) override
        {
            // Indexed by the verdict's own value, so the order must match eVerdict, and a new
            // verdict needs a name here.
            static const char* const names[] = {"unknown", "accepted", "rejected"};
            Note(std::string("verdict ") + Id() + " " + names[verdict]);
            acceptedOrUseless = verdict == VERDICT_ACCEPTE;
        }
        bool EstCoche() const override { return acceptedOrUseless; }
        bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
        {
            Note("msg " + Id() + " " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                 std::to_string(lParam));
            // The result tells which test answered: test 7 gives 107. Returning true marks the
            // message as handled.
            result = 100 + m_Id;
            return true;
        }
        void ShowHelp() override
        {
            Note("help " + Id());
            if (m_Owner.display)
                m_Owner.display->ShowHelp(("Topic " + Id()).c_str());
        }

        // Selecting also shows the help, so the journal gets two entries in a row, "select 7" and
        // then "help 7".
        void Select(HWND window) override
        {
            Note("select " + Id());
            selectWindow = window;
            ShowHelp();
        }

        bool acceptedOrUseless = false;
        HWND runWindow = nullptr;
        HWND selectWindow = nullptr;

      private:
        std::string Id() const { return std::to_string(m_Id); }
        void Note(const std::string& text) { m_Owner.journal.push_back(text); }

        RecordingDiagnosticManager& m_Owner;
        int m_Id;
    };

    // The ids the list shows per category.
    explicit RecordingDiagnosticManager(std::map<int, std::vector<int>> lists) : m_Lists(std::move(lists))
    {
        // An id listed under several categories gets a single test, since try_emplace keeps the
        // first. Map entries do not move, so pointers handed out by Donne_Test stay valid. The
        // loop reads the member because the parameter has been moved from.
        for (const auto& [category, ids] : m_Lists)
            for (const int id : ids)
                m_Tests.try_emplace(id, *this, id);
    }

    void SetInterface(CDiagnosticInterface* affichage) override { display = affichage; }
    void FillTestList() override
    {
        // Noted before the display is checked, so a fill without a display still shows up.
        journal.push_back("fill " + std::to_string(category));
        if (!display)
            return;
        // A category without a list gets an empty one here and adds no lines.
        for (const int id : m_Lists[category])
            display->AddTestLine(id, ("Test " + std::to_string(id)).c_str());
    }
    int Donne_TestCourant() const override { return current; }
    // Leaves no entry in the journal; a test reads the field instead.
    void Affecte_TestCourant(int test) override { current = test; }
    // Gives null for an id that is in no list, whereas TestOf throws.
    CDiagnosticPageTest* Donne_Test(int test) override
    {
        const auto found = m_Tests.find(test);
        return found == m_Tests.end() ? nullptr : &found->second;
    }
    Test& TestOf(int id) { return m_Tests.at(id); }

    int Donne_Categorie() const override { return category; }
    void Affecte_Categorie(int value) override
    {
        category = value;
        journal.push_back("category " + std::to_string(value));
    }
    void Affecte_Theme(int value) override
    {
        topic = value;
        journal.push_back("topic " + std::to_string(value));
    }
    // Nothing is available until a test fills the set.
    bool EstCategorieDisponible(int value) const override { return available.count(value) != 0; }

    bool LoadDiagnosticFile(HWND, const std::string& path, bool ask) override
    {
        journal.push_back("load '" + path + "'" + (ask ? " ask" : ""));
        return true;
    }
    // The copy is read as the real manager reads it, while it is there; whileRestoring runs first (another
    // program's page restoring meanwhile).
    bool RestoreScannerState(HWND, const std::string& flashCopy) override
    {
        journal.push_back("restore '" + flashCopy + "'");
        // Runs after the entry is written and before the copy is read, so whatever it does to the
        // file shows in restored. An empty function must be skipped, because calling it would
        // throw.
        if (whileRestoring)
            whileRestoring();
        restored = flashCopy.empty() ? "" : testsupport::read_file(flashCopy);
        return true;
    }
    bool SaveDiagnosticFile() override
    {
        // The category in the entry shows whether the page saved before or after changing it.
        journal.push_back("save " + std::to_string(category));
        return true;
    }
    void ResetResults() override { journal.push_back("reset"); }
    void ResetAndSaveResults() override { journal.push_back("reset and save"); }
    void EditIdentity() override { journal.push_back("edit"); }
    CScannerIdentity& Donne_Identite() override { return identity; }
    std::string Donne_DiagnosticFolder() const override { return "/diag/"; }
    std::string Donne_TexteScanner() const override { return scannerText; }
    std::string Donne_TexteOperateur() const override { return operatorText; }
    void RestoreAcquisitionSetting(bool forDiagnostics) override
    {
        journal.push_back(std::string("acquisition ") + (forDiagnostics ? "diag" : "back"));
    }

    bool EstFichierDiagnosticSauve() const override
    {
        journal.push_back("saved?");
        return true;
    }
    void UpdateIniFiles() override { journal.push_back("update ini"); }
    bool SaveFilesToFlash(CDiagnosticInterface* affichage) override
    {
        journal.push_back(std::string("flash ") + (affichage ? "with display" : "alone"));
        return true;
    }

    // Mutable because const queries such as EstFichierDiagnosticSauve are recorded too.
    mutable std::vector<std::string> journal;
    CDiagnosticInterface* display = nullptr;
    int current = 0;
    int category = 2;
    // Stays at -1 until the page sets a topic.
    int topic = -1;
    std::set<int> available;
    CScannerIdentity identity;
    std::string scannerText = "Scanner 99-99-9999";
    std::string operatorText = "Operator";
    // The bytes of the last flash copy restored ("" without one).
    std::string restored;
    std::function<void()> whileRestoring;

  private:
    std::map<int, std::vector<int>> m_Lists;
    std::map<int, Test> m_Tests;
};
