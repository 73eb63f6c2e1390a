/*
 * Replaces a file's content through a temporary beside it: rewrite() fills the temporary, flushes
 * it if asked, renames it over the target and then flushes the folder, so a reader finds the old
 * bytes or the new ones. LockedRewrite puts a lock, the resolving of links and the removal of
 * leftover temporaries in front of that same path. The reading half compares what it got with the
 * size from fstat and hands back no bytes on a mismatch. Errors travel as errno values with 0 for
 * success, and the replaceable calls sit in RewriteSteps and ReadSteps.
 */
#include "platform/durable_file.h"

#include "platform/profile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform
{
namespace
{

constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::size_t kMarkLength = 16;
constexpr std::string_view kCopyTemporaryStart = ".tq~";

// For settings.ini this gives .settings.ini. and a temporary such as
// .settings.ini.0123456789abcdef.tmp.
std::string temporary_prefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".";
}

// Lower case only, as the mark is printed with %08x; a name with capitals was not made here.
bool is_hex(std::string_view text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The mark between a temporary's prefix and its ending, when the name has that form.
bool has_temporary_form(const std::string& name, std::size_t prefixLength)
{
    // The exact length tells apart targets whose names start alike. For a target named a, the
    // prefix .a. makes a temporary 23 characters long, while one for a.b also starts with .a. but
    // has 25 and is left alone.
    return name.size() == prefixLength + kMarkLength + kTemporaryEnd.size() &&
           name.ends_with(kTemporaryEnd) && is_hex(std::string_view(name).substr(prefixLength, kMarkLength));
}

// The replacing file gets the old one's mode, owner (where allowed) and access list, so rights given to a
// file survive its next rewrite.
void keep_access_rights(const std::filesystem::path& old, int fd, const struct stat& status)
{
    ::fchmod(fd, status.st_mode & 07777);
    // Only root may give a file away; otherwise the writer's ownership stands.
    [[maybe_unused]] const int owned = ::fchown(fd, status.st_uid, status.st_gid);
    static constexpr const char* kAccessList = "system.posix_acl_access";
    const ssize_t size = ::getxattr(old.c_str(), kAccessList, nullptr, 0);
    // No access list, or a file system without them: the mode set above is all there is to carry
    // over.
    if (size <= 0)
        return;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(old.c_str(), kAccessList, list.data(), list.size());
    if (got > 0)
        ::fsetxattr(fd, kAccessList, list.data(), static_cast<std::size_t>(got), 0);
}

} // namespace

// write(2) may take only part of the bytes. If it takes 4 of 10, the next turn offers the
// remaining 6 from offset 4.
int write_all(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error becomes EIO, as repeating it could loop for
        // ever.
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// A rename lives in the folder's data, so it survives a power loss only once the folder itself is
// flushed. An empty path means the current folder.
int sync_folder(const std::filesystem::path& folder)
{
    UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return errno;
    return 0;
}

// The lock belongs to the open descriptor and ends when that is closed. The lock file is created
// if missing and stays in place afterwards.
ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile, Wait wait)
    : m_fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (!m_fd.valid())
    {
        m_error = errno;
        return;
    }
    // With LOCK_NB a lock held elsewhere fails at once, and its errno ends up in m_error; without
    // it flock blocks until the holder lets go.
    const int operation = wait == Wait::Yes ? LOCK_EX : LOCK_EX | LOCK_NB;
    int rc;
    do
        rc = ::flock(m_fd.get(), operation);
    while (rc != 0 && errno == EINTR);
    m_error = rc == 0 ? 0 : errno;
    if (m_error != 0)
        m_fd.reset();
}

