#pragma once

#include "shell/PostedCalls.h"

#include "platform/message_box.h"

// The message box the program installs: a Qt dialog with the icon and the
// button set of the type, shown on the GUI thread whichever thread asks (made
// on that thread). Another thread waits for its answer.
class QtMessageBox : public platform::MessageBoxService
{
  public:
    int show(std::string_view text, std::string_view caption, UINT type) override;
    void beep(UINT type) override;
    void tone(DWORD frequency, DWORD duration) override;

  private:
    PostedCalls m_Calls;
};
