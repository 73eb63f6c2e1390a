#pragma once

#include "profile_document.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform
{

// The process's parsed INI files. A read checks the file's identity on disk
// and parses again only when it changed; a write locks the file against every
// other writer, edits the latest content and replaces the file atomically.
class ProfileCache
{
  public:
    static ProfileCache& instance();

    // The parsed file; an empty document when the file is missing or unreadable.
    std::shared_ptr<const ProfileDocument> load(const std::string& path);

    // edit returns whether it changed the document; unchanged documents are not rewritten.
    // A durable write flushes the file before its rename and the folder after it.
    bool modify(const std::string& path, const std::function<bool(ProfileDocument&)>& edit,
                bool durable = false);

    void forget(const std::string& path);

    struct Stamp
    {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };

  private:
    struct Cached
    {
        Stamp stamp;
        std::shared_ptr<const ProfileDocument> doc;
        // Modified within the file system's timestamp granularity of being read:
        // a same-size rewrite in that window would keep the stamp, so the bytes
        // are read again and compared before the parsed copy is trusted.
        bool racy = false;
        std::string bytes;
    };

    void store(const std::string& key, const Stamp& stamp, std::shared_ptr<const ProfileDocument> doc,
               std::string bytes);

    std::mutex m_mutex;
    std::unordered_map<std::string, Cached> m_files;
};

} // namespace platform
