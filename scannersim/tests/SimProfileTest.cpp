/*
 * Loads scanner profiles from small INI files written to a temporary folder and checks what the
 * loader makes of them. One file overrides values in many sections, a table of files holds one bad
 * entry each, and one path leads to no file. The loader answers true or false and explains a
 * refusal in its error text. A separate test covers the function that turns a device name into a
 * file name.
 */
#include <scannersim/SimProfile.h>

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

namespace fs = std::filesystem;

class SimProfileTest : public testing::Test
{
  protected:
    fs::path Write(const std::string& name, const std::string& text) { return m_folder.write(name, text); }

    // Must come before folder, whose initial value is read from it.
    testsupport::TempFolder m_folder{"simprofile"};
    fs::path folder = m_folder.path();
};

TEST_F(SimProfileTest, ReadsEverySectionOverTheDefaults)
{
    // The text also tries the syntax: a comment line, a section name in lower case, quotes round a
    // value, and spaces round the equals sign and after commas.
    const auto path =
        Write("pro.ini", "; a Pro on SCSI\n[device]\nName = \"Bench Pro\"\nModel=TQ4400 Pro\nBus=scsi\n"
                         "Carrier=APS\nCartridge=1\nBooted=1\nFlashInitialised=0\n"
                         "[Firmware]\nProtocolVersion=0x02000000\nCpuImageCrc=0x1234\n"
                         "PhotoMemory=0x20000000\n[Versions]\nACEX=5.1.300\n[Controllers]\nFC_APS=1\n"
                         "[Optics]\nFilmWindow = 1000, 3000\nFilm120Window=900,4100\nDsnuLevels=0\n"
                         "[Converter]\nPrescanBlack=-3, 0, 2\n"
                         "[Faults]\nHardwareErrors=0x4002:2, 0x4003:1\nFailReadChunk=3\n");
    scannersim::SimProfile profile;
    std::string error;
    ASSERT_TRUE(scannersim::LoadSimProfile(path, profile, error)) << error;
    EXPECT_EQ(profile.name, "Bench Pro");
    // The file gives no vendor, so this is the default showing through, as are internalName,
    // controllers[0] and prnuPercent below.
    EXPECT_EQ(profile.vendor, "QYX");
    EXPECT_EQ(profile.model, "TQ4400 Pro");
    EXPECT_EQ(profile.internalName, "QYX-TQ4400-SIM\\pro");
    EXPECT_EQ(profile.bus, scannersim::SimBus::Scsi);
    EXPECT_EQ(profile.carrier, scannersim::SimCarrier::Aps);
    EXPECT_TRUE(profile.cartridge);
    EXPECT_TRUE(profile.booted);
    EXPECT_FALSE(profile.flashInitialised);
    // No key sets this flag: giving CpuImageCrc turns the check on, and checkAcexCrc stays off
    // because the file has no such value for ACEX.
    EXPECT_TRUE(profile.checkCpuCrc);
    EXPECT_EQ(profile.cpuImageCrc, 0x1234u);
    EXPECT_FALSE(profile.checkAcexCrc);
    EXPECT_EQ(profile.photoMemory, 0x20000000u);
    // The third part of 5.1.300, which shows that a version part may exceed 255.
    EXPECT_EQ(profile.versions[1][2], 300u);
    EXPECT_EQ(profile.controllers[3], 1u);
    EXPECT_EQ(profile.controllers[0], 2u);
    ASSERT_EQ(profile.hardwareErrors.size(), 2u);
    EXPECT_EQ(profile.hardwareErrors[1].code, 0x4003u);
    EXPECT_EQ(profile.failReadChunk, 3u);
    EXPECT_EQ(profile.filmWindowFirst, 1000u);
    EXPECT_EQ(profile.filmWindowLast, 3000u);
    EXPECT_EQ(profile.film120WindowFirst, 900u);
    EXPECT_EQ(profile.film120WindowLast, 4100u);
    EXPECT_EQ(profile.dsnuLevels, 0u);
    EXPECT_EQ(profile.prnuPercent, 4u);
    EXPECT_EQ(profile.prescanBlack, (std::array<int, 3>{-3, 0, 2}));
}

struct BadProfile
{
    const char* name;
    const char* text;
    const char* message;
};

class BadProfileTest : public SimProfileTest, public testing::WithParamInterface<BadProfile>
{
};

TEST_P(BadProfileTest, IsRefusedWithTheKeyNamed)
{
    const auto path = Write("bad.ini", GetParam().text);
    scannersim::SimProfile profile;
    // A marker set before the load: if the loader wrote the name before finding the bad entry, the
    // last check would see it.
    profile.name = "kept";
    std::string error;
    EXPECT_FALSE(scannersim::LoadSimProfile(path, profile, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(profile.name, "kept");
}

// Several entries sit just past a limit: 0x100000000 is one more than 32 bits hold, and 256 one
// more than a byte holds. Others have the wrong shape, such as 26.0 with two version parts, 0x4002
// without its colon and number, or a window whose first value is above its last. The third column
// is a piece of the expected error text.
const BadProfile kBadProfiles[] = {
    {"Bus", "[Device]\nBus=Firewire\n", "[Device] Bus"},
    {"Carrier", "[Device]\nCarrier=35mm\n", "[Device] Carrier"},
    {"Flag", "[Device]\nBooted=yes\n", "[Device] Booted"},
    {"Number", "[Firmware]\nBootMs=12x\n", "[Firmware] BootMs"},
    {"Overflow", "[Firmware]\nPhotoMemory=0x100000000\n", "[Firmware] PhotoMemory"},
    {"Version", "[Versions]\nMotor=26.0\n", "[Versions] Motor"},
    {"Controller", "[Controllers]\nFC_DIA=256\n", "[Controllers] FC_DIA"},
    {"Errors", "[Faults]\nHardwareErrors=0x4002\n", "[Faults] HardwareErrors"},
    {"Window", "[Optics]\nFilmWindow=3000,1000\n", "[Optics] FilmWindow"},
    {"WindowPair", "[Optics]\nFilmWindow=3000\n", "[Optics] FilmWindow"},
    {"Window120", "[Optics]\nFilm120Window=4750,1250\n", "[Optics] Film120Window"},
    {"Prnu", "[Optics]\nPrnuPercent=100\n", "[Optics] PrnuPercent"},
    {"BlackCount", "[Converter]\nPrescanBlack=-3,0\n", "[Converter] PrescanBlack"},
    {"BlackRange", "[Converter]\nPrescanBlack=0,101,0\n", "[Converter] PrescanBlack"},
    {"Section", "[Device\nName=x\n", "malformed section"},
    {"Line", "[Device]\njust words\n", "expected key=value"},
    {"EmptyName", "[Device]\nName=\n", "[Device] Name"},
};

// The names become parts of test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Each, BadProfileTest, testing::ValuesIn(kBadProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimProfileTest, MissingFileIsAnError)
{
    scannersim::SimProfile profile;
    std::string error;
    EXPECT_FALSE(scannersim::LoadSimProfile(folder / "none.ini", profile, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// Each replaced character gives one underscore and none are merged: the six characters of "../../"
// become six underscores. An empty name becomes "_", so the result can still name a file.
TEST(SafeFileNameTest, KeepsOnlyPlainCharacters)
{
    EXPECT_EQ(scannersim::SafeFileName("QYX-TQ4400-SIM\\0000"), "QYX-TQ4400-SIM_0000");
    EXPECT_EQ(scannersim::SafeFileName("../../etc/passwd"), "______etc_passwd");
    EXPECT_EQ(scannersim::SafeFileName(""), "_");
}

} // namespace
