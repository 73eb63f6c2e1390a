#include "DriverLibrary.h"
#include "ScanSession.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/JpegPicture.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>

namespace
{

namespace fs = std::filesystem;

// A scan holds a picture: neither black nor white on the whole, and something shown over most of the frame.
void ExpectPicture(const fs::path& file)
{
    const auto levels = testsupport::ReadPictureLevels(file.string());
    ASSERT_TRUE(levels.has_value()) << file << " does not decode";
    EXPECT_GT(levels->mean, 30.0) << file;
    EXPECT_LT(levels->mean, 225.0) << file;
    EXPECT_GE(levels->litShare, 0.5) << file;
}

fs::path HostRepository()
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    return fs::path(source ? source : ".");
}

// A run of the host as make run does it: a data root laid out from data/, a folder of scanner
// profiles, the films of data/sim, and virtual time so that the scanner's waits cost nothing.
class HostTest : public ::testing::Test
{
  protected:
    HostTest()
    {
        for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
            fs::copy(HostRepository() / "data" / folder, m_root.path() / folder, fs::copy_options::recursive);
        m_options.output = m_root.path() / "out";
    }

    // The scanner of the run: the default simulated one, with the profile lines given, in a folder
    // of its own so that the simulator starts afresh.
    void Scanner(const std::string& lines)
    {
        m_devicesEnv.reset();
        m_devices.emplace("zscandevices");
        m_devices->write("TQ4400.ini", "[Device]\nName=TQ4400\nCarrier=135\nFilm=135-neg-24\n" + lines);
        m_devicesEnv.emplace("TQ4400_DEVICES", m_devices->path().string());
    }

    int Run()
    {
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        return zscan::RunHost(m_options, {m_out, m_err, false, platform::Clock::kForever});
    }

    testsupport::TempRoot m_root;
    std::optional<testsupport::TempFolder> m_devices;
    std::optional<testsupport::ScopedEnv> m_devicesEnv;
    testsupport::ScopedEnv m_films{"TQ4400_FILMS", (HostRepository() / "data" / "sim").string()};
    zscan::Options m_options;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(HostTest, LoadsTheDriverByItsBareNameFromTheProgramsFolder)
{
    zscan::DriverLibrary driver;
    std::string error;
    ASSERT_TRUE(driver.Load(error)) << error;
    EXPECT_NE(driver.ZSCAN_close_scanner, nullptr);
}

TEST_F(HostTest, FailuresEndTheRunWithTheDriversText)
{
    struct Case
    {
        const char* name;
        std::string profile;
        std::string device;
        std::string size;
        bool emptyRoot;
        std::string message;
    };
    const Case cases[] = {
        {"no film", "FilmPresent=0\n", "", "Auto", false, "zscan: no film in the 135 carrier\n"},
        {"unknown scanner", "", "TQ9999", "Auto", false,
         "zscan: no scanner named \"TQ9999\" (found \"TQ4400\")\n"},
        {"size of another film", "", "", "6X6", false,
         "zscan: document size \"6X6\" is not one the scanner offers for 135 film (Auto, Manual, 24X36)\n"},
        {"hardware error", "[Faults]\nHardwareErrors=0x4002:2\n", "", "Auto", false,
         "zscan: ZSCAN_get_film_presence failed: 0x80000008 the presence query failed; scanner error "
         "[0x4002] "
         "Motor Overtorque Forward, action [0x0002] Remove Film Carrier\n"},
        {"no firmware to download", "", "", "Auto", true,
         "zscan: ZSCAN_reset_and_init failed: 0x80000006 the reset and initialisation of the scanner failed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scanner(c.profile);
        if (c.emptyRoot)
            fs::remove_all(m_root.path() / "Tq4400" / "Firmware");
        m_options.device = c.device;
        m_options.documentSize = c.size;
        m_err.str("");
        EXPECT_EQ(Run(), 1) << m_out.str();
        EXPECT_TRUE(m_err.str().starts_with(c.message)) << m_err.str();
        EXPECT_FALSE(fs::exists(m_options.output / "scan0001.jpg"));
        if (c.emptyRoot)
            fs::copy(HostRepository() / "data" / "Tq4400" / "Firmware",
                     m_root.path() / "Tq4400" / "Firmware");
    }
}

// The whole cycle at middle resolution, a quarter of the high resolution's data.
TEST_F(HostTest, ScansEveryPictureOfTheDefaultFilmIntoAJpegFile)
{
    Scanner("");
    m_options.highResolution = false;
    ASSERT_EQ(Run(), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(m_err.str(), "");
    const std::string shown = m_out.str();
    EXPECT_NE(shown.find("Scan done"), std::string::npos) << shown;
    EXPECT_NE(shown.find("JPEG files in " + m_options.output.string() + "\n"), std::string::npos) << shown;
    for (int photo = 1; photo <= 24; ++photo)
    {
        char name[32];
        std::snprintf(name, sizeof name, "scan%04d.jpg", photo);
        const fs::path file = m_options.output / name;
        std::ifstream in(file, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF) << file;
        EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8) << file;
        ExpectPicture(file);
        EXPECT_NE(shown.find("Photo " + std::to_string(photo) + "  frame " + std::to_string(photo) + " "),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("  " + file.string() + "\n"), std::string::npos) << file;
    }
}

// An output that acts in the host's own thread once it has shown a line holding a text: raises a
// signal, as Ctrl-C or a kill would at that moment of the run, or ends the program.
class ActAtLine : public std::streambuf
{
  public:
    ActAtLine(std::string text, std::function<void()> act) : m_text(std::move(text)), m_act(std::move(act)) {}
    ActAtLine(std::string text, int signal) : ActAtLine(std::move(text), [signal] { std::raise(signal); }) {}
    const std::string& Shown() const { return m_shown; }

  protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return 0;
        m_shown.push_back(static_cast<char>(c));
        m_line.push_back(static_cast<char>(c));
        if (c == '\n' || c == '\r')
        {
            if (!m_acted && m_line.find(m_text) != std::string::npos)
            {
                m_acted = true;
                m_act();
            }
            m_line.clear();
        }
        return c;
    }

  private:
    const std::string m_text;
    const std::function<void()> m_act;
    std::string m_shown;
    std::string m_line;
    bool m_acted = false;
};

// Ctrl-C or SIGTERM at three moments of a run: the cycle under way is cancelled through the driver,
// the scanner closed, the photos already written kept and listed, and the run ends with the signal's
// status and a line that says so.
TEST_F(HostTest, AnInterruptionCancelsTheCycleClosesTheScannerAndKeepsTheFilesWritten)
{
    struct Case
    {
        const char* at;
        int signal;
        const char* message;
        bool photos;
    };
    const Case cases[] = {
        {"Reset and initialisation...", SIGINT,
         "zscan: interrupted by SIGINT before the prescan; the scanner is closed\n", false},
        {"Edge code pass done", SIGTERM,
         "zscan: interrupted by SIGTERM during the prescan: cycle cancelled; the scanner is closed\n", false},
        {"Scan: 60%", SIGINT, "zscan: interrupted by SIGINT during the scan: cycle cancelled; ", true},
    };
    m_options.highResolution = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.at);
        Scanner("");
        fs::remove_all(m_options.output);
        m_err.str("");
        ActAtLine shown(c.at, c.signal);
        std::ostream out(&shown);
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        EXPECT_EQ(zscan::RunHost(m_options, {out, m_err, false, platform::Clock::kForever}), 128 + c.signal)
            << shown.Shown();
        EXPECT_TRUE(m_err.str().starts_with(c.message)) << m_err.str();
        // The photos written before the cancel: each a whole JPEG file, each listed; not the whole film.
        int kept = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_options.output, ec))
        {
            ++kept;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(data.starts_with("\xFF\xD8") && data.ends_with("\xFF\xD9")) << entry.path();
            EXPECT_NE(shown.Shown().find("  " + entry.path().string() + "\n"), std::string::npos)
                << entry.path();
        }
        if (c.photos)
        {
            std::smatch selected;
            ASSERT_TRUE(
                std::regex_search(shown.Shown(), selected, std::regex("(\\d+) printable and selected")));
            EXPECT_GT(kept, 0);
            EXPECT_LT(kept, std::stoi(selected[1]));
            EXPECT_NE(m_err.str().find(std::to_string(kept) + " of " + selected[1].str() +
                                       " photos were written and are kept in " + m_options.output.string() +
                                       "; the scanner is closed\n"),
                      std::string::npos)
                << m_err.str();
        }
        else
            EXPECT_EQ(kept, 0);
    }
}

