/*
 * Tests the title database from file to text: finding and loading the file, looking up titles by
 * language and code, and converting between track codes and UTF-16. The fixture writes small
 * databases into a temporary folder, either through TitleDbWriter or as raw bytes when the file
 * itself must be damaged. Two kinds of damage are told apart: a failed check of the whole file
 * leaves nothing loaded, while a bad record keeps what was read before it. The text tests start
 * from the standard database and share one output buffer and end flag.
 */
#include "MagtrackTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <ostream>

using namespace mtr_test;

namespace
{

class TitleDatabaseTest : public ::testing::Test
{
  protected:
    // Returns the full path to hand to Load. The default name is the one Load looks for when it is
    // given only a folder.
    std::string WriteFile(const TitleDbWriter& writer, const char* name = "MTRMLDB.DAT")
    {
        const auto file = m_folder.path() / name;
        writer.Write(file);
        return file.string();
    }

    // Writes the bytes as they are, for files the writer would not produce.
    std::string WriteBytes(const std::vector<uint8_t>& bytes, const char* name = "MTRMLDB.DAT")
    {
        const auto file = m_folder.path() / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

    TempFolder m_folder;
    CMTRTitleDatabase m_db;
};

TEST_F(TitleDatabaseTest, LoadsPagesLanguagesAndTitles)
{
    ASSERT_EQ(0, m_db.Load(WriteFile(StandardDatabase()).c_str()));
    EXPECT_EQ(2u, m_db.PageCount());
    EXPECT_EQ(4u, m_db.LanguageCount());
    std::u16string first;
    std::u16string second;
    // The arguments are language and title code; both texts of the title come back together.
    ASSERT_EQ(0, m_db.LookupTitle(1, 7, first, second));
    EXPECT_EQ(u"Wedding", first);
    EXPECT_EQ(u"Just Married", second);
}

TEST_F(TitleDatabaseTest, LooksUpTitlesPerLanguage)
{
    ASSERT_EQ(0, m_db.Load(WriteFile(StandardDatabase()).c_str()));
    std::u16string first;
    std::u16string second;
    ASSERT_EQ(0, m_db.LookupTitle(12, 5, first, second));
    EXPECT_EQ(u"Holidays", first);
    ASSERT_EQ(0, m_db.LookupTitle(1, 5, first, second));
    EXPECT_EQ(u"Happy Birthday", first);
    // Two different failures: language 1 exists but has no title 6, while language 3 does not
    // exist at all.
    EXPECT_EQ(MLER_TITLE_NOT_FOUND, m_db.LookupTitle(1, 6, first, second));
    EXPECT_EQ(MLER_LANGUAGE_NOT_FOUND, m_db.LookupTitle(3, 5, first, second));
}

TEST_F(TitleDatabaseTest, WrongSizeIsCorrupt)
{
    auto bytes = StandardDatabase().Bytes();
    // Flips one bit near the end of the file. Nothing may be kept from such a file, so even a
    // title of the standard database is not found afterwards.
    bytes[bytes.size() - 4] ^= 0x02;
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteBytes(bytes).c_str()));
    EXPECT_EQ(0u, m_db.LanguageCount());
    std::u16string first;
    std::u16string second;
    EXPECT_EQ(MLER_LANGUAGE_NOT_FOUND, m_db.LookupTitle(1, 5, first, second));
}

TEST_F(TitleDatabaseTest, ChangedWordIsCorrupt)
{
    auto bytes = StandardDatabase().Bytes();
    // One changed bit inside the records is enough to reject the file as a whole, and the code
    // stays available through GetLastError.
    bytes[200] ^= 0x10;
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteBytes(bytes).c_str()));
    EXPECT_EQ(0u, m_db.PageCount());
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.GetLastError());
}

TEST_F(TitleDatabaseTest, TooShortFileIsCorrupt)
{
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteBytes({0x01, 0x00}).c_str()));
}

