/*
 * Exercises a bounded text history kept in a file: adding a line rewrites the content so that only
 * the newest lines remain, at the start or the end. Tests add lines through CFileFIFO or
 * CFileFIFO_Date and compare the file's exact bytes, separators included. Error cases install an
 * in-memory message box first, so that the message can be inspected, and put the earlier box back
 * afterwards.
 */
#include "toolbase/FileFIFO.h"
#include "toolbase/FileFIFO_Date.h"

#include "ArbreTemporaire.h"

#include "platform/memory_message_box.h"
#include "platform/virtual_clock.h"

#include <gmock/gmock.h>

#include <vector>

namespace
{

class FileFIFOTest : public ArbreTemporaire
{
  protected:
    std::string Fichier() const { return Chemin("history.txt"); }
};

struct CasFIFO
{
    const char* nom;
    int maximum;
    bool auDebut;
    const char* separateur;
    std::vector<const char*> lignes;
    const char* attendu;
};

class FileFIFOCasTest : public FileFIFOTest, public ::testing::WithParamInterface<CasFIFO>
{
};

// Every line is added through the same object and the file is compared once at the end, so the
// expected text shows both which lines were dropped and their order.
TEST_P(FileFIFOCasTest, KeepsTheNewestLines)
{
    const CasFIFO& c = GetParam();
    const std::string nom = Fichier();
    CFileFIFO fifo(nom.c_str(), c.maximum, c.separateur);
    fifo.Affecte_bAjouteDebut(c.auDebut);
    for (const char* ligne : c.lignes)
        EXPECT_TRUE(fifo.Ajoute(ligne));
    EXPECT_EQ(Lit(nom), c.attendu);
}

// Lines are counted by separators found in the file. "a|b" therefore counts as two: adding C fills
// the maximum of 3, and adding D pushes out only "a", leaving "b|C|D|". A null or empty separator
// means CR LF, and a maximum of 0 still keeps one line.
INSTANTIATE_TEST_SUITE_P(
    Cas, FileFIFOCasTest,
    ::testing::Values(
        CasFIFO{"NewFileHoldsOneLine", 3, true, nullptr, {"A"}, "A\r\n"},
        CasFIFO{"AtStartNewestFirst", 3, true, nullptr, {"A", "B", "C", "D"}, "D\r\nC\r\nB\r\n"},
        CasFIFO{"AtEndOldestFirst", 3, false, nullptr, {"A", "B", "C", "D"}, "B\r\nC\r\nD\r\n"},
        CasFIFO{"MaximumOneKeepsLast", 1, true, nullptr, {"A", "B", "C"}, "C\r\n"},
        CasFIFO{"MaximumZeroActsAsOne", 0, false, nullptr, {"A", "B"}, "B\r\n"},
        CasFIFO{"CustomSeparator", 2, false, "|", {"A", "B", "C"}, "B|C|"},
        CasFIFO{"EmptySeparatorIsCrLf", 2, false, "", {"A", "B"}, "A\r\nB\r\n"},
        CasFIFO{"SeparatorCharInsideLineCountsTwice", 3, false, "|", {"a|b", "C", "D"}, "b|C|D|"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(FileFIFOTest, LongLineIsCutWithoutSplittingACharacter)
{
    const std::string nom = Fichier();
    CFileFIFO fifo(nom.c_str(), 5, "\n");
    // The é takes bytes 2046 and 2047. A cut between them would leave 0xC3 alone, which is invalid
    // UTF-8, so the whole character goes and the separator is still added.
    std::string longue(2046, 'x');
    longue += "\xC3\xA9"; // é straddles the limit
    longue += "tail";
    EXPECT_TRUE(fifo.Ajoute(longue.c_str()));
    EXPECT_EQ(Lit(nom), std::string(2046, 'x') + "\n");
}

TEST_F(FileFIFOTest, FileErrorIsShownAndReported)
{
    platform::MemoryMessageBox boite;
    auto* avant = platform::install_message_box(&boite);
    const std::string nom = Chemin("missing/dir/history.txt");
    CFileFIFO fifo(nom.c_str(), 3);
    EXPECT_FALSE(fifo.Ajoute("A"));
    ASSERT_EQ(boite.shown().size(), 1u);
    EXPECT_FALSE(boite.shown()[0].text.empty());
    platform::install_message_box(avant);
}

// The folder takes the name of the side file, so the new content cannot be prepared. The history
// itself is untouched until that step succeeds, hence "A" survives.
TEST_F(FileFIFOTest, FailedWriteKeepsEarlierLines)
{
    platform::MemoryMessageBox boite;
    auto* avant = platform::install_message_box(&boite);
    const std::string nom = Fichier();
    CFileFIFO fifo(nom.c_str(), 3);
    ASSERT_TRUE(fifo.Ajoute("A"));
    Dossier("history.txt.tmp~"); // the side file cannot be made
    EXPECT_FALSE(fifo.Ajoute("B"));
    EXPECT_EQ(Lit(nom), "A\r\n");
    platform::install_message_box(avant);
}

TEST_F(FileFIFOTest, DatedLinesUseGivenDateOrLocalTime)
{
    const std::string nom = Fichier();
    CFileFIFO_Date fifo(nom.c_str(), 5, "%Y-%m-%d %H:%M", " - ", "\n");
    fifo.Affecte_bAjouteDebut(false);
    const CDateHeure date(2025, 3, 14, 15, 9, 26);
    EXPECT_TRUE(fifo.Ajoute("given", &date));
    // A default-built date is invalid; the line is still added, with a fixed text in place of the
    // date.
    const CDateHeure invalide;
    EXPECT_TRUE(fifo.Ajoute("bad", &invalide));
    {
        platform::VirtualClock horloge;
        platform::ScopedClock portee(horloge);
        EXPECT_TRUE(fifo.Ajoute("now"));
    }
    const std::string contenu = Lit(nom);
    EXPECT_THAT(contenu, ::testing::StartsWith("2025-03-14 15:09 - given\nInvalid DateTime - bad\n"));
    // The hour and the minutes stay open and the day may be 01 or 02, because local time depends
    // on the machine's time zone.
    EXPECT_THAT(contenu, ::testing::MatchesRegex(".*\n2026-01-0[12] [0-9][0-9]:[0-9][0-9] - now\n"));
}

} // namespace
