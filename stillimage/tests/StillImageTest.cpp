// The service stand-in: device list from profiles, the built-in default or a source installed in code,
// creation, locks across handles and processes, escapes routed to the device's backend.
#include "testsupport/TestName.h"

#include <stillimage/DeviceBackend.h>
#include <stillimage/DeviceSource.h>
#include <stillimage/SimulatedDevices.h>
#include <stillimage/StillImage.h>

#include <scannersim/SimScanner.h>

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using namespace stillimage;

// A profile folder named by TQ4400_DEVICES for one test.
class DeviceFolder
{
  public:
    // The process id and the test name keep the folders of test programs running at once apart.
    // Nothing is loaded here: files are added first, then read by Load or by the first query that
    // finds the variable changed.
    DeviceFolder()
    {
        path_ = fs::temp_directory_path() /
                ("sti_" + std::to_string(::getpid()) + "_" + testsupport::current_test_name());
        fs::remove_all(path_);
        fs::create_directories(path_);
        ::setenv("TQ4400_DEVICES", path_.c_str(), 1);
    }
    ~DeviceFolder()
    {
        ::unsetenv("TQ4400_DEVICES");
        // The variable is unset before this reload, so the built-in default is loaded and this
        // folder's simulators leave the entries before their files are deleted. Reloading first
        // would read the same profiles again.
        SimulatedDevices::Instance().Reload();
        fs::remove_all(path_);
    }
    void Add(const std::string& file, const std::string& text) { std::ofstream(path_ / file) << text; }
    const fs::path& Path() const { return path_; }
    void Load() { SimulatedDevices::Instance().Reload(); }
    // The start of the lock file names of this folder's devices: other programs running beside this one
    // lock devices of their own folders in the same lock folder.
    std::string LockPrefix() const
    {
        // Repeats the folder part of LockFileName in SimulatedDevices.cpp: the hash of the
        // canonical path as 16 hex digits, plus a terminator. If hash, format or path form change
        // in one place alone, the prefix matches no file and the lock tests find nothing.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016zx",
                      std::hash<std::string>{}(fs::weakly_canonical(fs::absolute(path_)).string()));
        return std::string(hash) + "-";
    }

  private:
    fs::path path_;
};

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

TEST(DeviceListTest, BuiltInDefaultIsOneTq4400OnUsb)
{
    ::unsetenv("TQ4400_DEVICES");
    // LoadLocked returns early while TQ4400_DEVICES is unchanged, so the reload is what gives this
    // test fresh simulators instead of those an earlier test may have altered.
    SimulatedDevices::Instance().Reload();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0].vendorDescription), "QYX");
    EXPECT_EQ(Narrow(devices[0].deviceDescription), "TQ4400");
    EXPECT_EQ(Narrow(devices[0].localName), "TQ4400");
    EXPECT_EQ(devices[0].hardwareConfiguration, kHwConfigUsb);
    EXPECT_FALSE(devices[0].internalName.empty());
    const auto scanner = SimulatedDevices::Instance().ScannerAt(0);
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->Profile().carrier, scannersim::SimCarrier::Film135);
}

// The built-in default has no profile file to name a bench panel in: TQ4400_BENCH_PANEL names it.
TEST(DeviceListTest, BuiltInDefaultTakesTheBenchPanelTheEnvironmentNames)
{
    ::unsetenv("TQ4400_DEVICES");
    ::setenv("TQ4400_BENCH_PANEL", "/bench/panel.ini", 1);
    SimulatedDevices::Instance().Reload();
    const auto scanner = SimulatedDevices::Instance().ScannerAt(0);
    ::unsetenv("TQ4400_BENCH_PANEL");
    // The environment and the devices are put back before the first assertion, so a failure cannot
    // leak the panel into later tests. The shared pointer keeps the old simulator alive although
    // the reload clears the entries.
    SimulatedDevices::Instance().Reload();
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->Profile().benchPanel, fs::path("/bench/panel.ini"));
    EXPECT_TRUE(SimulatedDevices::Instance().ScannerAt(0)->Profile().benchPanel.empty());
}

