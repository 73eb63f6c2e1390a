#pragma once

#include <cstdint>
#include <string>

namespace stillimage
{

// One device as the service lists it. Wide text, as the service gives it.
struct StiDeviceInfo
{
    std::u16string internalName;             // pass to StillImage::CreateDevice
    std::u16string vendorDescription;        // maker, e.g. u"QYX"
    std::u16string deviceDescription;        // model, e.g. u"TQ4400"
    std::u16string localName;                // friendly name chosen by the user
    std::u16string portName;                 // e.g. u"USB001"
    std::uint32_t hardwareConfiguration = 0; // kHwConfigScsi or kHwConfigUsb
};

} // namespace stillimage
