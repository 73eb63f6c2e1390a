#pragma once

#include "platform/unique_fd.h"

#include <filesystem>
#include <string_view>

// What a file that must survive a crash and a second writer needs: all its bytes written, its folder
// flushed after a rename, and one writer at a time.
namespace platform
{

// Everything written, through interrupted and partial writes: 0, or the errno of the failure.
int write_all(int fd, std::string_view bytes);

// The folder's entries as they stand reach the disk (a rename in it survives a power cut): 0, or the errno.
int sync_folder(const std::filesystem::path& folder);

// An exclusive flock on a lock file (created when missing), held for the object's life. Every process and
// every other open in this one waits for it, so two threads of one program are kept apart too.
class ExclusiveFileLock
{
  public:
    explicit ExclusiveFileLock(const std::filesystem::path& lockFile);
    bool locked() const { return m_error == 0; }
    // The errno of a lock that could not be taken.
    int error() const { return m_error; }

  private:
    UniqueFd m_fd;
    int m_error = 0;
};

} // namespace platform