// b.ini is written before a.ini, so the expected order must come from the sort of the paths and
// not from creation. notes.txt falls to the extension filter without an error.
TEST(DeviceListTest, ProfilesAreListedInFileNameOrder)
{
    DeviceFolder folder;
    folder.Add("b.ini", "[Device]\nName=Second\nBus=SCSI\nModel=TQ4400 Pro\n");
    folder.Add("a.ini", "[Device]\nName=First\n");
    folder.Add("notes.txt", "not a profile");
    folder.Load();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Narrow(devices[0].localName), "First");
    EXPECT_EQ(Narrow(devices[1].localName), "Second");
    EXPECT_EQ(Narrow(devices[1].deviceDescription), "TQ4400 Pro");
    EXPECT_EQ(devices[1].hardwareConfiguration, kHwConfigScsi);
    EXPECT_NE(devices[0].internalName, devices[1].internalName);
}

// SafeFileName may turn both names into the same readable text, and then the hash of the internal
// name is all that separates the lock files. On one shared file the second lock would fail with
// kDeviceLocked after 30 ms.
TEST(DeviceListTest, DevicesWhoseNamesDifferOnlyInPunctuationLockApart)
{
    DeviceFolder folder;
    folder.Add("a.ini", "[Device]\nName=First\nInternalName=SIM\\A\n");
    folder.Add("b.ini", "[Device]\nName=Second\nInternalName=SIM_A\n");
    folder.Load();
    const auto service = StillImage::Create();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(Narrow(devices[0].internalName), "SIM\\A");
    EXPECT_EQ(Narrow(devices[1].internalName), "SIM_A");
    std::unique_ptr<StiDevice> first, second;
    ASSERT_EQ(service->CreateDevice(devices[0].internalName, kModeBoth, first), kOk);
    ASSERT_EQ(service->CreateDevice(devices[1].internalName, kModeBoth, second), kOk);
    ASSERT_EQ(first->LockDevice(30), kOk);
    EXPECT_EQ(second->LockDevice(30), kOk);
}

// The paths sort as broken, good, twin. broken.ini fails in LoadSimProfile, so its message comes
// first; twin.ini loads but claims the name that good.ini got from its file name, so the later
// duplicate check drops it and adds the second message.
TEST(DeviceListTest, BadProfileIsLeftOutWithItsReason)
{
    DeviceFolder folder;
    folder.Add("good.ini", "[Device]\nName=Good\n");
    folder.Add("broken.ini", "[Device]\nBus=Parallel\n");
    folder.Add("twin.ini", "[Device]\nName=Twin\nInternalName=QYX-TQ4400-SIM\\good\n");
    folder.Load();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0].localName), "Good");
    const auto errors = SimulatedDevices::Instance().Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("[Device] Bus"), std::string::npos);
    EXPECT_NE(errors[1].find("used twice"), std::string::npos);
}

// No Load here: the folder's path differs from the last source, which LoadLocked detects on the
// first query. It watches the variable's value, not the folder's content.
TEST(DeviceListTest, ChangedFolderIsReadWithoutAReload)
{
    DeviceFolder folder;
    folder.Add("x.ini", "[Device]\nName=Fresh\n");
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0].localName), "Fresh");
}

// With an error code, the directory iterator of a missing folder is simply the end iterator, so no
// profile is read and the failure becomes one entry in Errors. The built-in default does not step
// in, because the variable is set and not empty.
TEST(DeviceListTest, MissingFolderHasNoDevicesAndSaysWhy)
{
    ::setenv("TQ4400_DEVICES", "/nonexistent/tq4400-devices", 1);
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(SimulatedDevices::Instance().Errors().size(), 1u);
    ::unsetenv("TQ4400_DEVICES");
}

TEST(DeviceListTest, EmptyFolderHasNoDevices)
{
    DeviceFolder folder;
    folder.Load();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(StillImage::Create()->GetDeviceList(devices), kOk);
    EXPECT_TRUE(devices.empty());
}

// Gives each test one loaded scanner with its firmware running, the service and the scanner's
// internal name. Tests open their own handles as locals, which are gone before the fixture's
// members.
class DeviceTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder.Add("one.ini", "[Device]\nName=One\nBooted=1\n");
        folder.Load();
        std::vector<StiDeviceInfo> devices;
        ASSERT_EQ(service->GetDeviceList(devices), kOk);
        ASSERT_EQ(devices.size(), 1u);
        name = devices[0].internalName;
    }

    DeviceFolder folder;
    std::unique_ptr<StillImage> service = StillImage::Create();
    std::u16string name;
};

