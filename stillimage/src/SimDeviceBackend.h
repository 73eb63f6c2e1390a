#pragma once

#include <stillimage/DeviceBackend.h>

#include <scannersim/SimScanner.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace stillimage
{

// A simulated scanner as a device of the service.
class SimDeviceBackend : public DeviceBackend
{
  public:
    // ownsLock: the lock file belongs to this device alone and is removed with it.
    SimDeviceBackend(std::shared_ptr<scannersim::SimScanner> scanner, std::string lockPath,
                     bool ownsLock = false)
        : scanner_(std::move(scanner)), lockPath_(std::move(lockPath)), ownsLock_(ownsLock)
    {
    }
    ~SimDeviceBackend() override
    {
        // Every StiDevice holds its backend, so no lock on the file is left by now.
        std::error_code error;
        if (ownsLock_)
            std::filesystem::remove(lockPath_, error);
    }
    SimDeviceBackend(const SimDeviceBackend&) = delete;
    SimDeviceBackend& operator=(const SimDeviceBackend&) = delete;

    bool IsConnected() const override { return scanner_->IsConnected(); }
    std::string LockPath() const override { return lockPath_; }
    HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                   std::uint32_t outSize, std::uint32_t* returned) override
    {
        return scanner_->Escape(function, in, inSize, out, outSize, returned);
    }

  private:
    std::shared_ptr<scannersim::SimScanner> scanner_;
    std::string lockPath_;
    bool ownsLock_;
};

} // namespace stillimage
