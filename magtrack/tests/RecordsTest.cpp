/*
 * Checks how decoded input reaches the raw and processed output objects, and that those objects
 * own their texts and bytes. Input goes into a CMTRRecord through DecodeTrack and
 * AddOpticalFrameData, Combine then settles the values, and Fill writes them to an output object,
 * so the tests keep to that order. A fixture supplies one filled record for the tests that compare
 * combined, raw and copied values. The remaining tests work on empty records or directly on output
 * objects, checking start values, setters, member assignment and the sizes of the value maps.
 */
#include "MagtrackTestSupport.h"

#include "magtrack/MTRFrameError.h"
#include "magtrack/MTRLeaderError.h"
#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_ProcessedLeader.h"
#include "magtrack/MTR_RawFrame.h"
#include "magtrack/MTR_RawLeader.h"

#include "platform/task_allocator.h"

#include <memory>

using namespace mtr_test;

namespace
{

// Releases an output object the way any holder does: destructor, then the class release.
struct Release
{
    template <class T> void operator()(T* object) const { delete object; }
};

// Deletes the object on each way out of a test, including the early return of a failed ASSERT.
template <class T> using Owned = std::unique_ptr<T, Release>;

TEST(RecordsTest, RawFrameFromNothingHoldsTheNotReadValues)
{
    CMTRRecord record;
    // No track or optical data was added, so Fill can only deliver the start values. The last
    // argument is false where a raw object is filled and true where a processed one is.
    record.Combine(1, CMTRRecord::PRIORITY_CAMERA, false);
    Owned<CMTR_RawFrame> frame(new CMTR_RawFrame);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(ER_SUCCESS, record.Fill(*frame));
    EXPECT_EQ(65535u, frame->m_OpticalFrameNumber);
    EXPECT_EQ(4u, frame->m_OpticalPAR);
    EXPECT_EQ(1u, frame->m_ReorderFramePaperSize1);
    EXPECT_EQ(16u, frame->m_ReorderFramePaperSurface1);
    EXPECT_EQ(2u, frame->m_ForcePrintFlag1);
    EXPECT_EQ(0, frame->m_NumberOfPrintsThisFrame1.valid);
    EXPECT_EQ(0, frame->m_UserInputFrameTitle.present);
    EXPECT_EQ(nullptr, frame->m_UserInputFrameTitle.text);
}

TEST(RecordsTest, LeaderDefaultsHaveTheSlotSize)
{
    CMTRRecord record;
    record.Combine(0, CMTRRecord::PRIORITY_CAMERA, true);
    Owned<CMTR_ProcessedLeader> leader(new CMTR_ProcessedLeader);
    EXPECT_EQ(ER_SUCCESS, record.Fill(*leader));
    // Unread numbers have the highest value their slot can hold: 0xFFFFFFFF in 32 bits, 65535 in
    // 16 and 255 in 8. The SSU is the exception and starts at 0.
    EXPECT_EQ(0xFFFFFFFFu, leader->m_OpticalLotNumber);
    EXPECT_EQ(255, leader->m_OpticalFilmProductClass);
    EXPECT_EQ(255, leader->m_OpticalFilmSpecifier);
    EXPECT_EQ(0xFFFFFFFFu, leader->m_OpticalFID);
    EXPECT_EQ(65535, leader->m_OpticalNumberOfExposures);
    EXPECT_EQ(0, leader->m_OpticalSSU);
}

// Holds one record with two camera tracks and optical data, not yet combined: each test calls
// Combine itself, because the last argument depends on the object it fills.
class FilledRecordTest : public WithTitleDatabase
{
  protected:
    void SetUp() override
    {
        WithTitleDatabase::SetUp();
        FieldBlock camera(kCameraFrame1, 0x08 | 0x20);
        // The 3 under mask 0x60 is the print aspect ratio, the single 2 the number of prints, and
        // the closing 1 and 5 are language and title code, which give "Happy Birthday".
        camera.Numbers({98, 20, 15, 40, 30})
            .Bits({{0x60, 3}, {0x10, 1}, {0x0C, 3}, {0x03, 1}})
            .Number(2)
            .Numbers({1, 5});
        m_record.DecodeTrack(TrackBuilder().Add(camera).Build(), MTR_TRACK_C1);
        // Language 1 followed by the codes 72 and 105, which decode to the free title "Hi".
        m_record.DecodeTrack(
            TrackBuilder().Add(FieldBlock(kCameraFrame4, 0x02).Number(1).Chars({72, 105})).Build(),
            MTR_TRACK_C2);
        OpticalFrameDataIn optical;
        optical.frameNumber = 9;
        // Differs from the camera's 3 on purpose, so a test can tell which source a member was
        // filled from.
        optical.par = 2;
        m_record.AddOpticalFrameData(&optical);
    }