TEST_F(DeviceTest, UnknownNameOrModeIsRefused)
{
    std::unique_ptr<StiDevice> device;
    EXPECT_EQ(service->CreateDevice(u"nothing", kModeBoth, device), kNotFound);
    EXPECT_FALSE(device);
    EXPECT_EQ(service->CreateDevice(name, 0, device), kInvalidArg);
}

TEST_F(DeviceTest, EscapesReachTheSimulatorAndItsStateOutlivesTheDevice)
{
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, device), kOk);
    // Byte 2 is the command, byte 3 the first parameter, and bytes 6 to 9 hold the second with the
    // high byte first, so 42 stands in byte 9. The log line below shows the same three values: 0C,
    // 1 and 42.
    std::uint8_t block[16] = {0x8B, 0, 0x0C, 1, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0}; // SetParam(1, 42)
    ASSERT_EQ(device->Escape(kEscapeControl, block, 16, nullptr, 0, nullptr), kOk);
    // Ends only the handle. The simulator stays in the entries of SimulatedDevices, so the next
    // handle reaches the same one, with its parameter still set.
    device.reset();
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, device), kOk);
    const auto scanner = SimulatedDevices::Instance().Scanner(name);
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->State().params.at(1), 42u);
    EXPECT_EQ(scanner->ReceivedText().back(), "CTL 0C p1=1 p2=42 len=0");
}

TEST_F(DeviceTest, IdentityEscapeAndBadArguments)
{
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, device), kOk);
    std::uint8_t identity[kIdentitySize];
    std::uint32_t returned = 0;
    ASSERT_EQ(device->Escape(kEscapeIdentity, nullptr, 0, identity, kIdentitySize, &returned), kOk);
    EXPECT_EQ(returned, kIdentitySize);
    EXPECT_EQ(device->Escape(0x1005, nullptr, 0, identity, kIdentitySize, nullptr), kNotSupported);
    // A null pointer with a size of 16 fails the pointer check, which runs before the function
    // code is looked at.
    EXPECT_EQ(device->Escape(kEscapeStatus, nullptr, 16, identity, 4, nullptr), kInvalidArg);
}

TEST_F(DeviceTest, DisconnectedDeviceLeavesTheListAndComesBack)
{
    const auto scanner = SimulatedDevices::Instance().Scanner(name);
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, device), kOk);
    scanner->Disconnect();
    std::uint8_t block[16] = {0x8B};
    EXPECT_EQ(device->Escape(kEscapeControl, block, 16, nullptr, 0, nullptr), kDeviceNotConnected);
    std::unique_ptr<StiDevice> again;
    // The entry is still there, so the name is found and the answer is kDeviceNotConnected, not
    // kNotFound; the list just leaves the device out.
    EXPECT_EQ(service->CreateDevice(name, kModeBoth, again), kDeviceNotConnected);
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), kOk);
    EXPECT_TRUE(devices.empty());
    scanner->Reconnect();
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, again), kOk);
    EXPECT_EQ(again->Escape(kEscapeControl, block, 16, nullptr, 0, nullptr), kOk);
}

TEST_F(DeviceTest, SecondHandleIsRefusedUntilTheFirstUnlocks)
{
    std::unique_ptr<StiDevice> first, second;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, first), kOk);
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, second), kOk);
    ASSERT_EQ(first->LockDevice(2000), kOk);
    EXPECT_TRUE(first->IsLocked());
    // flock belongs to the open file, not to the process, and each LockDevice opens the path
    // itself, so two handles in one process shut each other out as two processes would.
    EXPECT_EQ(second->LockDevice(30), kDeviceLocked);
    EXPECT_EQ(first->UnLockDevice(), kOk);
    EXPECT_EQ(first->UnLockDevice(), kNotLocked);
    EXPECT_EQ(second->LockDevice(30), kOk);
    second.reset(); // destruction unlocks
    EXPECT_EQ(first->LockDevice(30), kOk);
}

