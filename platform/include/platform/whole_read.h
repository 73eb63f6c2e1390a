#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

// A file that other programs rewrite and that decides what is kept (a record, its copies, settings) is read
// whole or the read is a fault: a read that stops short of the size the file had when opened never passes
// for a shorter file.
namespace platform
{

// The calls a whole read makes, which a test replaces to fail one of them part-way.
class ReadSteps
{
  public:
    virtual ~ReadSteps() = default;
    // The descriptor, or -1 with errno.
    virtual int open(const std::filesystem::path& path);
    // As read(2): the bytes read, 0 at the end, -1 with errno.
    virtual ssize_t read(int fd, char* buffer, std::size_t size);
};

// The system's own calls, unless a test installed others (null puts the system's back); the previous ones.
ReadSteps& current_read_steps();
ReadSteps* install_read_steps(ReadSteps* steps);

// 0 and the whole file in bytes, or the errno of the failure: EIO for a read that ended before the size the
// file had when it was opened.
int read_whole_file(const std::filesystem::path& path, std::string& bytes);

} // namespace platform
