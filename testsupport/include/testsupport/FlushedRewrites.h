#pragma once

#include "platform/durable_file.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace testsupport
{

// Rewrite steps that run the system's own and note, for each file renamed into place, whether its bytes were
// flushed before the rename and its folder after: installed, they show whether code that takes no steps of
// its own writes a file that survives a power cut.
class FlushedRewrites : public platform::RewriteSteps
{
  public:
    int create_exclusive(const std::filesystem::path& path) override
    {
        const int fd = RewriteSteps::create_exclusive(path);
        std::lock_guard lock(m_mutex);
        if (fd >= 0)
            m_open[fd] = path;
        return fd;
    }
    int flush(int fd) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_flushed.insert(m_open[fd]);
        }
        return RewriteSteps::flush(fd);
    }
    int replace(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        const int error = RewriteSteps::replace(from, to);
        std::lock_guard lock(m_mutex);
        if (error == 0)
            m_rewritten[to.lexically_normal()] = State{m_flushed.count(from) > 0, false};
        return error;
    }
    int flush_folder(const std::filesystem::path& folder) override
    {
        const int error = RewriteSteps::flush_folder(folder);
        std::lock_guard lock(m_mutex);
        if (error == 0)
            for (auto& [file, state] : m_rewritten)
                if (file.parent_path() == folder.lexically_normal())
                    state.folderFlushed = true;
        return error;
    }

    // Whether file was renamed into place at all.
    bool rewritten(const std::filesystem::path& file) const
    {
        std::lock_guard lock(m_mutex);
        return m_rewritten.count(file.lexically_normal()) > 0;
    }
    // Whether its last rewrite flushed it before its rename and its folder after.
    bool durable(const std::filesystem::path& file) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_rewritten.find(file.lexically_normal());
        return found != m_rewritten.end() && found->second.fileFlushed && found->second.folderFlushed;
    }

  private:
    struct State
    {
        bool fileFlushed = false;
        bool folderFlushed = false;
    };
    mutable std::mutex m_mutex;
    std::map<int, std::filesystem::path> m_open;
    std::set<std::filesystem::path> m_flushed;
    std::map<std::filesystem::path, State> m_rewritten;
};

} // namespace testsupport
