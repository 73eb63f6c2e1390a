/*
 * Puts the four start-up questions of CDialoguesDemarrage on screen; main passes such an object to
 * LanceScanBench, whose signature names only the interface.
 */
#pragma once

#include "shell/DialoguesDemarrage.h"

// The start-up questions as the program's dialogs.
class CDialoguesDemarrageQt : public CDialoguesDemarrage
{
  public:
    std::optional<std::string> DemandeLogin(const std::string& propose) override;
    std::string DemandeLangue(const std::string& propose) override;
    bool ChoisitScanner(CListeScanners& liste) override;
    void ResetAndProgramAll(CResetAndProgramAll& reset) override;
};
