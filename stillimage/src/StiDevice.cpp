#include <stillimage/DeviceBackend.h>
#include <stillimage/StiDevice.h>

#include <platform/clock.h>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stillimage
{

StiDevice::StiDevice(std::shared_ptr<DeviceBackend> backend, std::uint32_t mode)
    : backend_(std::move(backend)), mode_(mode)
{
}

StiDevice::~StiDevice()
{
    UnLockDevice();
}

HRESULT StiDevice::LockDevice(std::uint32_t timeoutMs)
{
    if (!backend_->IsConnected())
        return kDeviceNotConnected;
    if (lockFd_ >= 0)
        return kOk;
    const std::string path = backend_->LockPath();
    // The time-out runs on the platform clock, so a test's virtual clock lets it pass at once.
    platform::Clock& clock = platform::current_clock();
    const std::uint64_t deadline = clock.nowMs() + timeoutMs;
    for (;;)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return kFail;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            // The holder before removes the file as it unlocks: a lock on a file no longer at the path
            // locks nothing, so the lock is taken again on the path's file.
            struct stat locked = {}, named = {};
            if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0 &&
                locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            {
                lockFd_ = fd;
                lockPath_ = path;
                return kOk;
            }
            ::close(fd);
            continue;
        }
        ::close(fd);
        const std::uint64_t now = clock.nowMs();
        if (now >= deadline)
            return kDeviceLocked;
        clock.sleep(std::chrono::milliseconds(std::min<std::uint64_t>(10, deadline - now)));
    }
}

std::string StiDevice::LockPath() const
{
    return backend_->LockPath();
}

HRESULT StiDevice::UnLockDevice()
{
    if (lockFd_ < 0)
        return kNotLocked;
    // Removed while still held, so that no lock file stays behind the device's use.
    ::unlink(lockPath_.c_str());
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
    return kOk;
}

HRESULT StiDevice::Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                          std::uint32_t outSize, std::uint32_t* returned)
{
    if (returned)
        *returned = 0;
    if ((inSize != 0 && !in) || (outSize != 0 && !out))
        return kInvalidArg;
    if (function < kEscapeMonitor || function > kEscapeIdentity)
        return kNotSupported;
    // A device fault never unwinds into the caller's driver code.
    try
    {
        return backend_->Escape(function, in, inSize, out, outSize, returned);
    }
    catch (...)
    {
        return kFail;
    }
}

} // namespace stillimage
