/*
 * Reports which settings of an INI file changed, using inotify on its folder. TakeChanges first
 * drains the pending events through Changed, then reads the file and compares it with the values
 * it last saw.
 */
#include "BenchPanel.h"

#include "IniFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/inotify.h>
#include <unistd.h>

namespace scannersim
{

BenchPanel::BenchPanel(std::filesystem::path file) : file_(std::move(file))
{
    // Non-blocking, so that the draining loop in Changed ends when the queue is empty instead of
    // waiting.
    watch_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!watch_.valid())
        return;
    std::filesystem::path folder = file_.parent_path();
    if (folder.empty())
        folder = ".";
    // Written and closed, or moved in over the old file as editors save.
    if (::inotify_add_watch(watch_.get(), folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
        watch_.reset();
}

bool BenchPanel::Changed()
{
    if (!watch_.valid())
        return false;
    bool touched = false;
    alignas(inotify_event) std::array<char, 4096> buffer;
    for (;;)
    {
        const ssize_t length = ::read(watch_.get(), buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            // An overflow means events were lost, perhaps this file's, so it counts as a touch.
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && file_.filename() == event->name))
                touched = true;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return touched;
}

std::optional<std::vector<std::pair<std::string, std::string>>>
BenchPanel::TakeChanges(const std::string& section, const std::vector<std::string>& keys, std::string& error)
{
    const bool first = first_;
    first_ = false;
    // Changed runs even on the first call, so events already queued do not cause a second reading.
    // Draining before reading also leaves a later write to raise a new event.
    if (!Changed() && !first)
        return std::nullopt;
    std::vector<std::pair<std::string, std::string>> changes;
    std::error_code missing;
    if (!std::filesystem::exists(file_, missing))
        return changes;
    IniFile ini;
    if (!ini.Load(file_, error))
        return changes;
    for (const std::string& key : keys)
        if (auto value = ini.Get(section, key))
        {
            const auto last = last_.find(key);
            if (last == last_.end() || last->second != *value)
                changes.emplace_back(key, *value);
            // A key missing from the file keeps its old value here, so if it returns unchanged it
            // is not reported.
            last_[key] = *value;
        }
    return changes;
}

} // namespace scannersim
