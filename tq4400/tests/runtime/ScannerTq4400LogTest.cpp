/*
 * Checks the decoding of a firmware log: a ring of 1000 fixed-size entries that becomes display
 * lines for a sink and, on request, trace lines. A builder writes raw blocks at byte offsets; the
 * tests then read single entries directly or run Decode over the whole ring. Parameterized tables
 * cover ring order, placeholders, type tags, module names and category filters. Trace tests
 * install their own tracer before decoding and read its file afterwards, where an opening and a
 * closing banner surround the entries.
 */
#include "runtime/ScannerTq4400Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "TracerTestSupport.h"
#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/ScopedEnv.h"

namespace
{

// Builds a firmware log block field by field, little-endian.
class LogBlock
{
  public:
    // All bytes start at zero. Type 0 marks an empty slot, so only slots written through Entry are
    // decoded.
    LogBlock() : m_Bytes(scanner_log::TAILLE_BLOC, 0) {}

    LogBlock& RingIndex(std::uint32_t index)
    {
        Put32(0, index);
        return *this;
    }

    // Writes one entry: 24 bytes of fixed fields, then the message. The slot is not checked, so it
    // must lie between 0 and 999. Calls can be chained, and the defaults give an info-style entry
    // with no category, which passes any filter.
    LogBlock& Entry(int slot, int type, const char* text, int module = 6, int line = 100,
                    std::uint32_t categories = 0, std::uint32_t value1 = 0, std::uint32_t value2 = 0,
                    std::uint32_t timeMs = 0, int fine = 0)
    {
        const std::size_t at =
            scanner_log::DEBUT_ENTREES + scanner_log::TAILLE_ENTREE * static_cast<std::size_t>(slot);
        Put32(at + 0, timeMs);
        Put16(at + 4, fine);
        Put16(at + 6, type);
        Put16(at + 8, module);
        Put16(at + 10, line);
        Put32(at + 12, categories);
        Put32(at + 16, value1);
        Put32(at + 20, value2);
        // Clearing the field first pads a short text with zeros and removes what an earlier call
        // left in the slot. A text as long as the field gets no terminator, and a longer one is
        // cut.
        std::memset(&m_Bytes[at + 24], 0, scanner_log::TAILLE_MESSAGE);
        std::memcpy(&m_Bytes[at + 24], text, std::min(std::strlen(text), scanner_log::TAILLE_MESSAGE));
        return *this;
    }

    const std::uint8_t* Data() const { return m_Bytes.data(); }
    std::size_t Size() const { return m_Bytes.size(); }