TEST_F(TitleDatabaseTest, BadTagKeepsRecordsReadBeforeIt)
{
    TitleDbWriter writer;
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddLanguage(1, 1, 0, u"English", {{5, u"Birthday", u""}})
        .AddWords({0x1234, 0, 0})
        .AddLanguage(2, 1, 0, u"Never read", {});
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteFile(writer).c_str()));
    std::u16string first;
    std::u16string second;
    EXPECT_EQ(0, m_db.LookupTitle(1, 5, first, second));
    EXPECT_EQ(MLER_LANGUAGE_NOT_FOUND, m_db.LookupTitle(2, 5, first, second));
}

TEST_F(TitleDatabaseTest, RecordRunningPastTheWordsIsCorrupt)
{
    TitleDbWriter writer;
    // Starts language 3, but its name "No" has no closing zero before the words run out. The
    // language is dropped and the finished page before it stays.
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin").AddWords({0xFFF5, 3, 1, 0, 0, 0, 'N', 'o'});
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteFile(writer).c_str()));
    EXPECT_EQ(1u, m_db.PageCount());
    EXPECT_EQ(0u, m_db.LanguageCount());
}

TEST_F(TitleDatabaseTest, DamageAmongTitlesKeepsTheLanguageAndItsEarlierTitles)
{
    TitleDbWriter writer;
    // Title 6 of language 4 has no second text and no end of titles before the size.
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddWords({0xFFF5, 4, 1, 0, 0, 0, 'D', 'e', 0, 5, 'H', 'i', 0, 0, 6, 'N', 'o', 0, 'x'});
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteFile(writer).c_str()));
    EXPECT_EQ(1u, m_db.LanguageCount());
    std::u16string first;
    std::u16string second;
    // Title 5 was complete before the damage and is kept, unlike title 6.
    ASSERT_EQ(0, m_db.LookupTitle(4, 5, first, second));
    EXPECT_EQ(u"Hi", first);
    EXPECT_EQ(MLER_TITLE_NOT_FOUND, m_db.LookupTitle(4, 6, first, second));
    std::u16string text;
    bool end = false;
    const uint8_t bytes[] = {'A'};
    // The language also keeps its link to the page, so text can still be decoded with it.
    EXPECT_EQ(0, m_db.Decode(4, bytes, 1, text, end));
    EXPECT_EQ(u"A", text);
}

TEST_F(TitleDatabaseTest, MissingEndOfTitlesKeepsTheLanguage)
{
    TitleDbWriter writer;
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddWords({0xFFF5, 4, 1, 0, 0, 0, 'D', 'e', 0, 5, 'H', 'i', 0, 0});
    EXPECT_EQ(MLER_FILE_CORRUPTED, m_db.Load(WriteFile(writer).c_str()));
    std::u16string first;
    std::u16string second;
    EXPECT_EQ(0, m_db.LookupTitle(4, 5, first, second));
}

// The first entry wins at each level, page, language and title, and Load still returns 0.
TEST_F(TitleDatabaseTest, DuplicatesAreSkippedNotCorrupt)
{
    TitleDbWriter writer;
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddPage(1, TitleDbWriter::AsciiPage(0x100), u"Again")
        .AddLanguage(1, 1, 0, u"English", {{5, u"First", u""}, {5, u"Second", u""}})
        .AddLanguage(1, 1, 0, u"Again", {{6, u"Other", u""}});
    ASSERT_EQ(0, m_db.Load(WriteFile(writer).c_str()));
    std::u16string first;
    std::u16string second;
    ASSERT_EQ(0, m_db.LookupTitle(1, 5, first, second));
    EXPECT_EQ(u"First", first);
    // Title 6 is only in the second language 1, which is skipped as a whole and not merged into
    // the first.
    EXPECT_EQ(MLER_TITLE_NOT_FOUND, m_db.LookupTitle(1, 6, first, second));
    std::u16string text;
    bool end = false;
    const uint8_t bytes[] = {65};
    ASSERT_EQ(0, m_db.Decode(1, bytes, 1, text, end));
    // The second page 1 would turn code 65 into U+0141, so "A" shows that the first page is in
    // use.
    EXPECT_EQ(u"A", text);
}

