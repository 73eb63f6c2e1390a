#pragma once

#include "platform/win_types.h"

#include <string>

namespace platform
{

// One notification-area icon: identified by its owner window and id; the GUI
// posts callbackMessage to the owner when the user acts on it.
struct TrayIconData
{
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    int icon = 0; // resource id of the icon
    std::string tip;
};

// The notification area (Shell_NotifyIcon add, modify, delete).
class TrayIcon
{
  public:
    virtual ~TrayIcon() = default;
    // False when an icon with the same window and id is already there.
    virtual bool add(const TrayIconData& data) = 0;
    // False when no such icon is there.
    virtual bool modify(const TrayIconData& data) = 0;
    virtual bool remove(HWND window, UINT id) = 0;
};

TrayIcon& current_tray_icon();
// Installs a tray (null: the built-in in-memory one) and returns the previous one.
TrayIcon* install_tray_icon(TrayIcon* tray);

} // namespace platform