  private:
    void Put16(std::size_t at, int value)
    {
        m_Bytes[at] = static_cast<std::uint8_t>(value);
        m_Bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void Put32(std::size_t at, std::uint32_t value)
    {
        for (int n = 0; n < 4; ++n)
            m_Bytes[at + n] = static_cast<std::uint8_t>(value >> (8 * n));
    }

    std::vector<std::uint8_t> m_Bytes;
};

class LogLinesOutput : public CScannerTq4400LogInterface
{
  public:
    void AjouteLigne(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Minutes and seconds of the scanner clock are shown in local time: pin the zone.
class UtcZone
{
  public:
    UtcZone() { ::tzset(); }
    ~UtcZone()
    {
        // The variable has to be put back before tzset reads it again. Left to the member's own
        // destruction, that would happen after this body, and the C library would keep UTC.
        m_Zone.reset();
        ::tzset();
    }

  private:
    // Members are built before the constructor body, so TZ is already set when tzset runs there.
    std::optional<testsupport::ScopedEnv> m_Zone{std::in_place, "TZ", "UTC"};
};

// Reads the entry back directly, without Decode, so the result is the rendered message alone, with
// no time, module or tag.
std::string MessageOf(const char* text, std::uint32_t value1 = 0, std::uint32_t value2 = 0)
{
    LogBlock block;
    block.Entry(0, scanner_log::TYPE_INFO, text, 6, 1, 0, value1, value2);
    return CScannerTq4400Log(block.Data(), block.Size()).Entree(0).Message();
}

// The messages of the display lines, in order, without the opening banner.
std::vector<std::string> DisplayedMessages(const LogBlock& block)
{
    LogLinesOutput output;
    CScannerTq4400Log(block.Data(), block.Size(), &output).Decode(false);
    std::vector<std::string> messages;
    // Starts at 1 to skip the opening banner and keeps what follows the last blank, so it only
    // suits messages of a single word such as "s999".
    for (std::size_t n = 1; n < output.lines.size(); ++n)
        messages.push_back(output.lines[n].substr(output.lines[n].rfind(' ') + 1));
    return messages;
}

} // namespace

// A ring index and the messages expected in walking order.
struct RingCase
{
    const char* name;
    std::uint32_t index;
    std::vector<std::string> order;
};

class ScannerLogRing : public testing::TestWithParam<RingCase>
{
};

TEST_P(ScannerLogRing, WalksTheRingFromItsIndex)
{
    LogBlock block;
    block.RingIndex(GetParam().index);
    // Sparse slots around both ends of the ring and around index 5; the empty ones between them
    // must leave no line.
    for (int slot : {0, 1, 4, 5, 6, 998, 999})
        block.Entry(slot, scanner_log::TYPE_INFO, std::string("s").append(std::to_string(slot)).c_str());
    EXPECT_EQ(DisplayedMessages(block), GetParam().order);
}

// Index 5 starts at slot 5 and ends with slot 4. Index 0 starts at slot 999, just as index 999
// does. Indexes past the ring, from 1000 up, start at slot 0 instead of being reduced by a modulo.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ScannerLogRing,
    testing::Values(RingCase{"Zero", 0, {"s999", "s0", "s1", "s4", "s5", "s6", "s998"}},
                    RingCase{"Five", 5, {"s5", "s6", "s998", "s999", "s0", "s1", "s4"}},
                    RingCase{"Last", 999, {"s999", "s0", "s1", "s4", "s5", "s6", "s998"}},
                    RingCase{"PastTheEnd", 1000, {"s0", "s1", "s4", "s5", "s6", "s998", "s999"}},
                    RingCase{"FarPastTheEnd", 0xFFFFFFFFu, {"s0", "s1", "s4", "s5", "s6", "s998", "s999"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerLogDecode, EmptyBlockGivesOnlyTheOpeningLine)
{
    LogLinesOutput output;
    LogBlock block;
    CScannerTq4400Log(block.Data(), block.Size(), &output).Decode(false);
    // The sink gets the opening banner only; the closing one goes to the trace alone.
    EXPECT_EQ(output.lines, std::vector<std::string>{"******** DEBUT DE LOG SCANNER ********"});
}

TEST(ScannerLogDecode, ShortOrMissingBlockReadsAsEmptySlots)
{
    LogBlock block;
    block.RingIndex(1).Entry(1, scanner_log::TYPE_INFO, "first").Entry(2, scanner_log::TYPE_INFO, "second");
    LogLinesOutput shortOutput;
    // The block ends inside the second entry.
    CScannerTq4400Log(block.Data(), scanner_log::DEBUT_ENTREES + 64 * 2 + 10, &shortOutput).Decode(false);
    // Slot 2 keeps its first ten bytes, among them the type at offset 6. It therefore still counts
    // as an entry and gives a line, but its text lies past the end and reads as empty.
    ASSERT_EQ(shortOutput.lines.size(), 3u);
    EXPECT_NE(shortOutput.lines[1].find("first"), std::string::npos);
    EXPECT_EQ(shortOutput.lines[2].find("second"), std::string::npos);

    LogLinesOutput none;
    CScannerTq4400Log(nullptr, 0, &none).Decode(false);
    // A null block of size 0 behaves like an empty ring: the banner and nothing else.
    EXPECT_EQ(none.lines.size(), 1u);
}

TEST(ScannerLogDecode, NoOutputStillDecodes)
{
    LogBlock block;
    block.Entry(3, scanner_log::TYPE_ERREUR, "boom");
    CScannerTq4400Log log(block.Data(), block.Size());
    log.Decode(false);
    SUCCEED();
}

// A raw firmware text, its two values and the text expected once they are filled in.
struct MessageCase
{
    const char* name;
    const char* text;
    std::uint32_t value1;
    std::uint32_t value2;
    const char* expected;
};

class ScannerLogMessage : public testing::TestWithParam<MessageCase>
{
};

TEST_P(ScannerLogMessage, RendersPlaceholders)
{
    EXPECT_EQ(MessageOf(GetParam().text, GetParam().value1, GetParam().value2), GetParam().expected);
}

// The first placeholder takes value1 and the second value2, whatever their kinds; a third has no
// value left and stays as it is. A blank goes in front of each value, so a text that already has
// one shows two. The same 0xFFFFFFFF reads as -1 through # and as 0xFFFFFFFF through @. Each
// percent sign becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Texts, ScannerLogMessage,
                         testing::Values(MessageCase{"DecimalThenHex", "motor#@", 12, 255, "motor 12 0xFF"},
                                         MessageCase{"BlankBeforePlaceholders", "motor #@", 12, 255,
                                                     "motor  12 0xFF"},
                                         MessageCase{"ThirdPlaceholderStays", "a#b#c#", 1, 2, "a 1b 2c#"},
                                         MessageCase{"PercentBecomesUnderscore", "50%%d", 0, 0, "50__d"},
                                         MessageCase{"Character", "key^", 'Q', 0, "key Q"},
                                         MessageCase{"NegativeDecimal", "t=#", 0xFFFFFFFFu, 0, "t= -1"},
                                         MessageCase{"HexIsUnsigned", "@", 0xFFFFFFFFu, 0, " 0xFFFFFFFF"},
                                         MessageCase{"Empty", "", 0, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerLogMessage, FullFortyByteTextWithoutTerminator)
{
    // Forty characters fill the message field completely, so no zero byte inside the entry marks
    // the end of the text.
    const std::string forty(40, 'x');
    EXPECT_EQ(MessageOf(forty.c_str()), forty);
}

TEST(ScannerLogLine, FullLineCarriesTimeLineModuleAndType)
{
    UtcZone utc;
    LogBlock block;
    // 3723456 ms is 1 h 2 min 3 s 456 ms; the hour is dropped, which leaves 02:03,456. The fine
    // part 250 adds the single digit 2. The short form leaves out line, module and type tag.
    block.Entry(7, scanner_log::TYPE_INFO, "lamp#", 6, 1234, 0, 42, 0, 3723456, 250);
    const CScannerTq4400Log log(block.Data(), block.Size());
    EXPECT_EQ(log.Entree(7).TexteComplet(), "007> 02:03,456.2  1234-ccd          -inf lamp 42");
    EXPECT_EQ(log.Entree(7).TexteCourt(), "007> 02:03,456.2 lamp 42");
}

struct TypeCase
{
    const char* name;
    int type;
    const char* tag;
};

class ScannerLogType : public testing::TestWithParam<TypeCase>
{
};

TEST_P(ScannerLogType, ShowsItsTag)
{
    LogBlock block;
    block.Entry(0, GetParam().type, "m", 5, 1);
    const std::string line = CScannerTq4400Log(block.Data(), block.Size()).Entree(0).TexteComplet();
    // Module 5 shows as boot, padded to the column width, so the tag has to follow the padding and
    // the message has to follow the tag at once.
    EXPECT_NE(line.find(std::string("-boot         ") + GetParam().tag + "m"), std::string::npos) << line;
}

// Known types are single bits from 1 to 64. Another value shows as a number of at least three
// digits: 3 gives #003, and 1000 simply widens the tag.
INSTANTIATE_TEST_SUITE_P(Types, ScannerLogType,
                         testing::Values(TypeCase{"Config", 1, "-cfg "}, TypeCase{"Info", 2, "-inf "},
                                         TypeCase{"Debug", 4, "-dbg "}, TypeCase{"Warning", 8, ">WRN "},
                                         TypeCase{"Error", 16, "#ERR "}, TypeCase{"Abort", 32, "#ABT "},
                                         TypeCase{"Marker", 64, "=MRK "}, TypeCase{"Other", 3, "#003 "},
                                         TypeCase{"Large", 1000, "#1000 "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ModuleCase
{
    const char* name;
    int module;
    const char* display;
    const char* path;
};

class ScannerLogModule : public testing::TestWithParam<ModuleCase>
{
};

TEST_P(ScannerLogModule, NamesModuleAndSource)
{
    LogBlock block;
    block.Entry(0, scanner_log::TYPE_INFO, "m", GetParam().module, 1);
    // The log object is a temporary that is gone after this line, so the entry has to stand
    // without it. The block itself lives on to the end of the test.
    const CScannerTq4400LogEntree entry = CScannerTq4400Log(block.Data(), block.Size()).Entree(0);
    EXPECT_NE(entry.TexteComplet().find(std::string("-") + GetParam().display + "-inf "), std::string::npos)
        << entry.TexteComplet();
    EXPECT_EQ(entry.Donne_CheminSource(), GetParam().path);
}

// The display name is padded to 13 characters. Modules 0 and 32 have no name: they show their
// number in hexadecimal, and the same number becomes the source file name. Named modules lie in
// either the Commun or the Scanner folder, and unnamed ones are placed under Scanner.
INSTANTIATE_TEST_SUITE_P(
    Modules, ScannerLogModule,
    testing::Values(
        ModuleCase{"Common", 1, "33x          ", "../../Embedded/Tq4400/projet/Commun/src/33x.c"},
        ModuleCase{"Scanner", 13, "tq4400scsi   ", "../../Embedded/Tq4400/projet/Scanner/src/tq4400scsi.c"},
        ModuleCase{"LongestName", 19, "peripherique ",
                   "../../Embedded/Tq4400/projet/Commun/src/peripherique.c"},
        ModuleCase{"Test", 30, "test         ", "../../Embedded/Tq4400/projet/Scanner/src/test.c"},
        ModuleCase{"Diapo", 31, "diapo        ", "../../Embedded/Tq4400/projet/Commun/src/diapo.c"},
        ModuleCase{"Zero", 0, "module=0x00  ", "../../Embedded/Tq4400/projet/Scanner/src/0x00.c"},
        ModuleCase{"ThirtyTwo", 32, "module=0x20  ", "../../Embedded/Tq4400/projet/Scanner/src/0x20.c"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry's type and categories, the filter in force, and whether the entry should be shown.
struct ShownCase
{
    const char* name;
    int type;
    std::uint32_t categories;
    std::uint32_t filter;
    bool shown;
};

class ScannerLogShown : public testing::TestWithParam<ShownCase>
{
};

TEST_P(ScannerLogShown, FollowsTypeAndCategory)
{
    LogBlock block;
    block.Entry(0, GetParam().type, "m", 1, 1, GetParam().categories);
    EXPECT_EQ(CScannerTq4400Log(block.Data(), block.Size()).Entree(0).EstAffichable(GetParam().filter),
              GetParam().shown);
}

// Type 0 is never shown. Configuration, warning, error and abort entries pass even when they share
// no bit with the filter. Info and marker entries need a shared bit, except that an entry without
// categories passes even a filter of 0.
INSTANTIATE_TEST_SUITE_P(
    Filters, ScannerLogShown,
    testing::Values(ShownCase{"EmptyNever", 0, 0, scanner_log::CAT_TOUTES, false},
                    ShownCase{"ConfigAlways", 1, scanner_log::CAT_LAMP, scanner_log::CAT_SPI, true},
                    ShownCase{"WarningAlways", 8, scanner_log::CAT_LAMP, 0, true},
                    ShownCase{"ErrorAlways", 16, scanner_log::CAT_LAMP, 0, true},
                    ShownCase{"AbortAlways", 32, scanner_log::CAT_LAMP, 0, true},
                    ShownCase{"InfoAnyCategory", 2, 0, 0, true},
                    ShownCase{"InfoSharedBit", 2, scanner_log::CAT_LAMP | scanner_log::CAT_CCD,
                              scanner_log::CAT_CCD, true},
                    ShownCase{"InfoNoSharedBit", 2, scanner_log::CAT_LAMP, scanner_log::CAT_CCD, false},
                    ShownCase{"MarkerNoSharedBit", 64, scanner_log::CAT_FLSH, scanner_log::CAT_ERR, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerLogTrace, EntriesGoToTheTraceAtTheirLevelWithFirmwareSource)
{
    UtcZone utc;
    CurrentTestTracer tracer;
    LogBlock block;
    // Starting at index 10 puts the three entries first in the walk, in the order written here.
    block.RingIndex(10)
        .Entry(10, scanner_log::TYPE_DEBUG, "dbg#", 17, 321, 0, 5)
        .Entry(11, scanner_log::TYPE_MARQUE, "mark", 1, 7)
        .Entry(12, 3, "odd", 40, 8);
    CScannerTq4400Log(block.Data(), block.Size()).Decode(true);
    const auto lines = tracer.LinesAfterReport();
    // The trace names the firmware's file and line instead of the decoder's, with "./" in front of
    // the source path. A marker and the unknown type 3 both come out as warnings. Module 40 has no
    // name, so its file is 0x28.c.
    const std::vector<std::string> expected = {
        "./../../Embedded/Tq4400/projet/Scanner/src/moteurdc.c(321): -Dbg ScanLog    010> 00:00,000.0 dbg 5",
        "./../../Embedded/Tq4400/projet/Commun/src/33x.c(7): #WRN ScanLog    011> 00:00,000.0 mark",
        "./../../Embedded/Tq4400/projet/Scanner/src/0x28.c(8): #WRN ScanLog    012> 00:00,000.0 odd",
    };
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("#WRN ScanLog    ******** DEBUT DE LOG SCANNER ********"), std::string::npos);
    // The first and last lines are the banners, checked on their own because they do not carry a
    // firmware source.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), expected);
    EXPECT_NE(lines[4].find("#WRN ScanLog    ******** FIN DE LOG SCANNER ********"), std::string::npos);
}

TEST(ScannerLogTrace, WithoutTraceFlagOnlyTheBannersAreTraced)
{
    CurrentTestTracer tracer;
    LogBlock block;
    block.Entry(0, scanner_log::TYPE_ERREUR, "err");
    // The entry goes to the sink although tracing is off, so the flag governs the trace lines of
    // entries and not their display.
    LogLinesOutput output;
    CScannerTq4400Log(block.Data(), block.Size(), &output).Decode(false);
    const auto lines = tracer.LinesAfterReport();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("DEBUT DE LOG SCANNER"), std::string::npos);
    EXPECT_NE(lines[1].find("FIN DE LOG SCANNER"), std::string::npos);
    ASSERT_EQ(output.lines.size(), 2u);
    EXPECT_EQ(output.lines[1].find("FIN"), std::string::npos);
}

TEST(ScannerLogTrace, FirmwareErrorWritesTheHeldContextDespiteShowSettings)
{
    // With both settings at 0, info and debug lines are normally kept out of the file. The error
    // has to bring the held lines with it, ahead of itself and in their own order.
    CurrentTestTracer tracer({{"Show_Debug", "0"}, {"Show_Info", "0"}});
    LogBlock block;
    block.RingIndex(1)
        .Entry(1, scanner_log::TYPE_INFO, "quiet info")
        .Entry(2, scanner_log::TYPE_DEBUG, "quiet debug")
        .Entry(3, scanner_log::TYPE_ERREUR, "loud error");
    CScannerTq4400Log(block.Data(), block.Size()).Decode(true);
    // Reads the file as one text, so that the positions of the three messages can be compared.
    const std::string text = testsupport::read_file(tracer.Get()->Donne_NomFichier());
    const auto info = text.find("quiet info");
    const auto debug = text.find("quiet debug");
    const auto error = text.find("loud error");
    ASSERT_NE(info, std::string::npos);
    ASSERT_NE(debug, std::string::npos);
    ASSERT_NE(error, std::string::npos);
    EXPECT_LT(info, debug);
    EXPECT_LT(debug, error);
}

TEST(ScannerLogTrace, FullRingPausesBetweenEntriesExceptEveryFiveHundredth)
{
    // The pauses run on virtual time, so they cost no real waiting and can be measured to the
    // millisecond.
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    CurrentTestTracer tracer;
    LogBlock block;
    for (int slot = 0; slot < 1000; ++slot)
        block.Entry(slot, scanner_log::TYPE_INFO, std::string("e").append(std::to_string(slot)).c_str());
    LogLinesOutput output;
    const std::uint64_t start = clock.nowMs();
    CScannerTq4400Log(block.Data(), block.Size(), &output).Decode(true);
    // One pause of 1 ms per entry, except after two of the thousand: 1000 - 2 = 998.
    EXPECT_EQ(clock.nowMs() - start, 998u);
    EXPECT_EQ(output.lines.size(), 1001u);
    const auto lines = tracer.LinesAfterReport();
    // The thousand entries and both banners; the sink above lacks the closing one and has 1001.
    // The ring index is 0, so the walk runs from slot 999 round to slot 998.
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_NE(lines[1].find("999> "), std::string::npos);
    EXPECT_NE(lines[1000].find("998> "), std::string::npos);
}

// A firmware type and the level tag its trace line should carry.
struct LevelCase
{
    const char* name;
    int type;
    const char* tag;
};

class ScannerLogLevel : public testing::TestWithParam<LevelCase>
{
};

TEST_P(ScannerLogLevel, TracesEachTypeAtItsLevel)
{
    CurrentTestTracer tracer;
    LogBlock block;
    block.RingIndex(3).Entry(3, GetParam().type, "typed", 5, 9);
    CScannerTq4400Log(block.Data(), block.Size()).Decode(true);
    const auto lines = tracer.LinesAfterReport();
    ASSERT_EQ(lines.size(), 3u);
    const std::string head = std::string("./../../Embedded/Tq4400/projet/Commun/src/boot.c(9): ") +
                             GetParam().tag + "ScanLog    003> ";
    // rfind limited to position 0 matches only at the very start of the line, so nothing may come
    // before the firmware path.
    EXPECT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
    // The last six characters are the blank and the five letters of the message, so nothing may
    // follow the text.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), " typed");
}

// Trace levels are fewer than display tags: a marker and an unknown type, shown as =MRK and #003
// in the display, are both traced as #WRN.
INSTANTIATE_TEST_SUITE_P(Types, ScannerLogLevel,
                         testing::Values(LevelCase{"Config", 1, "-Cfg "}, LevelCase{"Info", 2, "-Inf "},
                                         LevelCase{"Debug", 4, "-Dbg "}, LevelCase{"Warning", 8, "#WRN "},
                                         LevelCase{"Error", 16, "#ERR "}, LevelCase{"Abort", 32, "#ABT "},
                                         LevelCase{"Marker", 64, "#WRN "}, LevelCase{"Other", 3, "#WRN "}),
                         [](const auto& info) { return std::string(info.param.name); });