TEST_F(TitleDatabaseTest, LongTitlesAreCutAt256Characters)
{
    TitleDbWriter writer;
    // 300 characters are stored and 256 kept. The other 44 must still be read past, or the second
    // text would not come out as "short".
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddLanguage(1, 1, 0, u"English", {{5, std::u16string(300, u'x'), u"short"}});
    ASSERT_EQ(0, m_db.Load(WriteFile(writer).c_str()));
    std::u16string first;
    std::u16string second;
    ASSERT_EQ(0, m_db.LookupTitle(1, 5, first, second));
    EXPECT_EQ(256u, first.size());
    EXPECT_EQ(u"short", second);
}

TEST_F(TitleDatabaseTest, MissingFileGivesOpenError)
{
    EXPECT_EQ(MLER_FILE_OPEN_ERROR, m_db.Load((m_folder.path() / "none.dat").string().c_str()));
}

TEST_F(TitleDatabaseTest, NameIsMatchedWithoutRegardToCase)
{
    // The name on disk differs in case from the one asked for. It is found both by full path and
    // by folder alone.
    WriteFile(StandardDatabase(), "Mtrmldb.dat");
    EXPECT_EQ(0, m_db.Load((m_folder.path() / "MTRMLDB.DAT").string().c_str()));
    EXPECT_EQ(0, m_db.Load(m_folder.path().string().c_str()));
}

TEST_F(TitleDatabaseTest, NoPathUsesMLDBPath)
{
    WriteFile(StandardDatabase());
    // Without a path, the folder is taken from this environment variable.
    ScopedEnv databasePath("MLDBPath", m_folder.path().string());
    EXPECT_EQ(0, m_db.Load(nullptr));
    EXPECT_EQ(4u, m_db.LanguageCount());
}

struct PathCase
{
    const char* name;
    std::string given;
    std::string expected;
};

void PrintTo(const PathCase& c, std::ostream* out)
{
    *out << c.name;
}

class TitleDatabasePathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(TitleDatabasePathTest, ResolvesByThePathRules)
{
    EXPECT_EQ(GetParam().expected, CMTRTitleDatabase::ResolvePath(GetParam().given));
}

// A name with a dot is taken as a file and any other path as a folder, to which the standard name
// is added. Backslashes become slashes, and a bare word gives the standard name alone. The last
// path has 1 + 1030 + 4 = 1035 characters, which is too long and gives an empty result.
INSTANTIATE_TEST_SUITE_P(Paths, TitleDatabasePathTest,
                         ::testing::Values(PathCase{"FileWithDot", "/data/titles.dat", "/data/titles.dat"},
                                           PathCase{"Folder", "/data/aps", "/data/aps/MTRMLDB.DAT"},
                                           PathCase{"FolderWithSeparator", "/data/aps/",
                                                    "/data/aps/MTRMLDB.DAT"},
                                           PathCase{"WindowsFolder", "C:\\aps", "C:/aps/MTRMLDB.DAT"},
                                           PathCase{"BareWord", "titles", "MTRMLDB.DAT"},
                                           PathCase{"TooLong", "/" + std::string(1030, 'a') + ".dat", ""}),
                         [](const ::testing::TestParamInfo<PathCase>& info)
                         { return std::string(info.param.name); });

class TitleTextTest : public TitleDatabaseTest
{
  protected:
    // Replaces the empty set-up of the base, so each text test starts with a loaded database; a
    // test may load another one over it.
    void SetUp() override { ASSERT_EQ(0, m_db.Load(WriteFile(StandardDatabase()).c_str())); }

