/*
 * Code under test changes the tray through the TrayIcon interface, and a test then reads back
 * copies of the icons and the call log, which later calls leave unchanged.
 */
#pragma once

#include "platform/tray_icon.h"

#include <mutex>
#include <optional>
#include <vector>

namespace platform
{

// Keeps the icons in memory and records every call, for tests.
class MemoryTrayIcon : public TrayIcon
{
  public:
    enum class Action
    {
        Add,
        Modify,
        Remove
    };
    struct Call
    {
        Action action;
        TrayIconData data;
        bool succeeded;
    };

    bool add(const TrayIconData& data) override;
    bool modify(const TrayIconData& data) override;
    bool remove(HWND window, UINT id) override;

    std::vector<TrayIconData> icons() const;
    std::optional<TrayIconData> icon(HWND window, UINT id) const;
    std::vector<Call> calls() const;

  private:
    // The iterator points into m_icons, so adding or removing an icon can invalidate it.
    std::vector<TrayIconData>::iterator find(HWND window, UINT id);

    // Mutable so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::vector<TrayIconData> m_icons;
    std::vector<Call> m_calls;
};

} // namespace platform
