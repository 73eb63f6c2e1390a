/*
 * Tests that simulated scanners installed for a scope are what the still image service lists and
 * opens. The checks go in through the service's own interface and then look at the simulator
 * behind it, so they cover the whole path between the two. A counting decorator put in between
 * shows that calls really pass through a wrapped backend.
 */
#include "testsupport/InstalledScanners.h"

#include <stillimage/StillImage.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A decorator that only counts what passes through it.
class CountingBackend : public stillimage::DeviceBackend
{
  public:
    explicit CountingBackend(std::shared_ptr<stillimage::DeviceBackend> device) : m_device(std::move(device))
    {
    }
    bool IsConnected() const override { return m_device->IsConnected(); }
    std::string LockPath() const override { return m_device->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        // Counted before forwarding, so a call that the device refuses counts too.
        ++escapes;
        return m_device->Escape(function, in, inSize, out, outSize, returned);
    }
    int escapes = 0;

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_device;
};

// Asks a newly created service object each time, so the list reflects what is installed at the
// moment of the call.
std::vector<std::u16string> internal_names()
{
    std::vector<stillimage::StiDeviceInfo> devices;
    EXPECT_EQ(stillimage::StillImage::Create()->GetDeviceList(devices), stillimage::kOk);
    std::vector<std::u16string> names;
    for (const auto& device : devices)
        names.push_back(device.internalName);
    return names;
}

TEST(InstalledScannersTest, TheServiceSeesTheseDevicesForTheScopeOnly)
{
    // The baseline is whatever the service lists beforehand, so the test does not assume an empty
    // list.
    const auto before = internal_names();
    {
        testsupport::InstalledScanners scanners(
            {testsupport::sim_profile("monitor"), testsupport::sim_profile("scsi")});
        // The whole list is compared, order included: just the two simulated devices may show, in
        // the order their profiles were given.
        EXPECT_EQ(internal_names(), (std::vector<std::u16string>{u"SIM\\monitor", u"SIM\\scsi"}));
        EXPECT_FALSE(scanners.scanner(0)->Profile().booted);
        EXPECT_EQ(scanners.scanner(1)->Profile().bus, scannersim::SimBus::Scsi);
        // Two devices have indexes 0 and 1, so 2 is the first one past the end and must give null.
        EXPECT_EQ(scanners.scanner(2), nullptr);
    }
    EXPECT_EQ(internal_names(), before);
}

TEST(InstalledScannersTest, TheServiceTalksToTheDecorator)
{
    // Declared before scanners, so it outlives the callback that captures it by reference.
    std::shared_ptr<CountingBackend> counter;
    testsupport::InstalledScanners scanners({testsupport::sim_profile("running")},
                                            [&](testsupport::InstalledScanners::Backend device)
                                            {
                                                counter =
                                                    std::make_shared<CountingBackend>(std::move(device));
                                                return counter;
                                            });
    EXPECT_EQ(scanners.backend(0), counter);
    std::unique_ptr<stillimage::StiDevice> device;
    ASSERT_EQ(stillimage::StillImage::Create()->CreateDevice(u"SIM\\running", stillimage::kModeBoth, device),
              stillimage::kOk);
    std::uint8_t identity[stillimage::kIdentitySize];
    ASSERT_EQ(device->Escape(stillimage::kEscapeIdentity, nullptr, 0, identity, sizeof identity, nullptr),
              stillimage::kOk);
    // The count also covers CreateDevice, so opening the device must not send an escape of its own
    // through the decorator.
    EXPECT_EQ(counter->escapes, 1);
    EXPECT_EQ(scanners.scanner(0)->ReceivedText(), (std::vector<std::string>{"ID len=144"}));
}

TEST(InstalledScannersTest, AnUnknownProfileNameFailsTheTest)
{
    // The macro catches the failure that sim_profile reports and passes when there is exactly one,
    // non-fatal, with this text in it.
    EXPECT_NONFATAL_FAILURE(testsupport::sim_profile("no such profile"), "no simulator profile named");
}

} // namespace
