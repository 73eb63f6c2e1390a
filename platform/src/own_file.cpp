/*
 * Creates a file under a name no other file has and removes it when the object ends. The
 * constructor tries numbers from 1 up and leaves either m_path or m_error set.
 */
#include "platform/own_file.h"

#include "platform/profile.h"
#include "platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace platform
{
namespace
{

// Far more than one program ever holds at once, or killed programs of the same number ever leave.
constexpr int kNumbersMax = 10000;

} // namespace

OwnFile::OwnFile(const std::filesystem::path& folder, std::string_view stem, std::string_view extension)
{
    const std::string start = std::string(stem) + "_" + std::to_string(::getpid()) + "_";
    for (int number = 1; number <= kNumbersMax; ++number)
    {
        const std::filesystem::path candidate = (folder.empty() ? std::filesystem::path(".") : folder) /
                                                (start + std::to_string(number) + std::string(extension));
        // O_EXCL makes the test and the creation one step, so two processes cannot both get the
        // same name.
        const UniqueFd fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid())
        {
            m_path = candidate;
            return;
        }
        // Only a taken name is worth another number; any other error would likely repeat.
        if (errno != EEXIST)
        {
            m_error = errno;
            return;
        }
    }
    m_error = EEXIST;
}

OwnFile::~OwnFile()
{
    // An empty path means that no file was created here.
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
    std::filesystem::remove(profile_lock_path(m_path), ignored);
}

} // namespace platform
