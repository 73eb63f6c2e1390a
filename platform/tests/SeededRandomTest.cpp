#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The painted fixtures and the simulated films are made from these sequences: a change to any of them
// paints other pictures.
TEST(SeededRandomTest, TheSequencesOfTheFixturesStayAsTheyWere)
{
    platform::XorShift64Random damage(7, 1);
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(damage.between(0, 1000000));
    EXPECT_EQ(drawn, (std::vector<int>{145504, 272208, 967742, 836383}));
    platform::XorShift64Random small(0, 1);
    EXPECT_EQ(small.between(-5, 5), -4);
    EXPECT_EQ(small.between(-5, 5), 4);
    EXPECT_EQ(small.between(3, 3), 3);
    EXPECT_EQ(small.between(3, 1), 3);

    platform::SeededRandom noise(3, 0x2545F4914F6CDD1Dull);
    EXPECT_DOUBLE_EQ(noise.normal(), 1.3197231499431543);
    EXPECT_DOUBLE_EQ(noise.normal(), 0.057529479073838381);
    EXPECT_DOUBLE_EQ(noise.normal(), 0.40606038509852815);

    EXPECT_EQ(platform::SeededRandom::draw_at(0), 0xe220a8397b1dcdafull);
    EXPECT_EQ(platform::SeededRandom::draw_at(0x123456789abcdefull), 0x157a3807a48faa9dull);
}

// The firmware images, the tests' byte patterns, the simulated scanner's tables and patterns and the
// charts' blocks are drawn from these: each sequence is the published one of its generator.
TEST(SeededRandomTest, TheSmallGeneratorsGiveTheirKnownSequences)
{
    platform::XorShift32Random shift(1);
    EXPECT_EQ(shift.next(), 270369u);
    EXPECT_EQ(shift.next(), 67634689u);
    EXPECT_EQ(shift.next(), 2647435461u);
    platform::SampleRandLcg sample(1);
    EXPECT_EQ(sample.next(), 1103527590u);
    EXPECT_EQ(sample.next(), 2524885223u);
    platform::QuickLcg quick(0);
    EXPECT_EQ(quick.next(), 1013904223u);
    EXPECT_EQ(quick.next(), 1196435762u);
    EXPECT_EQ(quick.next(), 3519870697u);
}

// Seed 0 would stay 0 for ever: it starts where the fixed state does.
TEST(SeededRandomTest, AShiftRegisterOfSeedZeroStillRuns)
{
    platform::XorShift32Random zero(0);
    platform::XorShift32Random fixed(0x9E3779B9u);
    EXPECT_EQ(platform::XorShift32Random(0).next(), 1359758873u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(zero.next(), fixed.next()) << i;
}

TEST(SeededRandomTest, AKeyedValueStaysAsItWas)
{
    using platform::KeyedHash32;
    struct Case
    {
        const char* name;
        std::uint32_t value;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"avalanche", KeyedHash32::avalanche(1), 0x606d18a8u},
        {"four keys", KeyedHash32::of(7, 2, 1000, 1), 0xa012f190u},
        {"index", KeyedHash32::at_index(7, 3, 0x51ED27u), 0x99541dcfu},
        {"cell", KeyedHash32::at_cell(0xFFFFFFFFu, 5), 0x457f1bb1u},
        {"zero keys",
         KeyedHash32::of(0, 0, 0, 0) | KeyedHash32::at_index(0, 0, 0) | KeyedHash32::at_cell(0, 0), 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

// Each key moves the value: a table's entries, a sensor's colours and a plane's cells all differ.
TEST(SeededRandomTest, EveryKeyOfAKeyedValueCounts)
{
    using platform::KeyedHash32;
    const std::uint32_t base = KeyedHash32::of(7, 2, 1000, 1);
    EXPECT_NE(KeyedHash32::of(8, 2, 1000, 1), base);
    EXPECT_NE(KeyedHash32::of(7, 1, 1000, 1), base);
    EXPECT_NE(KeyedHash32::of(7, 2, 1001, 1), base);
    EXPECT_NE(KeyedHash32::of(7, 2, 1000, 2), base);
    EXPECT_NE(KeyedHash32::at_index(7, 3, 0), KeyedHash32::at_index(7, 4, 0));
    EXPECT_NE(KeyedHash32::at_index(7, 3, 0), KeyedHash32::at_index(8, 3, 0));
    EXPECT_NE(KeyedHash32::at_index(7, 3, 0), KeyedHash32::at_index(7, 3, 1));
    EXPECT_NE(KeyedHash32::at_cell(1, 2), KeyedHash32::at_cell(2, 1));
}

// The tests' integers and orders are drawn with these: the same on every standard library.
TEST(SeededRandomTest, IntegersAndOrdersStayAsTheyWere)
{
    platform::SeededRandom ints(7, 1);
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(ints.between(-5, 5));
    EXPECT_EQ(drawn, (std::vector<int>{-2, -5, -3, 2}));
    platform::SeededRandom counts(7, 2);
    EXPECT_EQ(counts.below(1000000), 554755u);
    EXPECT_EQ(counts.below(1000000), 80639u);
    EXPECT_EQ(counts.below(0), 0u);

    platform::SeededRandom order(7, 3);
    std::vector<int> cards{0, 1, 2, 3, 4, 5, 6, 7};
    order.shuffle(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<int>{4, 2, 1, 3, 7, 0, 5, 6}));

    platform::SeededRandom edges(1, 1);
    EXPECT_EQ(edges.between(-2147483647 - 1, 2147483647), -443618201);
    EXPECT_EQ(edges.between(3, 3), 3);
    EXPECT_EQ(edges.between(3, 1), 3);
}

// A key's draw is the draw of a generator standing at that key.
TEST(SeededRandomTest, ADrawAtAStateIsTheGeneratorsNextDrawFromIt)
{
    for (std::uint64_t key : {0ull, 1ull, 0x9E3779B97F4A7C15ull, ~0ull})
    {
        platform::SeededRandom random(0, key);
        EXPECT_EQ(platform::SeededRandom::draw_at(key), random.next()) << key;
    }
}

} // namespace
