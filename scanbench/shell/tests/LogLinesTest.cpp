/*
 * Checks a bounded in-memory log that keeps each line as two colour bytes followed by its text.
 * AddLine brings the colours into range and makes room when the store is full, and it returns both
 * the new index and the number of lines removed, since a removal shifts the indexes of the lines
 * that remain. The other tests cover the colour table, insertion and deletion, the wrapping search
 * and the text built for copying.
 */
#include "shell/LogLines.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(LogLinesTest, StoresTwoColourBytesThenTheTextOnOneLine)
{
    CLogLines lines;
    EXPECT_EQ(lines.AddLine(10, 14, "first\r\nsecond\n").index, 0);
    // Each colour byte is the index plus one: 10 is stored as 0x0b and 14 as 0x0f. Each line-break
    // character becomes one space, so "\r\n" leaves two.
    EXPECT_EQ(lines.Donne_Stockee(0), std::string("\x0b\x0f") + "first  second ");
    EXPECT_EQ(lines.GetLineText(0), "first  second ");
    EXPECT_EQ(lines.Donne_CouleurTexte(0), 10);
    EXPECT_EQ(lines.Donne_CouleurFond(0), 14);
}

struct ColourCase
{
    bool coloursOn;
    int text;
    int back;
    int storedText;
    int storedBack;
};

class LogLinesColourTest : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(LogLinesColourTest, ColourIndexesKeptInTheTable)
{
    const ColourCase& c = GetParam();
    CLogLines lines;
    lines.SetColors(c.coloursOn);
    lines.AddLine(c.text, c.back, "x");
    EXPECT_EQ(lines.Donne_CouleurTexte(0), c.storedText);
    EXPECT_EQ(lines.Donne_CouleurFond(0), c.storedBack);
}

// The table has indexes 0 to 15, and the two colours are checked apart from each other: text 16
// falls back to 0 while its background 3 is kept, and background 99 falls back to 1 while its text
// 4 is kept.
INSTANTIATE_TEST_SUITE_P(Cases, LogLinesColourTest,
                         ::testing::Values(ColourCase{true, 2, 8, 2, 8}, ColourCase{true, 15, 0, 15, 0},
                                           ColourCase{true, 16, 3, 0, 3}, // text colour past the table: black
                                           ColourCase{true, -1, 3, 0, 3}, //
                                           ColourCase{true, 4, 99, 4, 1}, // background past the table: white
                                           ColourCase{false, 10, 14, 0, 1} // colours off: black on white
                                           ));

TEST(LogLinesTest, ColourTable)
{
    EXPECT_EQ(CLogLines::Couleur(0, 7), 0x000000u);
    EXPECT_EQ(CLogLines::Couleur(2, 7), 0x000080u) << "dark red is 0x00BBGGRR";
    EXPECT_EQ(CLogLines::Couleur(8, 7), 0xC0C0C0u);
    EXPECT_EQ(CLogLines::Couleur(13, 7), 0xFF0000u) << "blue";
    EXPECT_EQ(CLogLines::Couleur(15, 7), 0xFFFF00u) << "cyan";
    // The second argument is the answer for an index outside the table, so 16 returns the 7 passed
    // in.
    EXPECT_EQ(CLogLines::Couleur(16, 7), 7u);
}

TEST(LogLinesTest, FullStoreLosesItsTwentyOldestLinesFirst)
{
    CLogLines lines(50);
    for (int i = 0; i < 50; ++i)
        lines.AddLine(0, 1, "line " + std::to_string(i));
    const CLogLines::Ajout ajout = lines.AddLine(0, 1, "new");
    // Of 50 lines the 20 oldest go and 30 stay, so the new line gets index 30 and the count
    // becomes 31.
    EXPECT_EQ(ajout.supprimees, 20u);
    EXPECT_EQ(ajout.index, 30);
    EXPECT_EQ(lines.Donne_NbLignes(), 31u);
    EXPECT_EQ(lines.GetLineText(0), "line 20");
    EXPECT_EQ(lines.GetLineText(30), "new");
}

