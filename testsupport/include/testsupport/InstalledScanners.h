#pragma once

#include <scannersim/SimProfile.h>
#include <scannersim/SimScanner.h>
#include <stillimage/DeviceBackend.h>
#include <stillimage/DeviceSource.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace testsupport
{

// A simulator profile that tests share by name:
//   "monitor"  USB scanner in its boot monitor, as after power-on (firmware still to download)
//   "running"  USB scanner with its firmware running, 135 carrier, no film
//   "scsi"     as "running", on SCSI
// An unknown name fails the test and gives the "running" profile.
scannersim::SimProfile sim_profile(std::string_view name);

// Simulators built in code and installed as the still image service's only devices for the scope,
// in the order given. Their flash lives as long as they do, unless a profile names a flash file to keep
// it in (SimProfile::flashFile), as a test of a program's restart does. wrap, when given, puts a decorator
// around each device's backend (a traffic recorder, say); the service then talks to the decorator.
class InstalledScanners
{
  public:
    using Backend = std::shared_ptr<stillimage::DeviceBackend>;
    using Wrap = std::function<Backend(Backend)>;

    explicit InstalledScanners(const std::vector<scannersim::SimProfile>& profiles, const Wrap& wrap = {});
    InstalledScanners(const InstalledScanners&) = delete;
    InstalledScanners& operator=(const InstalledScanners&) = delete;

    std::size_t size() const { return m_scanners.size(); }
    // The simulator of the n-th device, null out of range.
    std::shared_ptr<scannersim::SimScanner> scanner(std::size_t index) const;
    // The backend the service talks to for the n-th device (the decorator when there is one).
    Backend backend(std::size_t index) const;

  private:
    std::vector<std::shared_ptr<scannersim::SimScanner>> m_scanners;
    std::vector<Backend> m_backends;
    stillimage::DeviceList m_list;
    stillimage::ScopedDeviceSource m_installed;
};

} // namespace testsupport
