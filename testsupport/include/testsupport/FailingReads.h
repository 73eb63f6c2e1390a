#pragma once

// Header only: the programs that use it link platform themselves.
#include "platform/durable_file.h"
#include "platform/scoped_install.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

namespace testsupport
{

// Reads of one file fail once that many of its bytes were read (a disk that gives way part-way), or end
// there as if the file were shorter, for as long as the object lives; other files read as they are.
class FailingReads : public platform::ReadSteps
{
  public:
    enum class How
    {
        Error, // the read call fails with EIO
        Short, // the read call answers the end of the file
    };
    FailingReads(std::filesystem::path file, std::size_t after, How how = How::Error)
        : m_file(std::filesystem::weakly_canonical(std::move(file))), m_after(after), m_how(how)
    {
    }
    int open(const std::filesystem::path& path) override
    {
        const int fd = ReadSteps::open(path);
        if (fd >= 0)
        {
            std::error_code error;
            const bool watched = std::filesystem::weakly_canonical(path, error) == m_file;
            m_read[fd] = watched ? 0 : NOT_WATCHED;
        }
        return fd;
    }
    ssize_t read(int fd, char* buffer, std::size_t size) override
    {
        auto it = m_read.find(fd);
        if (it == m_read.end() || it->second == NOT_WATCHED)
            return ReadSteps::read(fd, buffer, size);
        if (it->second >= m_after)
        {
            ++failures;
            if (m_how == How::Short)
                return 0;
            errno = EIO;
            return -1;
        }
        const ssize_t got = ReadSteps::read(fd, buffer, std::min(size, m_after - it->second));
        if (got > 0)
            it->second += static_cast<std::size_t>(got);
        return got;
    }

    int failures = 0;

  private:
    static constexpr std::size_t NOT_WATCHED = static_cast<std::size_t>(-1);
    std::filesystem::path m_file;
    std::size_t m_after;
    How m_how;
    std::map<int, std::size_t> m_read;
};

using ScopedReads = platform::ScopedInstall<platform::ReadSteps, platform::install_read_steps>;

} // namespace testsupport