// The lock files of the user's devices whose names start with prefix that some handle holds.
std::set<fs::path> HeldLocks(const std::string& prefix)
{
    std::set<fs::path> held;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(
             fs::temp_directory_path() / ("tq4400-sti-" + std::to_string(::getuid())), error))
    {
        // Filtered before the probe, because a probe that succeeds holds the lock for a moment and
        // could make another program's LockDevice find the file busy.
        if (!item.path().filename().string().starts_with(prefix))
            continue;
        const int fd = ::open(item.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A non-blocking attempt through a descriptor of its own fails if some handle holds the
        // file, even one of this process. If it succeeds, the close below releases the lock again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            held.insert(item.path());
        ::close(fd);
    }
    return held;
}

// A device's lock file goes with its holder, and the next holder's lock keeps every other handle out.
TEST_F(DeviceTest, TheLockFileGoesWithItsHolder)
{
    std::unique_ptr<StiDevice> first, second, third;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, first), kOk);
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, second), kOk);
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, third), kOk);
    const std::set<fs::path> before = HeldLocks(folder.LockPrefix());
    ASSERT_EQ(first->LockDevice(30), kOk);
    std::vector<fs::path> ours;
    for (const fs::path& lock : HeldLocks(folder.LockPrefix()))
        if (!before.contains(lock))
            ours.push_back(lock);
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(first->UnLockDevice(), kOk);
    EXPECT_FALSE(fs::exists(ours[0]));

    // The path is the same for each handle of the device, but this is a new file, created by
    // O_CREAT after first unlinked the old one.
    ASSERT_EQ(second->LockDevice(30), kOk);
    EXPECT_TRUE(fs::exists(ours[0]));
    EXPECT_EQ(third->LockDevice(30), kDeviceLocked);
    second.reset();
    EXPECT_FALSE(fs::exists(ours[0]));
    EXPECT_EQ(third->LockDevice(30), kOk);
}

TEST_F(DeviceTest, LockTimeOutRunsOnThePlatformClock)
{
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    std::unique_ptr<StiDevice> first, second;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, first), kOk);
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, second), kOk);
    ASSERT_EQ(first->LockDevice(2000), kOk);
    const std::uint64_t start = clock.nowMs();
    // LockDevice sleeps in steps of at most 10 ms, so the refusal comes after 6000 steps, or 60000
    // ms of virtual time and hardly any real time. The last step is cut to the time left, which
    // keeps the end within the 100 ms margin below.
    EXPECT_EQ(second->LockDevice(60000), kDeviceLocked);
    EXPECT_GE(clock.nowMs() - start, 60000u);
    EXPECT_LT(clock.nowMs() - start, 60100u);
}

TEST_F(DeviceTest, DeviceLockedByAnotherProcessIsRefused)
{
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which runs no destructors: neither UnLockDevice nor the
    // DeviceFolder destructor, which would delete the folder the parent still uses. The kernel
    // drops the lock with the child's last descriptor, and the lock file stays in place.
    if (child == 0)
    {
        std::unique_ptr<StiDevice> device;
        char byte = service->CreateDevice(name, kModeBoth, device) == kOk && device->LockDevice(1000) == kOk;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0); // the lock goes with the process
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    // The child locked after the fork, so the parent has no copy of that descriptor. One inherited
    // through fork would share the lock and keep it alive past the child's end.
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, device), kOk);
    EXPECT_EQ(device->LockDevice(50), kDeviceLocked);
    char go = 1;
    ASSERT_EQ(::write(release[1], &go, 1), 1);
    int status = 0;
    // Once waitpid returns, the child's descriptors are closed, so the next lock does not depend
    // on timing. It opens the file the child left and locks it as it is.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(device->LockDevice(50), kOk);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

// The lock files of this folder's devices, held or not.
std::set<fs::path> LockFiles(const std::string& prefix)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(
             fs::temp_directory_path() / ("tq4400-sti-" + std::to_string(::getuid())), error))
        if (item.path().filename().string().starts_with(prefix))
            files.insert(item.path());
    return files;
}

