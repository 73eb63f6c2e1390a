// Film profiles: the shipped films, the built-in one, and how a device profile names its film.
#include <scannersim/FilmProfile.h>
#include <scannersim/SimProfile.h>

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using scannersim::FilmMedium;
using scannersim::SimCarrier;

// Without the environment variable the path is relative to the working directory, so the tests
// then have to be started from the folder that holds data/sim.
fs::path ShippedFilms()
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return fs::path(source ? source : ".") / "data" / "sim";
}

// One row of the table below: a shipped film and what loading it must give.
struct ShippedFilm
{
    // Serves twice: with ".film" added it is the file to load, and as it stands it is the name the
    // loaded profile must carry.
    const char* name;
    SimCarrier carrier;
    FilmMedium medium;
    int frames;
};

// Adds nothing to the parameterised base; it only gives the suite its name and its parameter type.
class ShippedFilmTest : public testing::TestWithParam<ShippedFilm>
{
};

TEST_P(ShippedFilmTest, LoadsAsItsNameSays)
{
    const auto& expected = GetParam();
    scannersim::FilmProfile film;
    std::string error;
    // A failed load ends this film's test here, with the loader's message, since the checks below
    // would only compare defaults.
    ASSERT_TRUE(
        scannersim::LoadFilmProfile(ShippedFilms() / (std::string(expected.name) + ".film"), film, error))
        << error;
    EXPECT_EQ(film.name, expected.name);
    EXPECT_EQ(film.carrier, expected.carrier);
    EXPECT_EQ(film.medium, expected.medium);
    EXPECT_EQ(film.frames, expected.frames);
    // Holds for each film whatever its carrier: a picture may fill the film's width but not exceed
    // it.
    EXPECT_LE(film.imageHeight, film.width);
}