    CMTRRecord m_record;
};

TEST_F(FilledRecordTest, ProcessedFrameTakesTheCombinedValues)
{
    m_record.Combine(9, m_record.PrioritySide(), true);
    Owned<CMTR_ProcessedFrame> frame(new CMTR_ProcessedFrame);
    ASSERT_EQ(ER_SUCCESS, m_record.Fill(*frame));
    // The camera's 3 wins over the optical par, which was given as 2.
    EXPECT_EQ(3u, frame->m_CombinedPrintAspectRatio);
    EXPECT_EQ(1u, frame->m_CombinedCHOL);
    EXPECT_EQ(1u, frame->m_CombinedDateFormat);
    EXPECT_EQ(2u, frame->m_CombinedTimeFormat);
    EXPECT_EQ(98, frame->m_CameraExposureDateAndTime.year);
    EXPECT_EQ(4, frame->m_CameraExposureDateAndTime.month);
    EXPECT_EQ(1, frame->m_CombinedFrameNumber.valid);
    EXPECT_EQ(9u, frame->m_CombinedFrameNumber.value);
    EXPECT_EQ(2u, frame->m_CombinedNumberOfPrints.value);
    EXPECT_EQ(3u, frame->m_FlashFire);
    EXPECT_EQ(8u, frame->m_CombinedIlluminant);
    ASSERT_EQ(1, frame->m_UserInputFrameTitle.present);
    EXPECT_EQ(std::u16string(u"Hi"), std::u16string(frame->m_UserInputFrameTitle.text));
    ASSERT_EQ(1, frame->m_UserSelectFrameTitle.present);
    EXPECT_EQ(5u, frame->m_UserSelectFrameTitle.titleCode);
    // The track carried only code 5; the text comes from the title database.
    EXPECT_EQ(std::u16string(u"Happy Birthday"), std::u16string(frame->m_UserSelectFrameTitle.firstText));
}

TEST_F(FilledRecordTest, RawFrameKeepsTheOpticalAndCameraValuesApart)
{
    m_record.Combine(9, m_record.PrioritySide(), false);
    Owned<CMTR_RawFrame> frame(new CMTR_RawFrame);
    ASSERT_EQ(ER_SUCCESS, m_record.Fill(*frame));
    EXPECT_EQ(9u, frame->m_OpticalFrameNumber);
    // The optical par of 2 is handed out as 1 here, while the camera's 3 stays in its own member
    // below.
    EXPECT_EQ(1u, frame->m_OpticalPAR);
    EXPECT_EQ(3u, frame->m_PrintAspectRatio);
    EXPECT_EQ(2u, frame->m_PrintQuantity.value);
}

TEST_F(FilledRecordTest, CopiesAreIndependent)
{
    m_record.Combine(9, m_record.PrioritySide(), true);
    // A plain pointer, because the source has to be deleted halfway through, before the copy is
    // read.
    auto* source = new CMTR_ProcessedFrame;
    m_record.Fill(*source);
    Owned<CMTR_ProcessedFrame> copy(new CMTR_ProcessedFrame(*source));
    // Different addresses show that the copy has its own buffers; the reads after the delete show
    // that they outlive the source.
    EXPECT_NE(source->m_UserInputFrameTitle.text, copy->m_UserInputFrameTitle.text);
    EXPECT_NE(source->m_UserSelectFrameTitle.secondText, copy->m_UserSelectFrameTitle.secondText);
    delete source;
    EXPECT_EQ(std::u16string(u"Hi"), std::u16string(copy->m_UserInputFrameTitle.text));
    EXPECT_EQ(std::u16string(u"Birthday"), std::u16string(copy->m_UserSelectFrameTitle.secondText));

    // Assigns to an empty object, then to itself. An assignment that released its old text before
    // copying would lose "Hi" in the second step.
    Owned<CMTR_ProcessedFrame> assigned(new CMTR_ProcessedFrame);
    *assigned = *copy;
    *assigned = *assigned;
    EXPECT_EQ(std::u16string(u"Hi"), std::u16string(assigned->m_UserInputFrameTitle.text));
}

TEST(RecordsTest, SettersCopyDeepAndAbsentOnlyClearsTheFlag)
{
    Owned<CMTR_RawLeader> leader(new CMTR_RawLeader);
    char16_t text[] = u"Summer";
    leader->SetUserInputfilmStripTitle(UserInputTitle{1, 12, text});
    // Changing the caller's buffer after the call exposes a setter that kept the pointer: the
    // title would then read "Xummer".
    text[0] = u'X';
    EXPECT_EQ(std::u16string(u"Summer"), std::u16string(leader->m_UserInputFilmstripTitle.text));
    EXPECT_EQ(12, leader->m_UserInputFilmstripTitle.language);

    uint8_t bytes[] = {1, 2, 3};
    leader->SetVendorData(VendorData{1, 3, bytes});
    bytes[0] = 9;
    EXPECT_EQ(1, leader->m_VendorDefinedDataItem.bytes[0]);
    EXPECT_EQ(3, leader->m_VendorDefinedDataItem.length);

    // An absent title may come with a null text, so the setter has to look at the flag before it
    // reads the text.
    leader->SetUserInputfilmStripTitle(UserInputTitle{0, 0, nullptr});
    EXPECT_EQ(0, leader->m_UserInputFilmstripTitle.present);
}

// The record releases what its members hold, so a plain value put in one is copied, never adopted:
// the text below lives on the stack.
TEST(RecordsTest, APlainValueAssignedToAMemberIsCopied)
{
    Owned<CMTR_RawFrame> frame(new CMTR_RawFrame);
    char16_t first[] = u"Wedding";
    frame->m_UserSelectFrameTitle = UserSelectTitle{1, 1, 7, first, nullptr};
    first[0] = u'X';
    // The member must point to its own buffer, since its destructor could not release the stack
    // array. A null second text stays null.
    EXPECT_NE(first, frame->m_UserSelectFrameTitle.firstText);
    EXPECT_EQ(std::u16string(u"Wedding"), std::u16string(frame->m_UserSelectFrameTitle.firstText));
    EXPECT_EQ(nullptr, frame->m_UserSelectFrameTitle.secondText);
    EXPECT_EQ(7u, frame->m_UserSelectFrameTitle.titleCode);
}

TEST(RecordsTest, ErrorRecordsStartClear)
{
    Owned<CMTRFrameError> frame(new CMTRFrameError);
    Owned<CMTRLeaderError> leader(new CMTRLeaderError);
    for (uint8_t flag : frame->m_fields)
        EXPECT_EQ(0, flag);
    for (uint8_t flag : leader->m_fields)
        EXPECT_EQ(0, flag);
}

TEST(RecordsTest, ValueMapsCoverEverySlot)
{
    // ValueMap overwrites the count instead of adding to it: the second call gives 74, not 66 + 74
    // = 140. Adding or removing a slot changes the number expected here.
    size_t count = 0;
    CMTR_ProcessedFrame::ValueMap(count);
    EXPECT_EQ(66u, count);
    CMTR_RawFrame::ValueMap(count);
    EXPECT_EQ(74u, count);
    CMTR_ProcessedLeader::ValueMap(count);
    EXPECT_EQ(36u, count);
    CMTR_RawLeader::ValueMap(count);
    EXPECT_EQ(50u, count);
}

} // namespace
