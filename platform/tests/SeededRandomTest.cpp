#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The painted fixtures and the simulated films are made from these sequences: a change to any of them
// paints other pictures.
TEST(SeededRandomTest, TheSequencesOfTheFixturesStayAsTheyWere)
{
    platform::XorShiftRandom damage(7, 1);
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(damage.between(0, 1000000));
    EXPECT_EQ(drawn, (std::vector<int>{145504, 272208, 967742, 836383}));
    platform::XorShiftRandom small(0, 1);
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
