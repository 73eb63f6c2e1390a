/*
 * Stands in for the start-up dialogs so that tests run without a user. A test fills the answers
 * and scannerChoice first, runs the start-up code, then reads the recorded proposals, offered
 * lists and reset results.
 */
#pragma once

#include "shell/DialoguesDemarrage.h"
#include "shell/ListeScanners.h"
#include "shell/ResetAndProgramAll.h"

#include "platform/clock.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers the start-up questions from a script and records what was proposed.
class ScriptedStartDialogs : public CDialoguesDemarrage
{
  public:
    std::optional<std::string> DemandeLogin(const std::string& propose) override
    {
        loginProposals.push_back(propose);
        // A script that has run out answers like a cancelled dialog; an empty entry in the queue
        // cancels one question and leaves later answers in place.
        if (loginAnswers.empty())
            return std::nullopt;
        auto answer = loginAnswers.front();
        loginAnswers.pop_front();
        return answer;
    }
    std::string DemandeLangue(const std::string& propose) override
    {
        languageProposals.push_back(propose);
        return languageAnswer;
    }
    // Shows the free scanners it was offered, then picks scannerChoice (nothing: Cancel).
    bool ChoisitScanner(CListeScanners& liste) override
    {
        offeredScanners.push_back(liste.Donne_TextesLibres());
        if (!scannerChoice)
            return false;
        liste.Selectionne(*scannerChoice);
        return liste.EstChoixPossible();
    }
    // Follows the reset each second as the dialog does.
    void ResetAndProgramAll(CResetAndProgramAll& reset) override
    {
        reset.Demarre();
        resetTicks = 0;
        // There is no upper limit on the wait: a reset that never stops running would hang the
        // test. Conclut is called only once the reset has ended.
        while (reset.EstEnCours())
        {
            Sleep(1000);
            ++resetTicks;
        }
        resetResult = reset.Conclut();
        ++resetRuns;
    }

    std::deque<std::optional<std::string>> loginAnswers;
    std::vector<std::string> loginProposals;
    std::string languageAnswer;
    std::vector<std::string> languageProposals;
    std::optional<int> scannerChoice;
    std::vector<std::vector<std::string>> offeredScanners;
    int resetRuns = 0;
    int resetTicks = 0;
    // Outcome of the latest reset only, like resetTicks, whereas resetRuns adds up over the
    // object's life.
    bool resetResult = false;
};
