// The APS cartridge's sensors as the operator moves the cartridge, and the reference cartridges of the
// print-format check.
#include "ShippedFilm.h"
#include "SimHarness.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace apscartridgetest
{

using simtest::Harness;

// Status bytes 19 (cartridge) and 20 (its door).
std::pair<int, int> Sensors(Harness& h)
{
    // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that returns
    // a value. Each call reads a fresh record, so two calls show the sensors before and after a
    // step.
    std::vector<std::uint8_t> record(1232);
    EXPECT_EQ(h.Status(0x01, 0, 0, record), 0u);
    return {record[19], record[20]};
}

// The running profile with only the carrier changed. The tests count on it starting without a
// cartridge, which the first one checks as (0, 0).
Harness ApsCarrier()
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    return Harness(profile);
}

TEST(ApsCartridgeSensors, TheDoorReadsOpenWhileTheCartridgeIsIn)
{
    Harness h = ApsCarrier();
    EXPECT_EQ(Sensors(h), std::make_pair(0, 0));
    h.sim->SetCartridge(true);
    EXPECT_EQ(Sensors(h), std::make_pair(1, 1));
    h.sim->SetCartridge(false);
    EXPECT_EQ(Sensors(h), std::make_pair(0, 0));
}

TEST(ApsCartridgeSensors, AnEjectedCartridgeLeavesBothSensorsClear)
{
    Harness h = ApsCarrier();
    h.sim->SetCartridge(true);
    ASSERT_EQ(h.Control(0x34), 0u); // eject
    // The sensors are read only once the wait is over, so the test does not settle what they show
    // during the ejection.
    h.Wait(3000);
    EXPECT_EQ(Sensors(h), std::make_pair(0, 0));
}

TEST(ApsCartridgeSensors, AStuckDoorSensorKeepsItsReadingUntilItWorksAgain)
{
    struct Case
    {
        bool cartridge;
        std::optional<bool> stuck;
        std::pair<int, int> sensors;
    };
    // False holds the door's reading at 0 and true at 1, whatever the cartridge does; nullopt lets
    // it follow the cartridge. So a cartridge that is in gives (1, 0) with the door held at 0, and
    // (1, 1) with it free.
    for (const Case& c :
         {Case{true, false, {1, 0}}, Case{false, true, {0, 1}}, Case{true, std::nullopt, {1, 1}}})
    {
        Harness h = ApsCarrier();
        // Set before the cartridge moves, so that the move itself meets a sensor already held.
        h.sim->SetCartridgeDoorStuck(c.stuck);
        h.sim->SetCartridge(c.cartridge);
        EXPECT_EQ(Sensors(h), c.sensors) << c.cartridge << " " << c.stuck.value_or(-1);
    }
}

// Each reference cartridge names one print format per picture, so a check can expect each letter.
TEST(ApsReferenceCartridges, CarryTheirIdentificationAndAFormatForEachPicture)
{
    struct Case
    {
        const char* name;
        std::uint32_t filmId;
        int frames;
        bool cameraRecords;
        std::vector<int> formats;
    };
    const Case cases[] = {
        {"aps-chp-15-magnetic", 312045678, 15, true, {1, 2, 3, 2, 2, 1, 3, 2, 1, 2, 3, 3, 2, 1, 2}},
        {"aps-chp-25-optical", 407123456, 25, false, {3, 1, 2, 2, 1, 3, 2, 1, 1, 2, 3, 2, 1,
                                                      3, 3, 2, 1, 2, 2, 3, 1, 1, 2, 3, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const scannersim::FilmProfile film = simtest::LoadShippedFilm(c.name);
        EXPECT_EQ(film.carrier, scannersim::SimCarrier::Aps);
        EXPECT_EQ(film.filmId, c.filmId);
        EXPECT_EQ(film.frames, c.frames);
        EXPECT_EQ(film.cameraRecords, c.cameraRecords);
        // Compares the whole list, so its length and order count too: 15 entries for the first
        // cartridge and 25 for the second, as many as their frames.
        EXPECT_EQ(film.printFormats, c.formats);
    }
}

} // namespace apscartridgetest