// Each row becomes a test of its own, so a bad film fails alone and by name. A film added to the
// shipped folder is covered only once it has a row here.
INSTANTIATE_TEST_SUITE_P(
    Films, ShippedFilmTest,
    testing::Values(ShippedFilm{"135-neg-24", SimCarrier::Film135, FilmMedium::Negative, 24},
                    ShippedFilm{"135-neg-36", SimCarrier::Film135, FilmMedium::Negative, 36},
                    ShippedFilm{"135-pos-36", SimCarrier::Film135, FilmMedium::Positive, 36},
                    ShippedFilm{"135-target-36", SimCarrier::Film135, FilmMedium::Negative, 36},
                    ShippedFilm{"135-borders-36", SimCarrier::Film135, FilmMedium::Negative, 36},
                    ShippedFilm{"135-bw-24", SimCarrier::Film135, FilmMedium::BlackAndWhite, 24},
                    ShippedFilm{"135-focus", SimCarrier::Film135, FilmMedium::BlackAndWhite, 1},
                    ShippedFilm{"135-scratch-test", SimCarrier::Film135, FilmMedium::Negative, 24},
                    ShippedFilm{"135-scratch-pass2", SimCarrier::Film135, FilmMedium::Negative, 24},
                    ShippedFilm{"aps-scratch-test", SimCarrier::Aps, FilmMedium::Negative, 25},
                    ShippedFilm{"120-scratch-test", SimCarrier::Film120, FilmMedium::Negative, 10},
                    ShippedFilm{"135-dust", SimCarrier::Film135, FilmMedium::Negative, 3},
                    ShippedFilm{"aps-25", SimCarrier::Aps, FilmMedium::Negative, 25},
                    ShippedFilm{"120-neg-12", SimCarrier::Film120, FilmMedium::Negative, 12},
                    ShippedFilm{"slide-1", SimCarrier::MountedSlide, FilmMedium::Positive, 1},
                    ShippedFilm{"135-bw-cal", SimCarrier::Film135, FilmMedium::BlackAndWhite, 3},
                    ShippedFilm{"135-bw-cal-36", SimCarrier::Film135, FilmMedium::BlackAndWhite, 36},
                    ShippedFilm{"aps-bw-cal", SimCarrier::Aps, FilmMedium::BlackAndWhite, 3},
                    ShippedFilm{"120-bw-cal", SimCarrier::Film120, FilmMedium::BlackAndWhite, 3},
                    ShippedFilm{"slide-bw-cal", SimCarrier::MountedSlide, FilmMedium::BlackAndWhite, 1},
                    ShippedFilm{"135-bw-long", SimCarrier::Film135, FilmMedium::BlackAndWhite, 12},
                    ShippedFilm{"aps-bw-long", SimCarrier::Aps, FilmMedium::BlackAndWhite, 15},
                    ShippedFilm{"120-bw-long", SimCarrier::Film120, FilmMedium::BlackAndWhite, 12}),
    [](const testing::TestParamInfo<ShippedFilm>& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names, so "135-neg-24"
        // becomes "135_neg_24". The results must also stay unique, so two films may not differ
        // only by a hyphen against an underscore.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The same film exists as a file and in code, and a device profile that names it gets the one in
// code. The two must therefore agree field by field: a value changed in one has to be changed in
// the other.
TEST(FilmProfileTest, ShippedDefaultFilmIsTheBuiltInOne)
{
    scannersim::FilmProfile shipped;
    std::string error;
    ASSERT_TRUE(scannersim::LoadFilmProfile(ShippedFilms() / "135-neg-24.film", shipped, error)) << error;
    const scannersim::FilmProfile builtIn = scannersim::DefaultFilm();
    EXPECT_EQ(shipped.name, builtIn.name);
    EXPECT_EQ(shipped.leader, builtIn.leader);
    EXPECT_EQ(shipped.frameLength, builtIn.frameLength);
    EXPECT_EQ(shipped.gap, builtIn.gap);
    EXPECT_EQ(shipped.left, builtIn.left);
    EXPECT_EQ(shipped.width, builtIn.width);
    EXPECT_EQ(shipped.base, builtIn.base);
    // The seeds are compared like the measures, so that both forms carry the same numbers for
    // whatever is generated from them.
    EXPECT_EQ(shipped.seed, builtIn.seed);
    EXPECT_EQ(shipped.dust, builtIn.dust);
    EXPECT_EQ(shipped.defectSeed, builtIn.defectSeed);
    EXPECT_EQ(shipped.bestFocus, builtIn.bestFocus);

    // The built-in device carries it, present in its carrier.
    const scannersim::SimProfile device;
    EXPECT_EQ(device.film.name, "135-neg-24");
    EXPECT_TRUE(device.filmPresent);
}

// The diagnostics' long 135 targets slip on the transport as the driver's shipped scan offsets expect:
// 120 tops over the 35 frames from the first to the last; the films of the road do not.
TEST(FilmProfileTest, TheLongTargetsDriftAsTheShippedScanOffsetsExpect)
{
    // Drift is given per frame. The three films with 3.43 all have 36 frames; the two with 0.0
    // show that the drift is not a default of the 135 carrier.
    const struct
    {
        const char* name;
        double drift;
    } cases[] = {{"135-target-36", 3.43},
                 {"135-borders-36", 3.43},
                 {"135-bw-cal-36", 3.43},
                 {"135-neg-36", 0.0},
                 {"135-neg-24", 0.0}};
    for (const auto& c : cases)
    {
        scannersim::FilmProfile film;
        std::string error;
        ASSERT_TRUE(
            scannersim::LoadFilmProfile(ShippedFilms() / (std::string(c.name) + ".film"), film, error))
            << error;
        EXPECT_DOUBLE_EQ(film.scanDrift, c.drift) << c.name;
        // From the first to the last of 36 frames there are 35 steps, and 35 x 3.43 = 120.05. The
        // tolerance of 0.1 takes in that rounding; a drift of 3.42 would give 119.7 and fail.
        EXPECT_NEAR(film.scanDrift * (film.frames - 1), c.drift == 0.0 ? 0.0 : 120.0, 0.1) << c.name;
    }
}

// Each row is a small film file that breaks one rule. The loader must refuse it, name the key to
// blame and leave the caller's profile as it was.
TEST(FilmProfileTest, BadValuesAreRefusedNamingTheirKey)
{
    testsupport::TempFolder folder("filmprofile");
    const struct
    {
        // The whole file. Keys left out keep the default film's values, and limits are judged
        // against those: an APS perforation distance of 249 plus the mark's 200 makes 449, one
        // pixel more than the 448 there are.
        const char* text;
        // The section and key the message must contain. It can be a key the text lacks: an
        // [LedMark] Offset alone is refused for its missing Along, and PatchDensities alone for
        // the missing Patches.
        const char* key;
    } cases[] = {
        {"[Film]\nCarrier=NONE\n", "[Film] Carrier"},
        {"[Film]\nMedium=SEPIA\n", "[Film] Medium"},
        {"[Film]\nFrames=0\n", "[Film] Frames"},
        {"[Film]\nBase=0.2,0.5\n", "[Film] Base"},
        {"[Film]\nMissing=3,x\n", "[Film] Missing"},
        {"[Film]\nLeaderDensity=-0.1\n", "[Film] LeaderDensity"},
        {"[Film]\nWidth=100\nImageHeight=200\n", "[Film] ImageHeight"},
        {"[Edge]\nFilmId=0x40000000\n", "[Edge] FilmId"},
        {"[Edge]\nDxEdge=MIDDLE\n", "[Edge] DxEdge"},
        {"[Edge]\nDxEdge=FAR\nShortCodes=1\n", "[Edge] DxEdge"},
        {"[Edge]\nDxInterface=95\n", "[Edge] DxInterface"},
        {"[Edge]\nDxInterface=417\n", "[Edge] DxInterface"},
        {"[Edge]\nBlank=yes\n", "[Edge] Blank"},
        {"[Magnetic]\nDate=98-13-01 10:00\n", "[Magnetic] Date"},
        {"[Magnetic]\nPrintFormats=C,X\n", "[Magnetic] PrintFormats"},
        {"[Magnetic]\nCameraRecords=2\n", "[Magnetic] CameraRecords"},
        {"[Focus]\nBest=250\n", "[Focus] Best"},
        {"[Defects]\nScratchPass=-1\n", "[Defects] ScratchPass"},
        {"[Defects]\nScratchWidth=0\n", "[Defects] ScratchWidth"},
        {"[Chart]\nCrosses=100,200,300\n", "[Chart] Crosses"},
        {"[Chart]\nCrosses=\n", "[Chart] Crosses"},
        {"[Chart]\nGround=5\n", "[Chart] Ground"},
        {"[Chart]\nArm=1\n", "[Chart] Arm"},
        {"[Chart]\nHalfThickness=0\n", "[Chart] HalfThickness"},
        {"[Chart]\nPatches=100,200,50,50,7\nPatchDensities=1,1,1\n", "[Chart] Patches"},
        {"[Chart]\nPatches=100,200,0,50\nPatchDensities=1,1,1\n", "[Chart] Patches"},
        {"[Chart]\nPatchDensities=1,1,1\n", "[Chart] Patches"},
        {"[Chart]\nPatches=100,200,50,50\n", "[Chart] PatchDensities"},
        {"[Chart]\nPatches=100,200,50,50\nPatchDensities=1,1,1,1,1,1\n", "[Chart] PatchDensities"},
        {"[Chart]\nPatches=100,200,50,50\nPatchDensities=1,1,-1\n", "[Chart] PatchDensities"},
        // Frame 24 of the default film would hold 1 + 23 x 0.2 over the base: more than film holds.
        {"[Chart]\nPatches=100,200,50,50\nPatchDensities=1,1,1\nPatchStep=0.2\n", "[Chart] PatchDensities"},
        {"[Chart]\nPatchStep=2\n", "[Chart] PatchStep"},
        {"[Film]\nCarrier=SLIDE\n[Slide]\nAcross=1001\n", "[Slide] Across"},
        {"[Grating]\nPeriod=1\n", "[Grating] Period"},
        {"[Grating]\nAcross=300,200\n", "[Grating] Across"},
        // The default film's 24 frames; a border as wide as half its 2946-pixel picture leaves no picture.
        {"[Borders]\nFrames=24\nWidths=10\n", "[Borders] Frames"},
        {"[Borders]\nWidths=10\n", "[Borders] Frames"},
        {"[Borders]\nFrames=1,2\nWidths=10\n", "[Borders] Widths"},
        {"[Borders]\nFrames=1\nWidths=0\n", "[Borders] Widths"},
        {"[Borders]\nFrames=1\nWidths=1473\n", "[Borders] Widths"},
        // Perforation marks placed under the pictures are APS marks, wholly on the film: the default APS
        // film leaves 448 pixels from its pictures' far edge to its own, a mark takes 200.
        {"[Perforations]\nDistance=256\n", "[Perforations] Distance"},
        {"[Film]\nCarrier=APS\n[Perforations]\nDistance=-1\n", "[Perforations] Distance"},
        {"[Film]\nCarrier=APS\n[Perforations]\nDistance=249\n", "[Perforations] Distance"},
        {"[LedMark]\nOffset=100\n", "[LedMark] Along"},
        {"[LedMark]\nAlong=-5\n", "[LedMark] Along"},
        {"[Film]\nImageHeight=4296\n[LedMark]\nAlong=100\n", "[LedMark] Along"},
        {"[LedMark]\nAlong=100\nOffset=-200\n", "[LedMark] Offset"},
        {"[LedMark]\nAlong=100\nLength=4\n", "[LedMark] Length"},
        {"[LedMark]\nAlong=100\nDensity=5\n", "[LedMark] Density"},
        {"[Sensito]\nPatterns=\n", "[Sensito] Patterns"},
        {"[Sensito]\nOrientation=2\n", "[Sensito] Orientation"},
        {"[Sensito]\nPatches=1,2,3\n", "[Sensito] Patches"},
        {"[Sensito]\nYellow=0.1,0.2\n", "[Sensito] Yellow"},
        {"[Sensito]\nDMax=2.0,-0.1,2.0\n", "[Sensito] DMax"},
        {"[Sensito]\nIdentification=-800,-2500\n", "[Sensito] Identification"},
        {"[Sensito]\nCode=12345\n", "[Sensito] Code"},
        {"[Sensito]\nSecondYellow=-4000,1.5\n", "[Sensito] SecondYellow"},
    };
    for (const auto& c : cases)
    {
        const auto path = folder.write("bad.film", c.text);
        scannersim::FilmProfile film = scannersim::DefaultFilm();
        // The marker makes a partial load visible. A successful load takes its name from the file,
        // so this one would turn into "bad" if the loader wrote to its result before it had
        // checked everything.
        film.name = "unchanged";
        std::string error;
        EXPECT_FALSE(scannersim::LoadFilmProfile(path, film, error)) << c.text;
        // Only the key is searched for, so the rest of the message may be reworded freely. Several
        // rows share a key, and the printed message helps to tell which rule spoke.
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(film.name, "unchanged");
    }
}

// A short file is laid over the defaults of the carrier it names, not over those of the 135 film:
// Frames is replaced while the frame length stays that of APS.
TEST(FilmProfileTest, CarrierDefaultsUnderTheKeysGiven)
{
    testsupport::TempFolder folder("filmprofile");
    scannersim::FilmProfile film;
    std::string error;
    // The lower-case "aps" is deliberate: carrier names are accepted in either case. No name is
    // given in the text, so it comes from the file name without its extension.
    ASSERT_TRUE(scannersim::LoadFilmProfile(
        folder.write("short-aps.film", "[Film]\nCarrier=aps\nFrames=15\n"), film, error))
        << error;
    EXPECT_EQ(film.name, "short-aps");
    EXPECT_EQ(film.carrier, SimCarrier::Aps);
    EXPECT_EQ(film.frames, 15);
    EXPECT_EQ(film.frameLength, scannersim::DefaultFilm(SimCarrier::Aps).frameLength);
    // An APS cartridge's leader is exposed film; the other carriers' films start on their base.
    EXPECT_EQ(film.leaderDensity, film.pictureDensity);
    for (SimCarrier other : {SimCarrier::Film135, SimCarrier::Film120, SimCarrier::MountedSlide})
        EXPECT_EQ(scannersim::DefaultFilm(other).leaderDensity, 0.0);
}

// Gives each test two separate folders: one for device profiles and the films beside them, one to
// stand in as the shared films folder.
class DeviceFilmTest : public testing::Test
{
  protected:
    testsupport::TempFolder m_devices{"devices"};
    testsupport::TempFolder m_films{"films"};
};

// Each film name exists in one folder only, so a load succeeds just when that folder is searched.
TEST_F(DeviceFilmTest, FilmIsFoundBesideTheProfileThenInTheFilmsFolder)
{
    m_devices.write("mine.film", "[Film]\nFrames=7\n");
    m_films.write("shared.film", "[Film]\nFrames=9\n");
    // Must be set before the profiles are loaded, because shared.film is reached only through this
    // folder.
    testsupport::ScopedEnv films("TQ4400_FILMS", m_films.path().string());

    // The same profile is loaded into three times. The frame counts 7, 9 and 24 all differ, so
    // each check proves that the film of the load before was replaced.
    scannersim::SimProfile device;
    std::string error;
    ASSERT_TRUE(scannersim::LoadSimProfile(m_devices.write("a.ini", "[Device]\nFilm=mine\n"), device, error))
        << error;
    EXPECT_EQ(device.film.name, "mine");
    EXPECT_EQ(device.film.frames, 7);
    ASSERT_TRUE(
        scannersim::LoadSimProfile(m_devices.write("b.ini", "[Device]\nFilm=shared\n"), device, error))
        << error;
    EXPECT_EQ(device.film.frames, 9);
    // The built-in film needs no file.
    ASSERT_TRUE(
        scannersim::LoadSimProfile(m_devices.write("c.ini", "[Device]\nFilm=135-neg-24\n"), device, error))
        << error;
    // Neither folder holds a film of this name, so the 24 frames can only come from the one in
    // code.
    EXPECT_EQ(device.film.frames, 24);
}

TEST_F(DeviceFilmTest, UnknownOrBadFilmFailsTheDeviceProfile)
{
    // One plain name that no folder holds and two that contain path separators: all end in the
    // same error, blamed on the device profile's Film key.
    for (const char* name : {"nowhere", "../escape", "a/b"})
    {
        scannersim::SimProfile device;
        std::string error;
        const auto path = m_devices.write("x.ini", std::string("[Device]\nFilm=") + name + "\n");
        EXPECT_FALSE(scannersim::LoadSimProfile(path, device, error)) << name;
        EXPECT_NE(error.find("[Device] Film"), std::string::npos) << error;
    }
    // This film is found but cannot be read, as its frame count is not a number.
    m_devices.write("broken.film", "[Film]\nFrames=none\n");
    scannersim::SimProfile device;
    std::string error;
    EXPECT_FALSE(
        scannersim::LoadSimProfile(m_devices.write("y.ini", "[Device]\nFilm=broken\n"), device, error));
    // The film's own error is passed on, so the message leads to the key in the film file and not
    // merely to the Film line of the device profile.
    EXPECT_NE(error.find("[Film] Frames"), std::string::npos) << error;
}

} // namespace
