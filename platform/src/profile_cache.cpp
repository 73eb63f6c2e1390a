#include "profile_cache.h"

#include "platform/durable_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform
{
namespace
{

ProfileCache::Stamp stamp_of(const struct stat& st)
{
    ProfileCache::Stamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    stamp.ctimeSec = st.st_ctim.tv_sec;
    stamp.ctimeNsec = st.st_ctim.tv_nsec;
    return stamp;
}

ProfileCache::Stamp stamp_path(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return stamp_of(st);
}

enum class ReadResult
{
    Ok,
    Missing,
    Failed
};

// Reads the whole file through one descriptor, so stamp and bytes belong together.
ReadResult read_file(const std::string& path, std::string& bytes, ProfileCache::Stamp& stamp)
{
    bytes.clear();
    stamp = {};
    // Non-blocking, so a pipe or device in place of the file is refused below instead of hanging the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    struct stat st
    {
    };
    if (::fstat(fd.get(), &st) != 0)
        return ReadResult::Failed;
    if (!S_ISREG(st.st_mode))
        return ReadResult::Failed;
    // A read cut short is no file: rewriting what it gave would lose the rest.
    if (read_all(fd.get(), bytes) != 0)
        return ReadResult::Failed;
    stamp = stamp_of(st);
    return ReadResult::Ok;
}

// File times come from the kernel's coarse clock (one tick, 10 ms at worst):
// a file changed less than two ticks ago could change again unseen.
constexpr long long kRacyWindowNs = 20'000'000;

// The path as given: a stamp carries device and inode, so two spellings of
// one file, or one relative name seen from two working folders, stay correct.
const std::string& cache_key(const std::string& path)
{
    return path;
}

} // namespace

ProfileCache& ProfileCache::instance()
{
    static ProfileCache cache;
    return cache;
}

void ProfileCache::store(const std::string& key, const Stamp& stamp,
                         std::shared_ptr<const ProfileDocument> doc, std::string bytes)
{
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_REALTIME, &now);
    long long age = (now.tv_sec - stamp.mtimeSec) * 1000000000LL + (now.tv_nsec - stamp.mtimeNsec);
    bool racy = stamp.exists && age < kRacyWindowNs;
    std::lock_guard lock(m_mutex);
    m_files[key] = Cached{stamp, std::move(doc), racy, racy ? std::move(bytes) : std::string()};
}

std::shared_ptr<const ProfileDocument> ProfileCache::load(const std::string& rawPath)
{
    std::string path = normalise_separators(rawPath);
    if (path.empty())
        return std::make_shared<const ProfileDocument>();
    const std::string& key = cache_key(path);
    Stamp now = stamp_path(path);
    std::shared_ptr<const ProfileDocument> racyDoc;
    std::string racyBytes;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(key);
        if (it != m_files.end() && it->second.stamp == now)
        {
            if (!it->second.racy)
                return it->second.doc;
            racyDoc = it->second.doc;
            racyBytes = it->second.bytes;
        }
    }
    std::string bytes;
    Stamp stamp;
    ReadResult result = read_file(path, bytes, stamp);
    if (racyDoc && result == ReadResult::Ok && stamp == now && bytes == racyBytes)
    {
        store(key, stamp, racyDoc, std::move(bytes));
        return racyDoc;
    }
    auto doc = std::make_shared<const ProfileDocument>(ProfileDocument::parse(bytes));
    if (result == ReadResult::Failed)
        return doc; // not cached: an unreadable file is tried again next time
    store(key, stamp, doc, std::move(bytes));
    return doc;
}

bool ProfileCache::modify(const std::string& rawPath, const std::function<bool(ProfileDocument&)>& edit,
                          bool durable)
{
    std::filesystem::path path(normalise_separators(rawPath));
    if (path.filename().empty())
        return false;
    // The lock every rewrite of the file takes; the temporaries a cut write left are cleared under it.
    const LockedRewrite writer(path);
    if (!writer.locked())
        return false;
    path = writer.target();

    std::string bytes;
    Stamp stamp;
    ReadResult result = read_file(path.string(), bytes, stamp);
    if (result == ReadResult::Failed)
        return false; // never replace a file we could not read
    ProfileDocument doc = ProfileDocument::parse(bytes);
    std::string key = cache_key(normalise_separators(rawPath));
    if (!edit(doc))
    {
        store(key, stamp, std::make_shared<const ProfileDocument>(std::move(doc)), std::move(bytes));
        return true;
    }

    std::string content = doc.serialise();
    // A read-only file stays as it is, as Win32 refuses to write it.
    if (writer.rewrite(content, durable))
        return false;
    store(key, stamp_path(path.string()), std::make_shared<const ProfileDocument>(std::move(doc)),
          std::move(content));
    return true;
}

void ProfileCache::forget(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_files.erase(cache_key(normalise_separators(path)));
}

} // namespace platform
