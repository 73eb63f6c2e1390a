// The scanner's flash kept in its file: met again by the next simulator on the file, shared by
// simulators on one file, and a damaged file never taken for a flash.
#include "SimHarness.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace
{

namespace fs = std::filesystem;
using simtest::Harness;

constexpr std::uint32_t kRefused = 0xFFFFFFFFu;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(seed + i * 7 + (i >> 9));
    return bytes;
}

// A flash file written as the driver writes one: opened, sent in 64 KB chunks, each waited for, closed.
void WriteFlashFile(Harness& h, std::uint32_t number, const std::vector<std::uint8_t>& content)
{
    ASSERT_EQ(h.Word(0xB0, 'w', number), 0u);
    for (std::size_t at = 0; at < content.size(); at += 65536)
    {
        const std::size_t end = std::min(content.size(), at + 65536);
        ASSERT_EQ(h.Control(0xB0, 0, number, {content.begin() + at, content.begin() + end}), 0u);
        h.Wait(1000);
        ASSERT_EQ(h.Word(0xB4), 1u);
    }
    ASSERT_EQ(h.Word(0xB1, 0, number), 0u);
    h.Wait(1000);
}

// The flash file as the driver reads it back; nothing when the scanner refuses to open it.
std::optional<std::vector<std::uint8_t>> ReadFlashFile(Harness& h, std::uint32_t number)
{
    const std::uint32_t size = h.Word(0xB0, 'r', number);
    if (size == kRefused)
        return std::nullopt;
    std::vector<std::uint8_t> content;
    while (content.size() < size)
    {
        std::vector<std::uint8_t> chunk(std::min<std::size_t>(65536, size - content.size()));
        if (h.Status(0xB2, 0, number, chunk) != 0)
            return std::nullopt;
        content.insert(content.end(), chunk.begin(), chunk.end());
    }
    if (h.Word(0xB1, 0, number) != 0)
        return std::nullopt;
    return content;
}

