/*
 * Holds a file's lock in one thread, runs work in another and polls the kernel's lock table to see
 * whether the work blocks.
 */
#include "testsupport/LockWaiter.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace testsupport
{

bool lock_has_waiter(const std::filesystem::path& file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0)
        return false;
    char id[64];
    // The table names a file by device in hex and inode in decimal: device 8:1, inode 42 reads
    // "08:01:42".
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", ::major(status.st_dev), ::minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
    {
        std::istringstream words(line);
        std::string word;
        bool waiting = false;
        while (words >> word)
        {
            // A holder's line has the id but no arrow, so the arrow must come first.
            waiting = waiting || word == "->";
            if (waiting && word == id)
                return true;
        }
    }
    return false;
}

bool waits_for_lock(const std::filesystem::path& lockFile, const std::function<void()>& work,
                    const std::function<void()>& whileWaiting)
{
    // Close-on-exec keeps a program started meanwhile from inheriting the descriptor and with it
    // the lock.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
        throw std::runtime_error("cannot hold " + lockFile.string());
    std::atomic<bool> done{false};
    std::thread worker(
        [&]
        {
            work();
            done = true;
        });
    bool waited = false;
    while (!done && !(waited = lock_has_waiter(lockFile)))
        std::this_thread::yield();
    if (waited && whileWaiting)
        whileWaiting();
    ::close(fd);
    // Joining comes after the close: work blocked on the lock could not end before it.
    worker.join();
    return waited;
}

} // namespace testsupport
