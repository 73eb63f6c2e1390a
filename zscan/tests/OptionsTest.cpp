/*
 * Checks how ParseOptions turns an argument list into an Options or an error text, and that Usage
 * agrees with it. Accepted arguments return true and set fields whose defaults the first test
 * pins; refused ones return false with a message compared as a whole. The tables run row by row,
 * each row with a new Options and error, so that no row depends on another.
 */
#include "Options.h"

#include <gtest/gtest.h>

namespace
{

using zscan::Options;

// The arguments leave out the program name. check is a plain function pointer, so the lambdas
// given for it cannot capture.
struct Accepted
{
    std::vector<std::string> arguments;
    void (*check)(const Options&);
};

TEST(OptionsTest, DefaultsScanTheDeviceFilmAtHighResolutionIntoOut)
{
    Options options;
    std::string error;
    ASSERT_TRUE(zscan::ParseOptions({}, options, error));
    EXPECT_TRUE(options.device.empty());
    // An empty film leaves the choice to the scanner: HostTest sets none, with a profile of
    // Film=135-neg-24, and expects 24 photos.
    EXPECT_TRUE(options.film.empty());
    EXPECT_TRUE(options.highResolution);
    EXPECT_FALSE(options.media.has_value());
    EXPECT_EQ(options.documentSize, "Auto");
    EXPECT_EQ(options.output, "out");
    EXPECT_FALSE(options.defectRemoval);
}

TEST(OptionsTest, EachOptionTakesItsValueAfterASpaceOrAnEqualsSign)
{
    const Accepted cases[] = {
        {{"--device", "Scanner 2"}, [](const Options& o) { EXPECT_EQ(o.device, "Scanner 2"); }},
        {{"--film=135-pos-36"}, [](const Options& o) { EXPECT_EQ(o.film, "135-pos-36"); }},
        {{"--resolution", "middle"}, [](const Options& o) { EXPECT_FALSE(o.highResolution); }},
        {{"--resolution=HIGH"}, [](const Options& o) { EXPECT_TRUE(o.highResolution); }},
        {{"--media", "positive"}, [](const Options& o) { EXPECT_EQ(o.media, 1); }},
        {{"--media=bw"}, [](const Options& o) { EXPECT_EQ(o.media, 2); }},
        {{"--size", "6X4,5"}, [](const Options& o) { EXPECT_EQ(o.documentSize, "6X4,5"); }},
        {{"--output", "/tmp/photos"}, [](const Options& o) { EXPECT_EQ(o.output, "/tmp/photos"); }},
        {{"--defect-removal", "on"}, [](const Options& o) { EXPECT_TRUE(o.defectRemoval); }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.front());
        Options options;
        std::string error;
        ASSERT_TRUE(zscan::ParseOptions(c.arguments, options, error)) << error;
        c.check(options);
    }
}

// The usage offers every value an option takes, and none it refuses.
TEST(OptionsTest, TheUsageOffersTheAnalysesARunCanUse)
{
    const std::string usage = zscan::Usage();
    // The line break after orbel pins the end of the list: a further value added to the usage
    // fails here until this test lists it too.
    EXPECT_NE(usage.find("--analysis film|eyetech|orbel\n"), std::string::npos) << usage;
    // This searches the whole usage, so the word may not appear in another option's text either.
    EXPECT_EQ(usage.find("none"), std::string::npos) << usage;
    for (const char* analysis : {"film", "eyetech", "orbel"})
    {
        Options options;
        std::string error;
        EXPECT_TRUE(zscan::ParseOptions({"--analysis", analysis}, options, error)) << error;
    }
}

TEST(OptionsTest, RefusesWhatItDoesNotKnowNamingTheArgument)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--colour", "red"}, "unknown option \"--colour\""},
        {{"--resolution", "ultra"}, "bad value \"ultra\" for --resolution"},
        {{"--media"}, "option --media needs a value"},
        {{"--defect-removal=maybe"}, "bad value \"maybe\" for --defect-removal"},
        // A film is a name in the films folder, never a path.
        {{"--film", "../secret"}, "bad value \"../secret\" for --film"},
        {{"--film", ".."}, "bad value \"..\" for --film"},
        // The output folder goes into the driver's name pattern, where '%' converts.
        {{"--output", "out%s"}, "bad value \"out%s\" for --output"},
        {{"--device="}, "bad value \"\" for --device"},
        // Without an analysis the driver refuses every prescan: a run could only fail.
        {{"--analysis", "none"}, "bad value \"none\" for --analysis"},
    };
    for (const auto& [arguments, message] : cases)
    {
        Options options;
        std::string error;
        EXPECT_FALSE(zscan::ParseOptions(arguments, options, error));
        // Two near cases differ in their text: --media with nothing after it "needs a value",
        // while --device= has one, the empty one, and is reported as bad.
        EXPECT_EQ(error, message);
    }
}

} // namespace