// A process killed while it holds its device leaves the lock file behind, locked by nobody: the next
// loading of the devices removes it, and keeps a file that a live handle holds.
TEST_F(DeviceTest, AKilledHoldersLockFileGoesAtTheNextLoading)
{
    ASSERT_TRUE(LockFiles(folder.LockPrefix()).empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL ends the child with no chance to run UnLockDevice, so the file stays while the
    // kernel releases its lock. The byte is written first, so the parent knows that the lock was
    // held.
    if (child == 0)
    {
        std::unique_ptr<StiDevice> device;
        char byte = service->CreateDevice(name, kModeBoth, device) == kOk && device->LockDevice(1000) == kOk;
        (void)!::write(ready[1], &byte, 1);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::set<fs::path> left = LockFiles(folder.LockPrefix());
    ASSERT_EQ(left.size(), 1u) << "the killed holder's lock file";
    EXPECT_TRUE(HeldLocks(folder.LockPrefix()).empty());

    // Loading runs RemoveStaleLocks, which can lock the abandoned file and unlinks it.
    folder.Load();
    EXPECT_TRUE(LockFiles(folder.LockPrefix()).empty());

    // A live holder's file stays through a loading, and its lock with it.
    std::unique_ptr<StiDevice> first, second;
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, first), kOk);
    ASSERT_EQ(first->LockDevice(30), kOk);
    // The reload replaces the simulators, but first keeps its old backend and its descriptor.
    // RemoveStaleLocks fails to lock the held file and passes it over.
    folder.Load();
    EXPECT_EQ(LockFiles(folder.LockPrefix()), left);
    ASSERT_EQ(service->CreateDevice(name, kModeBoth, second), kOk);
    EXPECT_EQ(second->LockDevice(30), kDeviceLocked);
    for (int fd : {ready[0], ready[1]})
        ::close(fd);
}

scannersim::SimProfile Profile(const std::string& name, const std::string& internalName)
{
    scannersim::SimProfile profile;
    profile.name = name;
    profile.internalName = internalName;
    profile.booted = true;
    return profile;
}

// A device that is no simulator: what it received, and the answer it gives.
class ScriptedBackend : public DeviceBackend
{
  public:
    explicit ScriptedBackend(std::string lockPath) : lockPath_(std::move(lockPath)) {}
    bool IsConnected() const override { return connected; }
    std::string LockPath() const override { return lockPath_; }
    HRESULT Escape(std::uint32_t function, const void*, std::uint32_t inSize, void*, std::uint32_t,
                   std::uint32_t*) override
    {
        functions.push_back(function);
        sizes.push_back(inSize);
        return answer;
    }

    bool connected = true;
    HRESULT answer = kOk;
    std::vector<std::uint32_t> functions;
    std::vector<std::uint32_t> sizes;

  private:
    std::string lockPath_;
};

TEST(DeviceSourceTest, DevicesInstalledInCodeReplaceTheProfilesForTheirScope)
{
    ::unsetenv("TQ4400_DEVICES");
    const auto first = std::make_shared<scannersim::SimScanner>(Profile("First", "CODE\\1"));
    const auto second = std::make_shared<scannersim::SimScanner>(Profile("Second", "CODE\\2"));
    const auto service = StillImage::Create();
    {
        DeviceList list({SimulatedDevice(first), SimulatedDevice(second)});
        // The installed source is kept as a plain pointer, so list must outlive the installation;
        // declared first, it is destroyed last.
        ScopedDeviceSource installed(list);
        std::vector<StiDeviceInfo> devices;
        ASSERT_EQ(service->GetDeviceList(devices), kOk);
        ASSERT_EQ(devices.size(), 2u);
        EXPECT_EQ(Narrow(devices[0].localName), "First");
        EXPECT_EQ(Narrow(devices[1].internalName), "CODE\\2");
        std::unique_ptr<StiDevice> device;
        ASSERT_EQ(service->CreateDevice(u"CODE\\2", kModeBoth, device), kOk);
        std::uint8_t block[16] = {0x8B, 0, 0x0C, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}; // SetParam(1, 7)
        ASSERT_EQ(device->Escape(kEscapeControl, block, 16, nullptr, 0, nullptr), kOk);
        EXPECT_EQ(second->ReceivedText().back(), "CTL 0C p1=1 p2=7 len=0");
        EXPECT_TRUE(first->Received().empty());
        EXPECT_EQ(service->CreateDevice(u"QYX-TQ4400-SIM\\0000", kModeBoth, device), kNotFound);
    }
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0].internalName), "QYX-TQ4400-SIM\\0000");
}

