#pragma once

#include <stillimage/DeviceBackend.h>

#include <scannersim/SimScanner.h>

#include <memory>

namespace stillimage
{

// A simulated scanner as a device of the service.
class SimDeviceBackend : public DeviceBackend
{
  public:
    SimDeviceBackend(std::shared_ptr<scannersim::SimScanner> scanner, std::string lockPath)
        : scanner_(std::move(scanner)), lockPath_(std::move(lockPath))
    {
    }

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
};

} // namespace stillimage
