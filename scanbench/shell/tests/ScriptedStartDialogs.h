#pragma once

#include "shell/DialoguesDemarrage.h"

#include <deque>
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

    std::deque<std::optional<std::string>> loginAnswers;
    std::vector<std::string> loginProposals;
    std::string languageAnswer;
    std::vector<std::string> languageProposals;
};