TEST(DeviceSourceTest, AnyBackendServesAsADevice)
{
    const fs::path lock = fs::temp_directory_path() / ("sti_" + std::to_string(::getpid()) + "_" +
                                                       testsupport::current_test_name() + ".lock");
    const auto backend = std::make_shared<ScriptedBackend>(lock.string());
    StiDeviceInfo info;
    info.internalName = u"USB\\REAL";
    DeviceList list({{info, backend}});
    ScopedDeviceSource installed(list);
    const auto service = StillImage::Create();
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(u"USB\\REAL", kModeBoth, device), kOk);
    ASSERT_EQ(device->LockDevice(10), kOk);
    std::uint8_t block[6] = {0x02, 0, 0x01, 0, 0, 0};
    EXPECT_EQ(device->Escape(kEscapeMonitor, block, 6, nullptr, 0, nullptr), kOk);
    backend->answer = kDeviceNotConnected;
    EXPECT_EQ(device->Escape(kEscapeMonitor, block, 6, nullptr, 0, nullptr), kDeviceNotConnected);
    EXPECT_EQ(backend->functions, (std::vector<std::uint32_t>{kEscapeMonitor, kEscapeMonitor}));
    EXPECT_EQ(backend->sizes, (std::vector<std::uint32_t>{6, 6}));
    backend->connected = false;
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), kOk);
    EXPECT_TRUE(devices.empty());
    // Destruction unlocks and so removes the file already; the remove below then finds nothing,
    // which is no error.
    device.reset();
    fs::remove(lock);
}

TEST(DeviceSourceTest, TheFirstOfTwoDevicesWithOneNameIsTheOneListedAndOpened)
{
    const auto first = std::make_shared<scannersim::SimScanner>(Profile("First", "CODE\\SAME"));
    const auto second = std::make_shared<scannersim::SimScanner>(Profile("Second", "CODE\\SAME"));
    DeviceList list({SimulatedDevice(first), SimulatedDevice(second)});
    ScopedDeviceSource installed(list);
    const auto service = StillImage::Create();
    std::vector<StiDeviceInfo> devices;
    ASSERT_EQ(service->GetDeviceList(devices), kOk);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(Narrow(devices[0].localName), "First");
    std::unique_ptr<StiDevice> device;
    ASSERT_EQ(service->CreateDevice(u"CODE\\SAME", kModeBoth, device), kOk);
    std::uint8_t identity[kIdentitySize];
    ASSERT_EQ(device->Escape(kEscapeIdentity, nullptr, 0, identity, kIdentitySize, nullptr), kOk);
    EXPECT_EQ(first->Received().size(), 1u);
    EXPECT_TRUE(second->Received().empty());
}

TEST(DeviceSourceTest, SimulatorsBuiltInCodeLockApartAndTakeTheirLockFileAlong)
{
    // Two simulators of one name, as two test programs running at once would build them.
    const auto one = std::make_shared<scannersim::SimScanner>(Profile("One", "CODE\\LOCK"));
    const auto other = std::make_shared<scannersim::SimScanner>(Profile("Other", "CODE\\LOCK"));
    // OwnLockFileName adds the process id and a running number, so the equal internal names still
    // give different paths. Not const, since its backend is released below.
    SourceDevice first = SimulatedDevice(one);
    const SourceDevice second = SimulatedDevice(other);
    const std::string firstLock = first.backend->LockPath();
    EXPECT_NE(firstLock, second.backend->LockPath());
    auto a = std::make_unique<StiDevice>(first.backend, kModeBoth);
    StiDevice b(second.backend, kModeBoth);
    ASSERT_EQ(a->LockDevice(10), kOk);
    EXPECT_EQ(b.LockDevice(10), kOk);
    EXPECT_TRUE(fs::exists(firstLock));
    first.backend.reset();
    EXPECT_TRUE(fs::exists(firstLock)) << "the open device still holds the backend";
    // The destructor unlocks, which unlinks the file, and then drops the last reference to the
    // backend, whose own destructor removes the path again and ignores that it is gone.
    a.reset();
    EXPECT_FALSE(fs::exists(firstLock));
}

