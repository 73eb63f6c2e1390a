#include "RunDevices.h"

#include "scannersim/SimProfile.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;

std::string Films()
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return (fs::path(source ? source : ".") / "data" / "sim").string();
}

TEST(RunDevicesTest, TheSimulatorLoadsAScannerHoldingTheNamedFilmInItsCarrier)
{
    testsupport::ScopedEnv films("TQ4400_FILMS", Films());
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
