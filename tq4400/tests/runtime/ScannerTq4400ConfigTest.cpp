/*
 * Checks how a binary configuration record turns into text lines. A record built byte by byte goes
 * through Decode, and the lines are compared with one expected list, either as received by a
 * collecting sink or, when no sink is set, as found in the trace file. The record's values differ
 * from module to module, so a field read at the wrong offset shows up in the text.
 */
#include "runtime/ScannerTq4400Config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TracerTestSupport.h"

namespace
{

class LinesOutput : public CScannerTq4400ConfigInterface
{
  public:
    void AjouteLigne(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// A configuration record written byte by byte at the offsets the firmware uses.
std::vector<std::uint8_t> Record()
{
    // Two leading bytes, eleven versions of four bytes and six controller bytes: 2 + 44 + 6 = 52.
    std::vector<std::uint8_t> bytes(52, 0);
    bytes[0] = 1;
    bytes[1] = 7;
    // Each version: major, minor, release little-endian; the release shows its high byte.
    for (int module = 0; module < 11; ++module)
    {
        std::uint8_t* v = bytes.data() + 2 + 4 * module;
        v[0] = static_cast<std::uint8_t>(10 + module);
        v[1] = static_cast<std::uint8_t>(module);
        // The release is module + 256, since its high byte is 1: module 9 reads 19-9-265.
        v[2] = static_cast<std::uint8_t>(module);
        v[3] = 1;
    }
    // Code 2 shows as ATMEGA8 and 1 as AT4433; 0, 3 and 255 are unknown and show as question
    // marks.
    const std::uint8_t controllers[6] = {2, 1, 0, 3, 255, 2};
    std::copy(std::begin(controllers), std::end(controllers), bytes.begin() + 46);
    return bytes;
}

// Display order is not record order: modules 9 and 10 follow module 0, and module 5 comes after
// module 7.
const std::vector<std::string> EXPECTED = {
    "------------------------------------", "CFG.Updated=1",
    "Config.Versions.Flash   ='10-0-256'",  "Config.Versions.TQ44RAM ='19-9-265'",
    "Config.Versions.Protocol='20-10-266'", "Config.Versions.ACEX    ='11-1-257'",
    "Config.Versions.MAX     ='12-2-258'",  "Config.Versions.Motor   ='13-3-259'",
    "Config.Versions.Filter  ='14-4-260'",  "Config.Versions.FC_135  ='16-6-262'",
    "Config.Versions.FC_APS  ='17-7-263'",  "Config.Versions.FC_120  ='15-5-261'",
    "Config.Versions.FC_DIA  ='18-8-264'",  "Config.IdScsiSwitch     =7",
    "Config.Processor_Motor  =ATMEGA8",     "Config.Processor_Filter =AT4433",
    "Config.Processor_FC_135 =?????",       "Config.Processor_FC_APS =?????",
    "Config.Processor_FC_120 =?????",       "Config.Processor_FC_DIA =ATMEGA8",
};

} // namespace

TEST(ScannerConfigDecode, WritesEveryFieldInDisplayOrder)
{
    const auto record = Record();
    LinesOutput output;
    CScannerTq4400Config config(record.data(), record.size());
    config.Affecte_Interface(&output);
    config.Decode(false);
    EXPECT_EQ(output.lines, EXPECTED);
}

TEST(ScannerConfigDecode, ShortRecordReadsAsZerosPastItsEnd)
{
    const auto record = Record();
    LinesOutput output;
    CScannerTq4400Config config(record.data(), 46);
    config.Affecte_Interface(&output);
    config.Decode(false);
    ASSERT_EQ(output.lines.size(), EXPECTED.size());
    EXPECT_EQ(output.lines[4], EXPECTED[4]);
    EXPECT_EQ(output.lines[14], "Config.Processor_Motor  =?????");
}

TEST(ScannerConfigTrace, WithoutASinkTraceOnWritesTheLinesButNotTheSeparator)
{
    CurrentTestTracer tracer;
    const auto record = Record();
    CScannerTq4400Config(record.data(), record.size()).Decode(true);
    const auto lines = tracer.LinesAfterReport();
    // The separator at index 0 goes only to a sink, so trace line i matches expected line i + 1.
    ASSERT_EQ(lines.size(), EXPECTED.size() - 1);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_NE(lines[i].find("-Dbg ScanTq4400 " + EXPECTED[i + 1]), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("ScannerTq4400Config.cpp("), std::string::npos) << lines[i];
    }
}

TEST(ScannerConfigTrace, WithoutASinkTraceOffWritesNothing)
{
    CurrentTestTracer tracer;
    const auto record = Record();
    CScannerTq4400Config(record.data(), record.size()).Decode(false);
    EXPECT_TRUE(tracer.LinesAfterReport().empty());
}