// The flash commands through a device of the service, as the driver sends them.
class FlashCalls
{
  public:
    explicit FlashCalls(StiDevice& device) : device_(device) {}

    // Three steps: 0xB0 with 'w' must answer 0, a control block carries the bytes, and 0xB1
    // closes. bytes is taken by value because Escape wants a pointer to non-const data, even
    // though a control escape only sends it.
    bool Write(std::uint32_t number, std::vector<std::uint8_t> bytes)
    {
        if (Word(0xB0, 'w', number) != 0)
            return false;
        const auto block = Block(0x8B, 0xB0, 0, number, std::uint32_t(bytes.size()));
        if (device_.Escape(kEscapeControl, block.data(), 16, bytes.data(), std::uint32_t(bytes.size()),
                           nullptr) != kOk)
            return false;
        const bool closed = Word(0xB1, 0, number) == 0;
        // Runs on the current clock, so under the virtual clock of FlashFolderTest the wait costs
        // no real time.
        platform::current_clock().sleep(std::chrono::milliseconds(1000)); // the write's end
        return closed;
    }

    std::optional<std::vector<std::uint8_t>> Read(std::uint32_t number)
    {
        // The answer to 0xB0 with 'r' is the size of what is stored, and sets how much the next
        // block asks for. All bits set means there is nothing under that number, which becomes
        // nullopt.
        const std::uint32_t size = Word(0xB0, 'r', number);
        if (size == 0xFFFFFFFFu)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        const auto block = Block(0x89, 0xB2, 0, number, size);
        if (device_.Escape(kEscapeStatus, block.data(), 16, bytes.data(), size, nullptr) != kOk ||
            Word(0xB1, 0, number) != 0)
            return std::nullopt;
        return bytes;
    }

  private:
    static std::array<std::uint8_t, 16> Block(std::uint8_t kind, std::uint8_t command, std::uint8_t p1,
                                              std::uint32_t p2, std::uint32_t length)
    {
        // Both numbers go high byte first: p2 in bytes 6 to 9, length in bytes 10 to 13. A length
        // of 5000, or 0x1388, becomes 00 00 13 88.
        return {kind,
                0,
                command,
                p1,
                0,
                0,
                std::uint8_t(p2 >> 24),
                std::uint8_t(p2 >> 16),
                std::uint8_t(p2 >> 8),
                std::uint8_t(p2),
                std::uint8_t(length >> 24),
                std::uint8_t(length >> 16),
                std::uint8_t(length >> 8),
                std::uint8_t(length),
                0,
                0};
    }
    std::uint32_t Word(std::uint8_t command, std::uint8_t p1, std::uint32_t p2)
    {
        const auto block = Block(0x89, command, p1, p2, 4);
        std::uint8_t answer[4] = {};
        if (device_.Escape(kEscapeStatus, block.data(), 16, answer, 4, nullptr) != kOk)
            return 0xDEADBEEF;
        // The answer comes low byte first, the reverse of the block: 88 13 00 00 is 5000.
        return std::uint32_t(answer[0]) | std::uint32_t(answer[1]) << 8 | std::uint32_t(answer[2]) << 16 |
               std::uint32_t(answer[3]) << 24;
    }

    StiDevice& device_;
};

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    // Each byte is 13 more than the one before, modulo 256: with seed 1 the bytes start 1, 14, 27,
    // and byte 20 is 261 - 256 = 5. Lost or shifted bytes therefore show, and two different seeds
    // give patterns that differ in each position.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 13);
    return bytes;
}

class FlashFolderTest : public testing::Test
{
  protected:
    std::unique_ptr<StiDevice> Open(const std::string& profile)
    {
        const std::string name = "QYX-TQ4400-SIM\\" + profile;
        std::unique_ptr<StiDevice> device;
        // ASSERT_EQ cannot be used in a function that returns a value, so a failure is recorded
        // here and the callers test the pointer.
        EXPECT_EQ(service->CreateDevice(std::u16string(name.begin(), name.end()), kModeBoth, device), kOk)
            << name;
        return device;
    }

