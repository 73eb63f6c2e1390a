/*
 * Turns profiles into simulated scanners and installs them as devices while an InstalledScanners
 * lives. One pass over the profiles fills the device list and both member vectors, so an index
 * names the same device in all three. The accessors only read those vectors.
 */
#include "testsupport/InstalledScanners.h"

#include <stillimage/SimulatedDevices.h>

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{

namespace
{

std::vector<stillimage::SourceDevice>
devices_of(const std::vector<scannersim::SimProfile>& profiles, const InstalledScanners::Wrap& wrap,
           std::vector<std::shared_ptr<scannersim::SimScanner>>& scanners,
           std::vector<InstalledScanners::Backend>& backends)
{
    std::vector<stillimage::SourceDevice> devices;
    for (const auto& profile : profiles)
    {
        scanners.push_back(std::make_shared<scannersim::SimScanner>(profile));
        stillimage::SourceDevice device = stillimage::SimulatedDevice(scanners.back());
        if (wrap)
            device.backend = wrap(device.backend);
        // Must follow the wrapping, to keep the decorator, and precede the move below, which may
        // empty device.backend.
        backends.push_back(device.backend);
        devices.push_back(std::move(device));
    }
    return devices;
}

} // namespace

scannersim::SimProfile sim_profile(std::string_view name)
{
    scannersim::SimProfile profile;
    profile.internalName = "SIM\\" + std::string(name);
    profile.filmPresent = false; // the carrier stands empty until a test loads a film
    if (name == "monitor")
        return profile;
    // Names build on each other: "scsi" and an unknown name also pass here and come out booted.
    profile.booted = true;
    if (name == "running")
        return profile;
    if (name == "scsi")
    {
        profile.bus = scannersim::SimBus::Scsi;
        return profile;
    }
    ADD_FAILURE() << "no simulator profile named \"" << name << "\"";
    return profile;
}

// m_scanners and m_backends must stay declared before m_list: members are constructed in
// declaration order, and devices_of fills both while m_list is initialised.
InstalledScanners::InstalledScanners(const std::vector<scannersim::SimProfile>& profiles, const Wrap& wrap)
    : m_list(devices_of(profiles, wrap, m_scanners, m_backends)), m_installed(m_list)
{
}

std::shared_ptr<scannersim::SimScanner> InstalledScanners::scanner(std::size_t index) const
{
    return index < m_scanners.size() ? m_scanners[index] : nullptr;
}

InstalledScanners::Backend InstalledScanners::backend(std::size_t index) const
{
    return index < m_backends.size() ? m_backends[index] : nullptr;
}

} // namespace testsupport