// A host that gives up: the program ends at three moments of a run with its scanner still open and a
// cycle under way, the driver unloaded by the exit. The exit is clean (a sanitizer report would change
// its status) and every file left in the output folder is a whole picture.
TEST_F(HostTest, AHostThatEndsDuringARunLeavesOnlyWholePictures)
{
    m_options.highResolution = false;
    for (const char* at : {"Edge code pass done", "Scan: 60%", "Scan: 90%"})
    {
        SCOPED_TRACE(at);
        Scanner("");
        fs::remove_all(m_options.output);
        EXPECT_EXIT(
            {
                ActAtLine shown(at, [] { std::exit(0); });
                std::ostream out(&shown);
                platform::VirtualClock clock;
                platform::ScopedClock installed(clock);
                zscan::RunHost(m_options, {out, m_err, false, platform::Clock::kForever});
                std::exit(3); // the run ended before that line
            },
            ::testing::ExitedWithCode(0), "");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(m_options.output, ec))
            EXPECT_TRUE(testsupport::ReadPictureLevels(entry.path().string()).has_value())
                << entry.path() << " does not decode";
    }
}

// Positive film and a mounted slide go through the same film exposure analysis into pictures.
TEST_F(HostTest, PositiveFilmsScanIntoPictures)
{
    struct Case
    {
        const char* film;
        int photos;
    };
    for (const Case& c : {Case{"135-pos-36", 36}, Case{"slide-1", 1}})
    {
        SCOPED_TRACE(c.film);
        m_options.film = c.film;
        m_options.highResolution = false;
        m_options.output = m_root.path() / c.film;
        ASSERT_EQ(Run(), 0) << m_out.str() << m_err.str();
        for (int photo = 1; photo <= c.photos; ++photo)
        {
            char name[32];
            std::snprintf(name, sizeof name, "scan%04d.jpg", photo);
            ExpectPicture(m_options.output / name);
        }
    }
}

// 120 film at high resolution needs the Pro model: the standard one scans it at middle resolution, and the
// run says so before it starts.
TEST_F(HostTest, HighResolutionOf120FilmOnTheStandardModelIsMiddleResolutionAndSaidSo)
{
    m_options.film = "120-neg-12";
    m_options.highResolution = true;
    ASSERT_EQ(Run(), 0) << m_out.str() << m_err.str();
    EXPECT_NE(m_out.str().find("This scanner scans 120 film at middle resolution only (high resolution needs "
                               "the Pro model)\n"),
              std::string::npos)
        << m_out.str();
    EXPECT_NE(m_out.str().find("Film: 120, negative, middle resolution"), std::string::npos) << m_out.str();
    const auto levels = testsupport::ReadPictureLevels((m_options.output / "scan0001.jpg").string());
    ASSERT_TRUE(levels.has_value());
    EXPECT_EQ(levels->width, 1700);
}

} // namespace
