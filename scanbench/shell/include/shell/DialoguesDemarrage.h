#pragma once

#include <optional>
#include <string>

// The questions the start-up asks the operator; the program answers them with
// its dialogs, tests with a script.
class CDialoguesDemarrage
{
  public:
    virtual ~CDialoguesDemarrage() = default;

    // The identification dialog with the proposed login; nothing when cancelled.
    virtual std::optional<std::string> DemandeLogin(const std::string& propose) = 0;
    // The help language dialog with the proposed text (capitals); its text
    // whichever button ended it.
    virtual std::string DemandeLangue(const std::string& propose) = 0;
};
