// The bench panel: the person at the bench edits a file while the simulator runs, and the scanner sees
// the switch turned, the carrier changed, the sensor held, at its next exchange.
#include "SimHarness.h"

#include "testsupport/TempFolder.h"

#include <scannersim/SimProfile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

constexpr std::uint8_t kPanelGenStatus = 0x01;
constexpr std::uint8_t kPanelGenConfig = 0x0A;

class BenchPanelTest : public testing::Test
{
  protected:
    // Saved as an editor does: written beside, then moved over the panel.
    void Save(const std::string& text)
    {
        const fs::path beside = m_folder.path() / "panel.ini.new";
        std::ofstream(beside) << text;
        fs::rename(beside, panel);
    }
    // Written in place, as a shell's redirection does.
    void Write(const std::string& text) { std::ofstream(panel) << text; }

    std::unique_ptr<simtest::Harness> Start()
    {
        scannersim::SimProfile profile = simtest::Harness::Running();
        profile.benchPanel = panel;
        return std::make_unique<simtest::Harness>(profile);
    }

    static int Switch(simtest::Harness& h)
    {
        std::vector<std::uint8_t> config(52);
        EXPECT_EQ(h.Status(kPanelGenConfig, 0, 0, config), 0u);
        return config[1];
    }
    static std::vector<std::uint8_t> Status(simtest::Harness& h)
    {
        std::vector<std::uint8_t> status(1232);
        EXPECT_EQ(h.Status(kPanelGenStatus, 0, 0, status), 0u);
        return status;
    }

    testsupport::TempFolder m_folder{"benchpanel"};
    fs::path panel = m_folder.path() / "panel.ini";
};

// The diagnostics ask the operator to turn the switch and read the configuration record again: each
// position set on the panel, saved either way, is the one the next record reports.
TEST_F(BenchPanelTest, TheSwitchTurnedOnThePanelIsTheOneTheNextConfigurationRecordReports)
{
    Write("[Bench]\nScsiSwitch=0\n");
    auto h = Start();
    EXPECT_EQ(Switch(*h), 0);
    Save("; turned by hand\n[Bench]\nScsiSwitch=2\n");
    EXPECT_EQ(Switch(*h), 2);
    Write("[bench]\nscsiswitch = 5\n");
    EXPECT_EQ(Switch(*h), 5);
    EXPECT_EQ(h->sim->BenchPanelError(), "");
}

// What the operator's hands do, each seen in the status record of the next exchange.
TEST_F(BenchPanelTest, EachKeyActsOnTheScannerAsTheOperatorsHandWould)
{
    struct SCase
    {
        const char* panel;
        std::size_t offset; // in the status record
        std::uint8_t expected;
    };
    const SCase cases[] = {
        {"Carrier=NONE", 16, 0},
        {"Carrier=APS", 16, 2},
        {"Carrier=slide", 16, 4},
        {"Cartridge=1", 19, 1},
        {"JamSensorOpen=1", 21, 1},
        {"FilmPresent=0", 23, 30},
        // The carrier goes in empty before its cartridge, the film is loaded before it is taken out.
        {"Cartridge=1\nCarrier=APS", 19, 1},
        {"FilmPresent=0\nFilm=135-neg-24", 23, 30},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.panel);
        fs::remove(panel);
        auto h = Start();
        const std::vector<std::uint8_t> before = Status(*h);
        EXPECT_NE(before[c.offset], c.expected) << "the scanner starts otherwise";
        Write(std::string("[Bench]\n") + c.panel + "\n");
        EXPECT_EQ(Status(*h)[c.offset], c.expected);
        EXPECT_EQ(h->sim->BenchPanelError(), "");
    }
}

// A panel is a switch's position, not an order: saving it again with another key changed leaves what
// happened to the scanner since; a panel written after the start is read, one deleted changes nothing.
TEST_F(BenchPanelTest, AKeyLeftAsItWasDoesNotUndoWhatHappenedSince)
{
    auto h = Start();
    EXPECT_EQ(Switch(*h), 0) << "no panel yet";
    Write("[Bench]\nScsiSwitch=2\n");
    EXPECT_EQ(Switch(*h), 2);
    h->sim->SetScsiSwitch(7);
    Save("[Bench]\nScsiSwitch=2\nCartridge=1\n");
    EXPECT_EQ(Switch(*h), 7);
    EXPECT_EQ(Status(*h)[19], 1);
    fs::remove(panel);
    EXPECT_EQ(Switch(*h), 7);
    Write("[Bench]\nScsiSwitch=3\n");
    EXPECT_EQ(Switch(*h), 3) << "a panel written again is read again";
}

// A value that does not parse is named with its file and key and leaves its part as it was; the others
// still act, and the corrected value acts at the next save. A file that is no INI changes nothing.
TEST_F(BenchPanelTest, ABadValueIsNamedAndLeftWhileTheOthersAct)
{
    auto h = Start();
    Write("[Bench]\nScsiSwitch=256\nCarrier=APS\nFilm=no-such-film\n");
    EXPECT_EQ(Switch(*h), 0);
    EXPECT_EQ(Status(*h)[16], 2);
    const std::string error = h->sim->BenchPanelError();
    EXPECT_NE(error.find(panel.string() + ": [Bench] ScsiSwitch: invalid value"), std::string::npos) << error;
    EXPECT_NE(error.find("[Bench] Film: no film profile \"no-such-film.film\""), std::string::npos) << error;

    Write("[Bench]\nScsiSwitch=5\nCarrier=APS\nFilm=no-such-film\n");
    EXPECT_EQ(Switch(*h), 5);
    EXPECT_EQ(h->sim->BenchPanelError(), "") << "only what changed is read again";

    Write("[Bench\nScsiSwitch=1\n");
    EXPECT_EQ(Switch(*h), 5);
    EXPECT_NE(h->sim->BenchPanelError().find("malformed section"), std::string::npos);
}

// A device profile names its panel beside itself; the default simulated scanner, which has no profile
// file, takes the one TQ4400_BENCH_PANEL names (stillimage's device list).
TEST_F(BenchPanelTest, AProfileNamesItsPanelBesideItself)
{
    const fs::path profile = m_folder.write("bench.ini", "[Device]\nBenchPanel=panel.ini\n");
    scannersim::SimProfile loaded;
    std::string error;
    ASSERT_TRUE(scannersim::LoadSimProfile(profile, loaded, error)) << error;
    EXPECT_EQ(loaded.benchPanel, panel);

    const fs::path empty = m_folder.write("empty.ini", "[Device]\nBenchPanel=\n");
    EXPECT_FALSE(scannersim::LoadSimProfile(empty, loaded, error));
    EXPECT_NE(error.find("[Device] BenchPanel"), std::string::npos) << error;
}

} // namespace
