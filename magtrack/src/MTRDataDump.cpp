/*
 * Writes byte blocks to files for later study, either under a generated name in a private
 * temporary folder or at a path the caller gives. A caller asks Enabled, builds a name with Name
 * and passes it to Write, which opens the folder anew each time; neither write function checks the
 * switch itself. Failures end silently, so dumping does not disturb the caller's own work.
 */
#include "MTRDataDump.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace mtr_dump
{

namespace
{

constexpr char kFolder[] = "MOFData";

// Owns one descriptor and closes it on scope exit. Copying is disabled because two owners would
// close the same number twice; a negative value means the open failed and is left alone.
class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

// Loops because write may accept fewer bytes than asked. An interrupted call is retried, while any
// other error or a zero result ends the loop and leaves a shorter file.
void WriteAll(int fd, const void* bytes, size_t size)
{
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0)
    {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        at += written;
        size -= static_cast<size_t>(written);
    }
}

// The dump folder, created for the owner only; a link or another user's folder in its place is refused.
int OpenFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error) / kFolder;
    if (error)
        return -1;
    // An existing folder is fine at this point, since the checks on the opened descriptor decide
    // whether it is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    {
    };
    // The checks run on the open descriptor rather than the path, so they hold for the very folder
    // that Write then uses. Any permission bit for group or others (077) rules the folder out.
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Enabled()
{
    const char* value = std::getenv("MTR_DATADUMP");
    return value && *value;
}

// The stamp has a resolution of one second, so equal kind and frame within that second give the
// same name, and Write then replaces the earlier file. Frame 7 appears as "_007"; names beyond 127
// characters are cut.
std::string Name(const char* kind, std::optional<uint32_t> frameNumber, const char* extension)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[128];
    if (frameNumber)
        std::snprintf(name, sizeof(name), "%s_%03u_%04d%02d%02d_%02d%02d%02d%s", kind, *frameNumber,
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, extension);
    else
        std::snprintf(name, sizeof(name), "%s_%04d%02d%02d_%02d%02d%02d%s", kind, local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, extension);
    return name;
}

void Write(const std::string& name, const void* bytes, size_t size)
{
    const FileDescriptor folder(OpenFolder());
    if (folder.Get() < 0)
        return;
    // Opened relative to the checked folder descriptor, not by a fresh path lookup. Mode 0600
    // applies only when the file is created.
    const FileDescriptor file(
        ::openat(folder.Get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() >= 0)
        WriteAll(file.Get(), bytes, size);
}

void WriteTo(const char* path, const void* bytes, size_t size)
{
    if (!path || !*path)
        return;
    const FileDescriptor file(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() >= 0)
        WriteAll(file.Get(), bytes, size);
}

} // namespace mtr_dump
