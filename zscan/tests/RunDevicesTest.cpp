/*
 * Checks how a run sets up its simulated scanner folder and what it leaves behind. Prepare writes
 * a zscan.ini for the named film and points TQ4400_DEVICES at the folder, and the end of the run
 * object's scope removes the folder and puts the variable back. The tests share state through
 * environment variables, so each sets them with ScopedEnv before calling Prepare. The other cases
 * cover leftover folders in the temporary directory and films that are missing or malformed.
 */
#include "RunDevices.h"

#include "scannersim/SimProfile.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

std::string Films()
{
    // Without the variable the path is relative, so the tests then have to start in the
    // repository's root.
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return (fs::path(source ? source : ".") / "data" / "sim").string();
}

TEST(RunDevicesTest, TheSimulatorLoadsAScannerHoldingTheNamedFilmInItsCarrier)
{
    testsupport::ScopedEnv films("TQ4400_FILMS", Films());
    // A known earlier value, so that the check after the run's scope can tell restoring the
    // variable from merely clearing it.
    testsupport::ScopedEnv devices("TQ4400_DEVICES", "/elsewhere");
    struct Case
    {
        const char* film;
        scannersim::SimCarrier carrier;
        int media;
        int frames;
    };
    const Case cases[] = {
        {"135-pos-36", scannersim::SimCarrier::Film135, 1, 36},
        {"aps-25", scannersim::SimCarrier::Aps, 0, 25},
        {"135-bw-24", scannersim::SimCarrier::Film135, 2, 24},
        {"120-neg-12", scannersim::SimCarrier::Film120, 0, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.film);
        // Declared outside the run's scope because the path is still needed once the run is gone,
        // to check that its folder went too.
        fs::path folder;
        {
            zscan::RunDevices run;
            std::string error;
            ASSERT_TRUE(run.Prepare(c.film, "Bench scanner", error)) << error;
            folder = run.Folder();
            ASSERT_EQ(std::getenv("TQ4400_DEVICES"), folder.string());
            EXPECT_EQ(run.FilmMedia(), c.media);

            scannersim::SimProfile profile;
            ASSERT_TRUE(scannersim::LoadSimProfile(folder / "zscan.ini", profile, error)) << error;
            EXPECT_EQ(profile.name, "Bench scanner");
            EXPECT_EQ(profile.carrier, c.carrier);
            EXPECT_EQ(profile.film.name, c.film);
            EXPECT_EQ(profile.film.frames, c.frames);
            EXPECT_FALSE(profile.booted) << "the driver downloads the firmware";
        }
        EXPECT_STREQ(std::getenv("TQ4400_DEVICES"), "/elsewhere");
        EXPECT_FALSE(fs::exists(folder));
    }
}

// A run killed before its end leaves its folder: the next run removes it, never a live run's folder nor
// one just being made.
TEST(RunDevicesTest, TheNextRunRemovesTheFoldersOfKilledRuns)
{
    testsupport::ScopedEnv films("TQ4400_FILMS", Films());
    testsupport::TempFolder temp;
    // Set before any Prepare, so that the runs make and sweep their folders here. Being declared
    // after temp, it is restored before that folder is destroyed.
    testsupport::ScopedEnv tmpdir("TMPDIR", temp.path().string());
    const fs::path killed = temp.path() / "zscan-devices-killed";
    fs::create_directories(killed);
    std::ofstream(killed / "zscan.ini") << "[Device]\n";
    // The lock file exists but its stream closes at once, so nothing holds it, as after a killed
    // process.
    std::ofstream(killed / "run.lock");
    const fs::path old = temp.path() / "zscan-devices-old";
    fs::create_directories(old);
    // This folder and the starting one both lack a lock file, so only age separates them: an hour
    // old is removed, just made is kept.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const fs::path starting = temp.path() / "zscan-devices-starting";
    fs::create_directories(starting);
    // Lacks the zscan-devices- prefix of the others, so the sweep must leave it.
    const fs::path other = temp.path() / "other-folder";
    fs::create_directories(other);

    zscan::RunDevices live;
    std::string error;
    ASSERT_TRUE(live.Prepare("135-neg-24", "", error)) << error;
    EXPECT_EQ(live.Folder().parent_path(), temp.path());
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(starting));
    EXPECT_TRUE(fs::exists(other));
    {
        zscan::RunDevices next;
        ASSERT_TRUE(next.Prepare("135-neg-24", "", error)) << error;
        EXPECT_TRUE(fs::exists(live.Folder() / "zscan.ini")) << "a live run's folder stays";
    }
}

TEST(RunDevicesTest, AFilmThatCannotBeFoundChangesNothing)
{
    testsupport::TempFolder films;
    films.write("broken.film", "[Film]\nFrames=3\n");
    testsupport::ScopedEnv devices("TQ4400_DEVICES", std::nullopt);
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "TQ4400_FILMS names no folder of film profiles (the repository's data/sim)"},
        {films.path().string(), "no film profile " + films.file("missing.film")},
    };
    for (const auto& [folder, message] : cases)
    {
        testsupport::ScopedEnv env("TQ4400_FILMS", folder);
        // Still alive when the variable is checked below, so it is the failed Prepare itself, not
        // the destructor, that must leave it unset.
        zscan::RunDevices run;
        std::string error;
        EXPECT_FALSE(run.Prepare("missing", "", error));
        EXPECT_EQ(error, message);
        EXPECT_EQ(std::getenv("TQ4400_DEVICES"), nullptr);
    }
    testsupport::ScopedEnv env("TQ4400_FILMS", films.path().string());
    zscan::RunDevices run;
    std::string error;
    EXPECT_FALSE(run.Prepare("broken", "", error));
    EXPECT_EQ(error, films.file("broken.film") + ": [Film] Carrier missing");
}

} // namespace
