/*
 * Keeps one process-wide pointer to the installed device source and falls back to the simulated
 * devices while that pointer is null.
 */
#include <stillimage/DeviceSource.h>
#include <stillimage/SimulatedDevices.h>

#include <atomic>

namespace stillimage
{

namespace
{

std::atomic<DeviceSource*> g_installed{nullptr};

} // namespace

DeviceSource* InstallDeviceSource(DeviceSource* source)
{
    return g_installed.exchange(source);
}

DeviceSource& CurrentDeviceSource()
{
    DeviceSource* source = g_installed.load();
    return source ? *source : SimulatedDevices::Instance();
}

} // namespace stillimage