TEST(LogLinesTest, SmallFullStoresKeepAtLeastOneOldLineOrDropTheNewOne)
{
    CLogLines five(5);
    for (int i = 0; i < 5; ++i)
        five.AddLine(0, 1, std::to_string(i));
    EXPECT_EQ(five.AddLine(0, 1, "new").supprimees, 4u) << "min(20, count - 1)";
    EXPECT_EQ(five.GetLineText(0), "4");

    CLogLines one(1);
    // With one line stored, min(20, 1 - 1) is 0. Nothing may be removed, so the new line is
    // refused with index -1 and the old one stays.
    one.AddLine(0, 1, "only");
    const CLogLines::Ajout ajout = one.AddLine(0, 1, "dropped");
    EXPECT_EQ(ajout.index, -1);
    EXPECT_EQ(one.GetLineText(0), "only");
    EXPECT_EQ(one.InsertLine(0, "no room"), -1);
}

TEST(LogLinesTest, InsertedLinesAreBlackOnWhite)
{
    CLogLines lines;
    lines.AddLine(3, 4, "a");
    EXPECT_EQ(lines.InsertLine(0, "b"), 0);
    EXPECT_EQ(lines.InsertLine(9, "c"), 2) << "past the end: appended";
    EXPECT_EQ(lines.GetLineText(0), "b");
    EXPECT_EQ(lines.Donne_CouleurTexte(0), 0);
    EXPECT_EQ(lines.Donne_CouleurFond(0), 1);
    // The order is now b, a, c, so deleting index 0 moves "a" back to the front.
    EXPECT_TRUE(lines.DeleteLine(0));
    EXPECT_FALSE(lines.DeleteLine(5));
    EXPECT_EQ(lines.GetLineText(0), "a");
    EXPECT_EQ(lines.GetLineText(7), "") << "past the end";
}

struct FindCase
{
    int start;
    const char* text;
    bool exact;
    int found;
};

class LogLinesFindTest : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(LogLinesFindTest, SearchesAfterTheStartThenWraps)
{
    CLogLines lines;
    for (const char* text : {"Lamp on", "Motor ok", "LAMP OFF", "lamp", "Motor"})
        lines.AddLine(0, 1, text);
    const FindCase& c = GetParam();
    EXPECT_EQ(lines.FindLine(c.start, c.text, c.exact), c.found);
}

// The search ignores case. An exact search compares the whole line, so "lamp" skips "Lamp on" and
// finds index 3. The start line is tried last: from 4, "motor" passes "Motor ok" and comes round
// to 4 itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLinesFindTest,
    ::testing::Values(FindCase{-1, "lamp", false, 0}, FindCase{0, "lamp", false, 2},
                      FindCase{2, "LAMP", false, 3},
                      FindCase{4, "lamp", false, 0}, // from the last line it wraps to the first
                      FindCase{3, "lamp", false, 0}, FindCase{-1, "lamp", true, 3},
                      FindCase{3, "motor", true, 4}, FindCase{4, "motor", true, 4},
                      FindCase{-1, "lamp on and more", false, -1}, FindCase{-1, "pump", false, -1}));

TEST(LogLinesTest, CopyTextOfTheSelection)
{
    CLogLines lines;
    lines.AddLine(0, 1, "one\ttwo");
    lines.AddLine(0, 1, "");
    lines.InsertLine(2, "\r\nthree\r\n");
    lines.AddLine(0, 1, "four");
    EXPECT_EQ(lines.TexteCopie({0, 1, 2, 3}), "one two\nthree\nfour\n");
    EXPECT_EQ(lines.TexteCopie({3, 0}), "four\none two\n") << "in the order given";
    EXPECT_EQ(lines.TexteCopie({1}), "");
}

} // namespace
