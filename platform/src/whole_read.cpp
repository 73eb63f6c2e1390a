/*
 * Reads a file to its end into a string and returns 0 or an errno value, with the string left
 * empty on failure. Opening and reading go through a replaceable ReadSteps object, while the
 * status query goes straight to the system.
 */
#include "platform/whole_read.h"

#include "platform/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

// Null selects the system's own steps.
std::atomic<ReadSteps*> g_readSteps{nullptr};

ReadSteps& system_read_steps()
{
    static ReadSteps steps;
    return steps;
}

} // namespace

int ReadSteps::open(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

// Returns the steps installed before, so that a caller can put them back. The pointer is not
// owned: the object must outlive the reads that use it.
ReadSteps* install_read_steps(ReadSteps* steps)
{
    return g_readSteps.exchange(steps);
}

int read_whole_file(const std::filesystem::path& path, std::string& bytes)
{
    bytes.clear();
    ReadSteps& steps = current_read_steps();
    // Lets a replaced open that fails without setting errno be reported as EIO, not as some older
    // error.
    errno = 0;
    UniqueFd fd(steps.open(path));
    if (!fd.valid())
        return errno != 0 ? errno : EIO;
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0)
        return errno;
    // Opening a directory read-only succeeds, so it is turned away here.
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    const bool sized = S_ISREG(status.st_mode);
    if (sized)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = steps.read(fd.get(), buffer, sizeof buffer);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            const int error = errno != 0 ? errno : EIO;
            bytes.clear();
            return error;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    // A rewrite replaces the file by a rename, never in place: fewer bytes than it had is a failed read.
    if (sized && bytes.size() < static_cast<std::size_t>(status.st_size))
    {
        // With a size of 100 and 60 bytes read, the result is EIO and no bytes. A file that grew
        // meanwhile is accepted.
        bytes.clear();
        return EIO;
    }
    return 0;
}

} // namespace platform
