#include <stillimage/DeviceBackend.h>
#include <stillimage/SimulatedDevices.h>
#include <stillimage/StillImage.h>

namespace stillimage
{

std::unique_ptr<StillImage> StillImage::Create()
{
    return std::make_unique<StillImage>();
}

HRESULT StillImage::GetDeviceList(std::vector<StiDeviceInfo>& devices) const
{
    devices = SimulatedDevices::Instance().List();
    return kOk;
}

HRESULT StillImage::CreateDevice(const std::u16string& internalName, std::uint32_t mode,
                                 std::unique_ptr<StiDevice>& device) const
{
    device.reset();
    if (mode < kModeStatus || mode > kModeBoth)
        return kInvalidArg;
    auto backend = SimulatedDevices::Instance().Backend(internalName);
    if (!backend)
        return kNotFound;
    if (!backend->IsConnected())
        return kDeviceNotConnected;
    device = std::make_unique<StiDevice>(std::move(backend), mode);
    return kOk;
}

} // namespace stillimage
