#pragma once

#include <optional>
#include <string>

class CListeScanners;
class CResetAndProgramAll;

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
    // The scanner choice dialog over the list, refreshed each second; true on OK.
    virtual bool ChoisitScanner(CListeScanners& liste) = 0;
    // The reset dialog: starts the reset, follows it each second, and ends
    // once the worker's result is known (CResetAndProgramAll::Conclut).
    virtual void ResetAndProgramAll(CResetAndProgramAll& reset) = 0;
};
