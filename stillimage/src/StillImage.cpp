/*
 * Answers list and create requests by asking the current device source afresh on each call, so
 * nothing is cached here and every StillImage sees the same devices. Both calls skip entries
 * without a backend and let the first entry of a name win.
 */
#include <stillimage/DeviceBackend.h>
#include <stillimage/DeviceSource.h>
#include <stillimage/StillImage.h>

#include <algorithm>

namespace stillimage
{

std::unique_ptr<StillImage> StillImage::Create()
{
    return std::make_unique<StillImage>();
}

HRESULT StillImage::GetDeviceList(std::vector<StiDeviceInfo>& devices) const
{
    devices.clear();
    std::vector<std::u16string> seen;
    for (const SourceDevice& device : CurrentDeviceSource().Devices())
    {
        // A name given twice stands for the first device of that name, the one CreateDevice opens.
        if (!device.backend || std::find(seen.begin(), seen.end(), device.info.internalName) != seen.end())
            continue;
        seen.push_back(device.info.internalName);
        if (device.backend->IsConnected())
            devices.push_back(device.info);
    }
    return kOk;
}

HRESULT StillImage::CreateDevice(const std::u16string& internalName, std::uint32_t mode,
                                 std::unique_ptr<StiDevice>& device) const
{
    device.reset();
    if (mode < kModeStatus || mode > kModeBoth)
        return kInvalidArg;
    std::shared_ptr<DeviceBackend> backend;
    for (SourceDevice& candidate : CurrentDeviceSource().Devices())
        if (candidate.backend && candidate.info.internalName == internalName)
        {
            backend = std::move(candidate.backend);
            break;
        }
    if (!backend)
        return kNotFound;
    // An unplugged device is found by its name but refused, whereas GetDeviceList leaves it out.
    // On each failure device stays empty, because it was reset first.
    if (!backend->IsConnected())
        return kDeviceNotConnected;
    device = std::make_unique<StiDevice>(std::move(backend), mode);
    return kOk;
}

} // namespace stillimage