int RewriteSteps::create_exclusive(const std::filesystem::path& path)
{
    // O_EXCL refuses an existing name, links included, so nobody else's file is ever opened and
    // overwritten here.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int RewriteSteps::write(int fd, std::string_view bytes)
{
    return write_all(fd, bytes);
}

int RewriteSteps::flush(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int RewriteSteps::close(int fd)
{
    // Some file systems report a failed write only at close, so the result counts.
    return ::close(fd) == 0 ? 0 : errno;
}

int RewriteSteps::replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RewriteSteps::flush_folder(const std::filesystem::path& folder)
{
    return sync_folder(folder);
}

RewriteSteps& system_rewrite_steps()
{
    static RewriteSteps steps;
    return steps;
}

namespace
{

std::atomic<RewriteSteps*> g_steps{nullptr};

} // namespace

RewriteSteps& current_rewrite_steps()
{
    RewriteSteps* installed = g_steps.load();
    return installed ? *installed : system_rewrite_steps();
}

// Returns the steps installed before, null for the system's, so that a caller can put them back.
// The object stays the caller's and must outlive its use.
RewriteSteps* install_rewrite_steps(RewriteSteps* steps)
{
    return g_steps.exchange(steps);
}

namespace
{

// The common path of both public forms, which differ only in how write fills the temporary. Up to
// the rename each failure leaves the target as it was.
RewriteFault rewrite(const std::filesystem::path& target,
                     const std::function<int(int, const std::filesystem::path&)>& write, bool durable,
                     RewriteSteps& steps)
{
    // A fault must carry a nonzero error, so a step that failed with errno 0 is reported as EIO.
    const auto fault = [](RewriteStep step, int error) {
        return RewriteFault{error != 0 ? error : EIO, step};
    };
    struct stat old
    {
    };
    // Anything but a regular file counts as not replaced: no check of write access and no rights
    // to copy.
    const bool replaces = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The rename would ignore a read-only file's mode: it stays as it is, as the system refuses to write it.
    if (replaces && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return fault(RewriteStep::Check, EACCES);

    // The temporary goes into the target's own folder because rename cannot cross file systems.
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device chance;
    std::filesystem::path temporary;
    int fd = -1;
    // Only a name already taken is worth another try with a new mark; other errors end the rewrite
    // at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        // Two 32-bit numbers print as 8 digits each, which fills kMarkLength exactly; the extra
        // character is the terminating zero.
        char mark[kMarkLength + 1];
        std::snprintf(mark, sizeof mark, "%08x%08x", chance(), chance());
        temporary = folder / (temporary_prefix(target) + mark + std::string(kTemporaryEnd));
        fd = steps.create_exclusive(temporary);
        if (fd < 0 && errno != EEXIST)
            return fault(RewriteStep::Create, errno);
    }
    if (fd < 0)
        return fault(RewriteStep::Create, EEXIST);

    // Used once the temporary exists and before the rename has moved it, so a failed rewrite
    // leaves no stray file.
    const auto abandon = [&](RewriteStep step, int error)
    {
        ::unlink(temporary.c_str());
        return fault(step, error);
    };
    // Done before the content is written, so new bytes do not first sit under the default rights.
    if (replaces)
        keep_access_rights(target, fd, old);
    int error = write(fd, temporary);
    RewriteStep step = RewriteStep::Write;
    if (error == 0 && durable)
    {
        // The content must be on disk before the rename, or a crash could leave the new name with
        // missing data.
        error = steps.flush(fd);
        step = RewriteStep::Flush;
    }
    // Closed on failure too, before either result is looked at, so the descriptor does not leak.
    // An earlier error wins over one from close.
    const int closed = steps.close(fd);
    if (error != 0)
        return abandon(step, error);
    if (closed != 0)
        return abandon(RewriteStep::Close, closed);
    if (const int replaced = steps.replace(temporary, target); replaced != 0)
        return abandon(RewriteStep::Replace, replaced);
    // The target already has its new content here and the temporary is gone, so a failure is only
    // reported and nothing is undone.
    if (durable)
        if (const int flushed = steps.flush_folder(folder); flushed != 0)
            return fault(RewriteStep::FlushFolder, flushed);
    return {};
}

} // namespace

RewriteFault rewrite_file(const std::filesystem::path& target, std::string_view bytes, bool durable,
                          RewriteSteps& steps)
{
    return rewrite(
        target, [&](int fd, const std::filesystem::path&) { return steps.write(fd, bytes); }, durable, steps);
}

// The writer must fill the existing file in place. Rights and flush go through the descriptor
// opened beforehand, so a new file put under the same name would get neither.
RewriteFault rewrite_file_by_name(const std::filesystem::path& target,
                                  const std::function<int(const std::filesystem::path&)>& writer,
                                  bool durable, RewriteSteps& steps)
{
    return rewrite(
        target, [&](int, const std::filesystem::path& temporary) { return writer(temporary); }, durable,
        steps);
}

bool is_rewrite_temporary(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    if (name.size() < 2 + kMarkLength + kTemporaryEnd.size() || name[0] != '.')
        return false;
    // Counted from the end, because the target's name may itself contain dots.
    const std::size_t markStart = name.size() - kTemporaryEnd.size() - kMarkLength;
    // A start of at least 3 leaves room for a dot, one character of the target's name and another
    // dot. In .a.0123456789abcdef.tmp, 23 characters, the mark starts at 3.
    return name[markStart - 1] == '.' && markStart >= 3 && has_temporary_form(name, markStart);
}

// Call it only while no other writer is at work on the target, since a temporary still being
// filled looks the same as an abandoned one.
int remove_rewrite_temporaries(const std::filesystem::path& target)
{
    const std::string prefix = temporary_prefix(target);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (name.starts_with(prefix) && has_temporary_form(name, prefix.size()) &&
            entry->is_regular_file(kind) && std::filesystem::remove(entry->path(), kind))
            ++removed;
    }
    return removed;
}

namespace
{

// A rename onto a link would replace the link, not the file it names, so links are resolved first.
// weakly_canonical also accepts a link whose final file does not exist yet.
std::filesystem::path followed(const std::filesystem::path& target, int& error)
{
    std::error_code code;
    if (!std::filesystem::is_symlink(target, code))
        return target;
    std::filesystem::path named = std::filesystem::weakly_canonical(target, code);
    error = code ? code.value() : 0;
    return named;
}

} // namespace

LockedRewrite::LockedRewrite(const std::filesystem::path& target) : m_target(followed(target, m_error))
{
    if (m_error != 0)
        return;
    // Derived from the resolved path, so writers coming through different links meet at the same
    // lock.
    m_lock.emplace(profile_lock_path(m_target));
    m_error = m_lock->error();
    // Under the lock no other LockedRewrite can be filling a temporary of this target, so those
    // found are leftovers.
    if (m_error == 0)
        m_removed = remove_rewrite_temporaries(m_target);
}

RewriteFault LockedRewrite::rewrite(std::string_view bytes, bool durable, RewriteSteps& steps) const
{
    // Without the lock nothing is written; the error from the constructor comes back under the
    // Lock step.
    if (!locked())
        return {m_error, RewriteStep::Lock};
    return rewrite_file(m_target, bytes, durable, steps);
}

RewriteFault LockedRewrite::rewrite_by_name(const std::function<int(const std::filesystem::path&)>& writer,
                                            bool durable, RewriteSteps& steps) const
{
    if (!locked())
        return {m_error, RewriteStep::Lock};
    return rewrite_file_by_name(m_target, writer, durable, steps);
}

// The unnamed LockedRewrite lives until the end of the full expression, so the lock is held for
// the whole rewrite.
RewriteFault rewrite_shared_file(const std::filesystem::path& target, std::string_view bytes, bool durable,
                                 RewriteSteps& steps)
{
    return LockedRewrite(target).rewrite(bytes, durable, steps);
}

RewriteFault rewrite_shared_file_by_name(const std::filesystem::path& target,
                                         const std::function<int(const std::filesystem::path&)>& writer,
                                         bool durable, RewriteSteps& steps)
{
    return LockedRewrite(target).rewrite_by_name(writer, durable, steps);
}

namespace
{

std::atomic<ReadSteps*> g_readSteps{nullptr};

ReadSteps& system_read_steps()
{
    static ReadSteps steps;
    return steps;
}

} // namespace

int ReadSteps::open(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

ssize_t ReadSteps::read(int fd, char* buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

ReadSteps& current_read_steps()
{
    ReadSteps* installed = g_readSteps.load();
    return installed ? *installed : system_read_steps();
}

ReadSteps* install_read_steps(ReadSteps* steps)
{
    return g_readSteps.exchange(steps);
}

// On any failure bytes is empty, never a partial content. The file's size is taken once, before
// the first read.
int read_all(int fd, std::string& bytes)
{
    bytes.clear();
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return errno;
    const auto size = static_cast<std::size_t>(status.st_size);
    bytes.reserve(size);
    char chunk[65536];
    for (;;)
    {
        const ssize_t got = current_read_steps().read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            // Replaced steps may fail without setting errno, and 0 would pass for success.
            const int error = errno != 0 ? errno : EIO;
            bytes.clear();
            return error;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        // A file that grew since fstat is a fault as well, since the bytes may mix two states.
        // Stopping here also bounds the memory used.
        if (bytes.size() > size)
        {
            bytes.clear();
            return EIO;
        }
    }
    if (bytes.size() == size)
        return 0;
    bytes.clear();
    return EIO;
}

int read_whole_file(const std::filesystem::path& path, std::string& bytes)
{
    bytes.clear();
    // Non-blocking, so a pipe in place of the file is refused below instead of waiting for a writer.
    UniqueFd fd(current_read_steps().open(path));
    if (!fd.valid())
        return errno;
    struct stat status
    {
    };
    // Asks the open descriptor, not the path, so the check concerns the very file that is read.
    if (::fstat(fd.get(), &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return read_all(fd.get(), bytes);
}

// Matches names of exactly 10 characters: the 4 of the start and 6 more. Unlike rewrite
// temporaries they name no target, so the whole folder is swept.
int remove_copy_temporaries(const std::filesystem::path& folder)
{
    int removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error), end;
         !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (name.starts_with(kCopyTemporaryStart) && name.size() == kCopyTemporaryStart.size() + 6 &&
            entry->is_regular_file(kind) && std::filesystem::remove(entry->path(), kind))
            ++removed;
    }
    return removed;
}

// Judges by name alone and does not look at the disk.
bool is_transient_file(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    return is_profile_lock(path) || is_rewrite_temporary(path) ||
           (name.starts_with(kCopyTemporaryStart) && name.size() == kCopyTemporaryStart.size() + 6);
}

} // namespace platform