    // The order matters: folder is destroyed before installed and clock, so the reload in its
    // destructor still runs on the virtual clock.
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    DeviceFolder folder;
    std::unique_ptr<StillImage> service = StillImage::Create();
};

// A program started again on the folder meets the flash its scanner held, as a real scanner's memory is
// met; the file lies beside the scanner's profile.
TEST_F(FlashFolderTest, TheNextProgramOnTheFolderMeetsTheScannersFlash)
{
    folder.Add("a.ini", "[Device]\nName=A\nBooted=1\n");
    folder.Load();
    {
        const auto device = Open("a");
        ASSERT_TRUE(device);
        FlashCalls flash(*device);
        ASSERT_TRUE(flash.Write(128, Pattern(5000, 1)));
    }
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "a.flash"));

    folder.Load(); // every simulator new, as in a program started again
    const auto device = Open("a");
    ASSERT_TRUE(device);
    FlashCalls flash(*device);
    EXPECT_EQ(flash.Read(128), Pattern(5000, 1));
}

TEST_F(FlashFolderTest, EachScannerOfAFolderKeepsItsOwnFlash)
{
    folder.Add("a.ini", "[Device]\nName=A\nBooted=1\n");
    folder.Add("b.ini", "[Device]\nName=B\nBooted=1\n");
    folder.Load();
    // Both scanners write under the same number but with different bytes. If they shared that
    // storage, the read of a after the reload would not return its own pattern.
    for (const auto& [file, seed] : {std::pair{"a", 1}, std::pair{"b", 2}})
    {
        const auto device = Open(file);
        ASSERT_TRUE(device);
        ASSERT_TRUE(FlashCalls(*device).Write(5, Pattern(100, std::uint8_t(seed))));
    }
    folder.Load();
    for (const auto& [file, seed] : {std::pair{"a", 1}, std::pair{"b", 2}})
    {
        const auto device = Open(file);
        ASSERT_TRUE(device);
        EXPECT_EQ(FlashCalls(*device).Read(5), Pattern(100, std::uint8_t(seed))) << file;
    }
}

// Two programs on one scanner: what the other wrote is on the scanner for this one too, and this one's
// write keeps it.
TEST_F(FlashFolderTest, AnotherProgramsWriteIsOnTheScannerForThisOne)
{
    folder.Add("a.ini", "[Device]\nName=A\nBooted=1\n");
    folder.Load();
    const auto device = Open("a");
    ASSERT_TRUE(device);
    FlashCalls flash(*device);
    EXPECT_EQ(flash.Read(7), std::nullopt);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The reload gives the child a simulator of its own, so the two share nothing but the folder.
    // The exit code carries the result, and _exit skips the destructors that would delete the
    // parent's folder.
    if (child == 0)
    {
        folder.Load();
        const auto own = Open("a");
        ::_exit(own && FlashCalls(*own).Write(7, Pattern(300, 7)) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // flash still talks to the simulator built before the fork, whose memory the child could not
    // touch, so the bytes must be read from the shared file.
    EXPECT_EQ(flash.Read(7), Pattern(300, 7));
    // Writing 8 must keep the child's 7. Had the simulator written out just what it held from
    // before, the reads after the reload would miss 7.
    ASSERT_TRUE(flash.Write(8, Pattern(20, 8)));
    folder.Load();
    const auto again = Open("a");
    ASSERT_TRUE(again);
    EXPECT_EQ(FlashCalls(*again).Read(7), Pattern(300, 7));
    EXPECT_EQ(FlashCalls(*again).Read(8), Pattern(20, 8));
}

// The built-in scanner has no folder to keep its flash in: it lives as long as the program.
TEST(DeviceListTest, BuiltInDefaultKeepsItsFlashToItself)
{
    ::unsetenv("TQ4400_DEVICES");
    SimulatedDevices::Instance().Reload();
    const auto scanner = SimulatedDevices::Instance().ScannerAt(0);
    ASSERT_TRUE(scanner);
    // LoadLocked sets flashFile just for profiles read from a folder; the built-in one keeps it
    // empty.
    EXPECT_TRUE(scanner->Profile().flashFile.empty());
}

} // namespace