void Erase(Harness& h)
{
    ASSERT_EQ(h.Control(0xB1), 0u);
    h.Wait(1000);
    ASSERT_EQ(h.Word(0xB3), 0u);
    h.Wait(1000);
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

bool LogHolds(const scannersim::SimScanner& sim, const std::string& text)
{
    std::vector<std::uint8_t> block(scannersim::FirmwareLog::kBlockSize);
    sim.State().log.Serialise(block.data());
    return std::string(block.begin(), block.end()).find(text) != std::string::npos;
}

class FlashFileTest : public testing::Test
{
  protected:
    // A scanner whose area was never written: a kept write shows in its write state too.
    scannersim::SimProfile Profile() const
    {
        scannersim::SimProfile profile = Harness::Running();
        profile.flashInitialised = false;
        profile.flashFile = flash;
        return profile;
    }

    testsupport::TempFolder folder{"flashfile"};
    fs::path flash = folder.path() / "TQ4400.flash";
};

TEST_F(FlashFileTest, WhatOneSimulatorWroteTheNextMeets)
{
    const auto state = Pattern(70000, 3), settings = Pattern(900, 41);
    {
        Harness h(Profile());
        EXPECT_EQ(h.Word(0xB4), 0u);
        WriteFlashFile(h, 128, state);
        WriteFlashFile(h, 0, settings);
        ASSERT_EQ(h.Control(0xB2, 118, 0, {1, 2, 3, 4}), 0u);
        EXPECT_TRUE(h.sim->FlashFileError().empty()) << h.sim->FlashFileError();
    }
    ASSERT_TRUE(fs::is_regular_file(flash));

    Harness again(Profile());
    EXPECT_EQ(again.Word(0xB4), 1u);
    EXPECT_EQ(ReadFlashFile(again, 128), state);
    EXPECT_EQ(ReadFlashFile(again, 0), settings);
    EXPECT_EQ(ReadFlashFile(again, 1), std::nullopt);
    EXPECT_EQ(again.sim->State().flashOptions, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(again.sim->FlashFileError().empty()) << again.sim->FlashFileError();
}

TEST_F(FlashFileTest, AnEraseIsKeptAndAFileRewrittenKeepsOnlyItsLastContent)
{
    {
        Harness h(Profile());
        WriteFlashFile(h, 1, Pattern(300, 1));
        WriteFlashFile(h, 2, Pattern(300, 2));
    }
    {
        Harness h(Profile());
        Erase(h);
        WriteFlashFile(h, 2, Pattern(20, 9));
        WriteFlashFile(h, 2, Pattern(10, 8));
    }
    Harness again(Profile());
    EXPECT_EQ(again.Word(0xB4), 1u);
    EXPECT_EQ(ReadFlashFile(again, 1), std::nullopt);
    EXPECT_EQ(ReadFlashFile(again, 2), Pattern(10, 8));
}

// A file cut short, altered or of another kind is not this scanner's flash: it starts empty, keeps the
// file aside for a look and says why, and its next write makes a whole file again.
TEST_F(FlashFileTest, ADamagedFileGivesAnEmptyFlashSetAsideAndTold)
{
    {
        Harness h(Profile());
        WriteFlashFile(h, 128, Pattern(5000, 5));
    }
    const std::string whole = Bytes(flash);
    std::string altered = whole;
    altered[altered.size() / 2] ^= 0x10;
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in its files", whole.substr(0, whole.size() / 2)},
        {"cut before its check sum", whole.substr(0, whole.size() - 2)},
        {"one byte altered", altered},
        {"longer than its files", whole + "x"},
        {"another kind of file", "[Device]\nName=TQ4400\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(fs::path(flash.string() + ".bad"));
        Put(flash, c.bytes);
        Harness h(Profile());
        EXPECT_EQ(h.Word(0xB4), 0u) << "the area as the profile has it";
        EXPECT_EQ(ReadFlashFile(h, 128), std::nullopt);
        EXPECT_NE(h.sim->FlashFileError().find("starts empty"), std::string::npos) << h.sim->FlashFileError();
        EXPECT_TRUE(LogHolds(*h.sim, "Flash files damaged"));
        EXPECT_FALSE(fs::exists(flash));
        EXPECT_EQ(Bytes(flash.string() + ".bad"), c.bytes);

        WriteFlashFile(h, 3, Pattern(40, 3));
        Harness again(Profile());
        EXPECT_EQ(ReadFlashFile(again, 3), Pattern(40, 3));
        EXPECT_TRUE(again.sim->FlashFileError().empty()) << again.sim->FlashFileError();
        EXPECT_FALSE(LogHolds(*again.sim, "Flash files damaged"));
        fs::remove(flash);
    }
}

TEST_F(FlashFileTest, AFolderInThePlaceOfTheFileIsNoFlash)
{
    fs::create_directories(flash / "inside");
    Harness h(Profile());
    EXPECT_EQ(ReadFlashFile(h, 0), std::nullopt);
    EXPECT_NE(h.sim->FlashFileError().find("starts empty"), std::string::npos) << h.sim->FlashFileError();
    WriteFlashFile(h, 0, Pattern(10, 0));
    EXPECT_EQ(ReadFlashFile(h, 0), Pattern(10, 0));
}

// Two programs on one scanner: each write is made to what the other wrote, and each sees the other's.
TEST_F(FlashFileTest, SimulatorsOnOneFileShareOneFlash)
{
    Harness first(Profile()), second(Profile());
    WriteFlashFile(first, 1, Pattern(100, 1));
    WriteFlashFile(second, 2, Pattern(200, 2));
    EXPECT_EQ(ReadFlashFile(first, 2), Pattern(200, 2));
    EXPECT_EQ(ReadFlashFile(second, 1), Pattern(100, 1));
    {
        Harness third(Profile());
        EXPECT_EQ(ReadFlashFile(third, 1), Pattern(100, 1));
        EXPECT_EQ(ReadFlashFile(third, 2), Pattern(200, 2));
    }
    Erase(second);
    EXPECT_EQ(ReadFlashFile(first, 1), std::nullopt);
    EXPECT_EQ(first.Word(0xB4), 1u);

    // A write the other program made while this one's file was open is kept beside it.
    ASSERT_EQ(first.Word(0xB0, 'w', 3), 0u);
    WriteFlashFile(second, 4, Pattern(50, 4));
    ASSERT_EQ(first.Control(0xB0, 0, 3, Pattern(60, 3)), 0u);
    ASSERT_EQ(first.Word(0xB1, 0, 3), 0u);
    Harness fourth(Profile());
    EXPECT_EQ(ReadFlashFile(fourth, 3), Pattern(60, 3));
    EXPECT_EQ(ReadFlashFile(fourth, 4), Pattern(50, 4));
}

// A damaged file met while the scanner runs does not take its flash away: set aside, told, and the next
// change writes the flash whole again.
TEST_F(FlashFileTest, AFileDamagedWhileTheScannerRunsLeavesItsFlash)
{
    Harness h(Profile());
    WriteFlashFile(h, 4, Pattern(64, 4));
    Put(flash, "TQ4400 simulated flash 1\n\x01");
    EXPECT_EQ(ReadFlashFile(h, 4), Pattern(64, 4));
    EXPECT_NE(h.sim->FlashFileError().find("set aside"), std::string::npos) << h.sim->FlashFileError();
    EXPECT_TRUE(fs::exists(flash.string() + ".bad"));

    WriteFlashFile(h, 5, Pattern(8, 5));
    Harness again(Profile());
    EXPECT_EQ(ReadFlashFile(again, 4), Pattern(64, 4));
    EXPECT_EQ(ReadFlashFile(again, 5), Pattern(8, 5));
}

// The scanner's own memory works whatever the computer's disk does: its answers are those of a scanner
// without a file, and the failure is told.
TEST_F(FlashFileTest, AFlashThatCannotBeKeptAnswersAsBefore)
{
    scannersim::SimProfile profile = Profile();
    profile.flashFile = folder.path() / "no-such-folder" / "TQ4400.flash";
    Harness h(profile);
    WriteFlashFile(h, 6, Pattern(30, 6));
    EXPECT_EQ(ReadFlashFile(h, 6), Pattern(30, 6));
    EXPECT_EQ(h.Word(0xB4), 1u);
    EXPECT_NE(h.sim->FlashFileError().find("not kept"), std::string::npos) << h.sim->FlashFileError();
    EXPECT_FALSE(fs::exists(profile.flashFile.parent_path()));
}

TEST_F(FlashFileTest, ACutWritesTemporaryGoesAtTheNextWrite)
{
    const fs::path left = folder.path() / ".TQ4400.flash.0123456789abcdef.tmp";
    Put(left, "half");
    Harness h(Profile());
    WriteFlashFile(h, 0, Pattern(10, 0));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(flash));
}

} // namespace