    int Decode(uint32_t language, std::vector<uint8_t> bytes)
    {
        return m_db.Decode(language, bytes.data(), bytes.size(), m_text, m_end);
    }

    std::u16string m_text;
    bool m_end = false;
};

TEST_F(TitleTextTest, ShiftCodesSwitchPages)
{
    // Code 14 switches to the second page and 15 back to the first, so the same 65 gives U+0141
    // and then "A".
    ASSERT_EQ(0, Decode(1, {14, 65, 15, 65}));
    ASSERT_EQ(2u, m_text.size());
    EXPECT_EQ(u'A' + 0x100, m_text[0]);
    EXPECT_EQ(u'A', m_text[1]);
    EXPECT_NE(m_text[0], m_text[1]);
}

TEST_F(TitleTextTest, EndCodeSetsTheFlag)
{
    // Codes may carry their parity bit, as here, or come without it, as in the other tests. 127
    // ends the text, sets the flag and adds no character.
    ASSERT_EQ(0, Decode(1, {WithParity(72), WithParity(105), 127}));
    EXPECT_EQ(u"Hi", m_text);
    EXPECT_TRUE(m_end);
}

TEST_F(TitleTextTest, DecodeErrors)
{
    EXPECT_EQ(MLER_INVALID_CODE, Decode(1, {65, 3, 66}));
    // Language 7 is known but its page is not, whereas language 4 is missing altogether.
    EXPECT_EQ(MLER_CHARSET_NOT_FOUND, Decode(7, {65}));
    EXPECT_EQ(MLER_LANGUAGE_NOT_FOUND, Decode(4, {65}));
    EXPECT_EQ(MLER_INVALID_PARAMETER, m_db.Decode(1, nullptr, 3, m_text, m_end));
}

TEST_F(TitleTextTest, UndefinedCodeGivesPlaceholder)
{
    TitleDbWriter writer;
    auto page = TitleDbWriter::AsciiPage();
    // A page starts at code 32, so entry 1 belongs to code 33; zero marks it as undefined.
    page[1] = 0;
    writer.AddPage(1, page, u"Holes").AddLanguage(1, 1, 0, u"English", {});
    ASSERT_EQ(0, m_db.Load(WriteFile(writer).c_str()));
    EXPECT_EQ(MLER_UNDEFINED_CODE, Decode(1, {65, 33, 66}));
    // The undefined code leaves U+001F in its place and decoding goes on to the "B". The literal
    // is split because B is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(u"A\x001F"
              u"B",
              m_text);
}

TEST_F(TitleTextTest, EncodeSwitchesPagesAndEnds)
{
    std::vector<uint8_t> bytes;
    const std::u16string text = {u'A', static_cast<char16_t>(u'B' + 0x100), u'C'};
    ASSERT_EQ(0, m_db.Encode(1, text.data(), text.size(), true, bytes));
    // A page change costs one code: 14 before the letter from the second page, 15 before the
    // return to the first. The closing 127 is there because the fourth argument is true.
    EXPECT_EQ((std::vector<uint8_t>{65, 14, 66, 15, 67, 127}), bytes);
}

TEST_F(TitleTextTest, EncodeErrors)
{
    std::vector<uint8_t> bytes;
    const std::u16string text = u"A\u4E00";
    EXPECT_EQ(MLER_UNDEFINED_CODE, m_db.Encode(1, text.data(), text.size(), false, bytes));
    // A character found on no page is replaced by a space, 32, and the error is still returned, so
    // the output is usable in spite of the code. No 127 follows, since no end was asked for.
    EXPECT_EQ((std::vector<uint8_t>{65, 32}), bytes);
    EXPECT_EQ(MLER_CHARSET_NOT_FOUND, m_db.Encode(7, text.data(), 1, false, bytes));
    EXPECT_EQ(MLER_LANGUAGE_NOT_FOUND, m_db.Encode(40, text.data(), 1, false, bytes));
}

} // namespace
