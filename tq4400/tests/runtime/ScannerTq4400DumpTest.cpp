/*
 * Checks the snapshot taken from a device's ring of 16000 values. Each test builds a raw block,
 * hands it to the dump object and reads values back by logical index, oldest first. A full ring is
 * unrolled from its write position, while a partly filled one keeps its order. Positions or counts
 * beyond the ring leave the snapshot empty and trace one error.
 */
#include "runtime/ScannerTq4400Dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TracerTestSupport.h"

namespace
{

// A dump block whose ring entry i holds 1000000 + i, so a value names its entry.
std::vector<std::uint8_t> Block(std::uint32_t position, std::uint32_t count, std::uint32_t extra = 0)
{
    // Three 32-bit header words and 16000 entries of four bytes: 12 + 64000 = 64012.
    std::vector<std::uint8_t> bytes(64012, 0);
    auto put = [&](std::size_t at, std::uint32_t value)
    {
        for (int n = 0; n < 4; ++n)
            bytes[at + n] = static_cast<std::uint8_t>(value >> (8 * n));
    };
    put(0, position);
    put(4, count);
    put(8, extra);
    for (std::uint32_t i = 0; i < 16000; ++i)
        put(12 + 4 * i, 1000000 + i);
    return bytes;
}

std::uint32_t Entry(std::uint32_t i)
{
    return 1000000 + i;
}

} // namespace

// With a full ring and position 10, entry 10 is the oldest. Index 15989 reaches entry 15999, and
// 15990 wraps to entry 0. The position then reads 0, as the values are already in order.
TEST(ScannerDump, WrappedRingStartsAtThePosition)
{
    const auto block = Block(10, 16000, 77);
    const CScannerTq4400Dump dump(block.data(), block.size());
    EXPECT_EQ(dump.Donne_Taille(), 16000u);
    EXPECT_EQ(dump.Donne_Position(), 0u);
    EXPECT_EQ(dump.Donne_Extra(), 77u);
    EXPECT_EQ(dump.Donne_Valeur(0), Entry(10));
    EXPECT_EQ(dump.Donne_Valeur(15989), Entry(15999));
    EXPECT_EQ(dump.Donne_Valeur(15990), Entry(0));
    EXPECT_EQ(dump.Donne_Valeur(15999), Entry(9));
}

TEST(ScannerDump, UnwrappedRingIsCopiedAsItIs)
{
    const auto block = Block(500, 500, 3);
    const CScannerTq4400Dump dump(block.data(), block.size());
    EXPECT_EQ(dump.Donne_Taille(), 500u);
    EXPECT_EQ(dump.Donne_Position(), 500u);
    EXPECT_EQ(dump.Donne_Extra(), 3u);
    for (std::uint32_t i : {0u, 1u, 250u, 499u})
        EXPECT_EQ(dump.Donne_Valeur(i), Entry(i));
    // The block does hold 1000500 at this entry, but the count of 500 ends the valid range before
    // it.
    EXPECT_EQ(dump.Donne_Valeur(500), 0u);
}

TEST(ScannerDump, ValuesOutsideTheCountAnswerZero)
{
    const auto block = Block(10, 16000);
    const CScannerTq4400Dump dump(block.data(), block.size());
    EXPECT_EQ(dump.Donne_Valeur(16000), 0u);
    EXPECT_EQ(dump.Donne_Valeur(static_cast<std::size_t>(-1)), 0u);
}

TEST(ScannerDump, DeviceValuesBeyondTheRingGiveAnEmptySnapshotAndAnError)
{
    struct Case
    {
        std::uint32_t position;
        std::uint32_t count;
    };
    // 16001 is the first value refused for either field, since 16000 is still accepted for both.
    // The two largest 32-bit values would wrap if an offset were added to them before the check.
    for (const Case& c : {Case{16001, 16000}, Case{0, 16001}, Case{0xFFFFFFFF, 500}, Case{10, 0xFFFFFFFF}})
    {
        CurrentTestTracer tracer;
        const auto block = Block(c.position, c.count);
        const CScannerTq4400Dump dump(block.data(), block.size());
        EXPECT_EQ(dump.Donne_Taille(), 0u) << c.position << " " << c.count;
        EXPECT_EQ(dump.Donne_Valeur(0), 0u);
        const auto lines = tracer.LinesAfterReport();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("#ERR ScanTq4400 Dump: position"), std::string::npos) << lines[0];
    }
}

// Position 16000 is one past the last entry and counts as 0, so the order stays that of the block.
TEST(ScannerDump, PositionAtTheRingsEndOfAWrappedRingStartsAtEntryZero)
{
    const auto block = Block(16000, 16000);
    const CScannerTq4400Dump dump(block.data(), block.size());
    EXPECT_EQ(dump.Donne_Taille(), 16000u);
    EXPECT_EQ(dump.Donne_Valeur(0), Entry(0));
    EXPECT_EQ(dump.Donne_Valeur(15999), Entry(15999));
}

TEST(ScannerDump, ShortBlockReadsAsZerosPastItsEnd)
{
    const auto block = Block(0, 16000);
    // The header still announces 16000 values, but only the first 100 are present in the bytes.
    const CScannerTq4400Dump dump(block.data(), 12 + 4 * 100);
    EXPECT_EQ(dump.Donne_Valeur(99), Entry(99));
    EXPECT_EQ(dump.Donne_Valeur(100), 0u);
}
