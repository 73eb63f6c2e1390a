/*
 * Picks the tray icon object in use: the installed one or, when there is none, a built-in one that
 * keeps its icons in memory. That one logs each add, modify and remove along with its outcome. A
 * single mutex guards both list and log, so a change and its record appear together to readers.
 */
#include "platform/tray_icon.h"
#include "platform/memory_tray_icon.h"

#include <algorithm>
#include <atomic>

namespace platform
{
namespace
{

MemoryTrayIcon& builtin_tray_icon()
{
    static MemoryTrayIcon tray;
    return tray;
}

// Nothing here deletes the pointer, so an installed object must outlive its use.
std::atomic<TrayIcon*> g_trayIcon{nullptr};

} // namespace

TrayIcon& current_tray_icon()
{
    TrayIcon* installed = g_trayIcon.load();
    return installed ? *installed : builtin_tray_icon();
}

TrayIcon* install_tray_icon(TrayIcon* tray)
{
    // Passing null brings the built-in one back.
    return g_trayIcon.exchange(tray);
}

// Takes no lock itself: callers hold m_mutex for as long as they use the iterator.
std::vector<TrayIconData>::iterator MemoryTrayIcon::find(HWND window, UINT id)
{
    return std::find_if(m_icons.begin(), m_icons.end(),
                        [&](const TrayIconData& icon) { return icon.window == window && icon.id == id; });
}

bool MemoryTrayIcon::add(const TrayIconData& data)
{
    std::lock_guard lock(m_mutex);
    bool ok = find(data.window, data.id) == m_icons.end();
    if (ok)
        m_icons.push_back(data);
    m_calls.push_back(Call{Action::Add, data, ok});
    return ok;
}

bool MemoryTrayIcon::modify(const TrayIconData& data)
{
    std::lock_guard lock(m_mutex);
    auto it = find(data.window, data.id);
    bool ok = it != m_icons.end();
    if (ok)
        *it = data;
    m_calls.push_back(Call{Action::Modify, data, ok});
    return ok;
}

bool MemoryTrayIcon::remove(HWND window, UINT id)
{
    std::lock_guard lock(m_mutex);
    auto it = find(window, id);
    bool ok = it != m_icons.end();
    // Copied before the erase invalidates the iterator; an unknown icon is logged with just its
    // window and id.
    TrayIconData data = ok ? *it : TrayIconData{window, id, 0, 0, {}};
    if (ok)
        m_icons.erase(it);
    m_calls.push_back(Call{Action::Remove, data, ok});
    return ok;
}

std::vector<TrayIconData> MemoryTrayIcon::icons() const
{
    std::lock_guard lock(m_mutex);
    return m_icons;
}

std::optional<TrayIconData> MemoryTrayIcon::icon(HWND window, UINT id) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& icon : m_icons)
        if (icon.window == window && icon.id == id)
            return icon;
    return std::nullopt;
}

std::vector<MemoryTrayIcon::Call> MemoryTrayIcon::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

} // namespace platform
