#pragma once

#include "magtrack/MTRRecord.h"
#include "magtrack/MTRTitleDatabase.h"
#include "magtrack_fixtures/TitleDbWriter.h"
#include "magtrack_fixtures/TrackBuilder.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace mtr_test
{

using mtr_fixtures::Coded;
using mtr_fixtures::FieldBlock;
using mtr_fixtures::TitleDbWriter;
using mtr_fixtures::TrackBuilder;
using mtr_fixtures::WithParity;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Field identifier characters, from the field table.
inline constexpr uint8_t kCameraFrame1 = 0x0C;
inline constexpr uint8_t kCameraFrame2 = 0x0B;
inline constexpr uint8_t kCameraFrame3 = 0x0A;
inline constexpr uint8_t kCameraFrame4 = 0x09;
inline constexpr uint8_t kCameraLeader1 = 0x00;
inline constexpr uint8_t kCameraLeader3 = 0x08;
inline constexpr uint8_t kOrderRequest1 = 0x07;
inline constexpr uint8_t kFinisherFrame2 = 0x0B;
inline constexpr uint8_t kFinisherLeader1 = 0x00;
inline constexpr uint8_t kFinisherLeader2 = 0x01;
inline constexpr uint8_t kFinisherLeader5 = 0x01;
inline constexpr uint8_t kFinisherLeader7 = 0x18;

// Language 1: G0 printable ASCII, G1 the same codes shifted by 0x100, titles 5 and 7.
// Language 7: pages that do not exist. Language 13: ASCII only (camera owner texts).
inline TitleDbWriter StandardDatabase()
{
    TitleDbWriter writer;
    writer.AddPage(1, TitleDbWriter::AsciiPage(), u"Latin")
        .AddPage(2, TitleDbWriter::AsciiPage(0x100), u"Shifted")
        .AddLanguage(1, 1, 2, u"English",
                     {{5, u"Happy Birthday", u"Birthday"}, {7, u"Wedding", u"Just Married"}})
        .AddLanguage(7, 99, 98, u"Nowhere", {})
        .AddLanguage(12, 1, 2, u"Default", {{5, u"Holidays", u"Summer"}})
        .AddLanguage(13, 1, 0, u"Owner", {});
    return writer;
}

// Loads the standard database into the library's own instance for the whole test.
class WithTitleDatabase : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const auto file = m_folder.path() / "MTRMLDB.DAT";
        StandardDatabase().Write(file);
        ASSERT_EQ(0, CMTRTitleDatabase::Instance().Load(file.string().c_str()));
    }

    TempFolder m_folder;
};

// Decodes one track into a fresh record.
inline uint32_t DecodeOne(CMTRRecord& record, const TrackBuilder& builder, MTRTrackType type, int format = 42)
{
    return record.DecodeTrack(builder.Build(format), type);
}

} // namespace mtr_test
