/*
 * Renders raw status records through CScannerTq4400Status and compares the resulting text line by
 * line. A record built by StatusRecord goes in as a pointer and a size, the value texts come from
 * FakeTexts, and the lines come back through the output interface or, with Affiche(true), as debug
 * entries of a tracer. Output lines count from the separator at index 0, while Ligne and the trace
 * have no separator, so the same row sits one index lower there.
 */
#include "runtime/ScannerTq4400Status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TracerTestSupport.h"

namespace
{

// Names every value so that the rendered text shows which one was asked.
class FakeTexts : public CScannerTq4400StatusTextes
{
  public:
    std::string GetModeText(int mode) const override { return "mode" + std::to_string(mode); }
    std::string GetLedText(int led) const override { return "led" + std::to_string(led); }
    std::string GetGS_WarningText(int warning) const override { return "warn" + std::to_string(warning); }
    std::string GetGS_ErrorText(int code) const override { return "err" + std::to_string(code); }
    std::string GetGS_ActionText(int action) const override { return "act" + std::to_string(action); }
};

// Copies each line into a string of its own, so the lines outlive the status object that passed
// them.
class StatusLinesOutput : public CScannerTq4400StatusInterface
{
  public:
    void AjouteLigne(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Builds a status record field by field, little-endian.
class StatusRecord
{
  public:
    // 1232 zero bytes: the last field tested is a four-byte word at 1228, which ends at byte 1231.
    StatusRecord() : m_Bytes(1232, 0) {}
    StatusRecord& Byte(std::size_t at, std::uint8_t value)
    {
        // at() throws for an offset past the record, so a wrong offset fails the test instead of
        // writing beyond the vector.
        m_Bytes.at(at) = value;
        return *this;
    }
    StatusRecord& Word(std::size_t at, std::uint32_t value)
    {
        // Lowest byte first: 0xC017 at offset 196 stores 0x17, 0xC0, 0 and 0 in bytes 196 to 199.
        for (int n = 0; n < 4; ++n)
            m_Bytes.at(at + n) = static_cast<std::uint8_t>(value >> (8 * n));
        return *this;
    }
    const std::uint8_t* Data() const { return m_Bytes.data(); }
    std::size_t Size() const { return m_Bytes.size(); }

  private:
    std::vector<std::uint8_t> m_Bytes;
};

// The size is passed apart from the record, so a test can announce fewer bytes than the record
// holds.
std::vector<std::string> Render(const StatusRecord& record, std::size_t size = 1232)
{
    FakeTexts texts;
    StatusLinesOutput output;
    CScannerTq4400Status status(&texts, record.Data(), size);
    status.AffecteInterface(&output);
    status.Affiche(false);
    return output.lines;
}

} // namespace

TEST(ScannerStatusDump, SeparatorThenNinetyTwoLines)
{
    const auto lines = Render(StatusRecord());
    ASSERT_EQ(lines.size(), 93u);
    EXPECT_EQ(lines[0], std::string(36, '-'));
    EXPECT_EQ(lines[1], "         0 = bValid");
    EXPECT_EQ(lines[92], "         0 = sw.Scan.bPrescanEnCours");
}

// One field to set and the whole line expected for it. The line is an index into the output,
// separator included. When word is false, one byte is written, the low byte of value.
struct RowCase
{
    const char* name;
    std::size_t line;
    std::size_t offset;
    std::uint32_t value;
    bool word;
    const char* expected;
};

class ScannerStatusRow : public testing::TestWithParam<RowCase>
{
};

TEST_P(ScannerStatusRow, RendersTheField)
{
    StatusRecord record;
    if (GetParam().word)
        record.Word(GetParam().offset, GetParam().value);
    else
        record.Byte(GetParam().offset, static_cast<std::uint8_t>(GetParam().value));
    EXPECT_EQ(Render(record).at(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ScannerStatusRow,
    testing::Values(
        RowCase{"ByteIsUnsigned", 5, 4, 255, false, "       255 = FL.NiveauLampe"},
        RowCase{"FcStatusAgainInHex", 16, 18, 171, false, "       171 = FC.Status (0xab)"},
        RowCase{"WordAllBitsIsMinusOne", 28, 32, 0xFFFFFFFFu, true, "        -1 = FC.dwType"},
        RowCase{"LongRowAllBitsIsMinusOne", 42, 92, 0xFFFFFFFFu, true,
                "        -1 = sw.Leds.Led[ID_LED_LEFT].iPeriod1"},
        RowCase{"LongByteRow", 46, 108, 200, false, "       200 = sw.Leds.Led[ID_LED_LEFT].bChange"},
        RowCase{"LeftColourText", 40, 88, 2, false, "         2 = sw.Leds.Led[ID_LED_LEFT].bColor1 ( led2 )"},
        RowCase{"RightColourText", 48, 113, 9, false,
                "         9 = sw.Leds.Led[ID_LED_RIGHT].bColor2 ( led9 )"},
        RowCase{"LampFirstWordTwice", 54, 136, 123456, true, "    123456 = sw.Lamp"},
        RowCase{"LampTimeStamp", 55, 136, 123456, true, "    123456 = sw.Lamp.dwMsTimeStamp"},
        RowCase{"SteadyTime", 61, 148, 3000, true, "      3000 = sw.Lamp.Config.dwMsTimeForSteady"},
        RowCase{"RejectsInHex", 67, 188, 31, true, "0x000000001F = sw.Lamp.dwNbrRejets"},
        RowCase{"DebugErrorInHex", 68, 184, 0xDEADBEEFu, true, "0x00DEADBEEF = sw.Lamp.dwDebugError"},
        RowCase{"ModeText", 69, 192, 3, true, "         3 = sw.Scanner.iMode ( mode3 )"},
        RowCase{"WarningText", 71, 212, 1, true, "         1 = sw.Scanner.iGS_Warning (warn1)"},
        RowCase{"ErrorText", 72, 196, 0xC017, true, "     49175 = sw.Scanner.Error.iGS_Error (err49175)"},
        RowCase{"ActionText", 73, 200, 7, true, "         7 = sw.Scanner.Error.iGS_Action (act7)"},
        RowCase{"ScanOrderBinningAfterDataState", 87, 1200, 2, true, "         2 = sw.Scan.iBinning"},
        RowCase{"LastField", 92, 1228, 1, true, "         1 = sw.Scan.bPrescanEnCours"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScannerStatusDump, ShortRecordReadsAsZeros)
{
    StatusRecord record;
    // The 5 is present in memory at 1228 but lies beyond the ten bytes announced below, so its row
    // must show 0.
    record.Byte(0, 1).Word(1228, 5);
    const auto lines = Render(record, 10);
    ASSERT_EQ(lines.size(), 93u);
    EXPECT_EQ(lines[1], "         1 = bValid");
    EXPECT_EQ(lines[92], "         0 = sw.Scan.bPrescanEnCours");
    FakeTexts texts;
    CScannerTq4400Status none(&texts, nullptr, 0);
    EXPECT_EQ(none.Ligne(0), "         0 = bValid");
    // Rows run from 0 to 91, so 92 is the first index past them and gives an empty text.
    EXPECT_EQ(none.Ligne(92), "");
}

TEST(ScannerStatusTrace, TraceOffWritesNothingToTheTrace)
{
    CurrentTestTracer tracer;
    FakeTexts texts;
    StatusRecord record;
    CScannerTq4400Status(&texts, record.Data(), record.Size()).Affiche(false);
    EXPECT_TRUE(tracer.LinesAfterReport().empty());
}

TEST(ScannerStatusTrace, TraceOnWritesNinetyTwoDebugEntriesWithoutAnOutput)
{
    CurrentTestTracer tracer;
    FakeTexts texts;
    StatusRecord record;
    record.Word(192, 3);
    CScannerTq4400Status(&texts, record.Data(), record.Size()).Affiche(true);
    const auto lines = tracer.LinesAfterReport();
    ASSERT_EQ(lines.size(), 92u);
    for (const auto& line : lines)
    {
        EXPECT_NE(line.find("ScannerTq4400Status.cpp("), std::string::npos) << line;
        EXPECT_NE(line.find("-Dbg ScanTq4400 "), std::string::npos) << line;
    }
    EXPECT_NE(lines[68].find("-Dbg ScanTq4400          3 = sw.Scanner.iMode ( mode3 )"), std::string::npos)
        << lines[68];
}
