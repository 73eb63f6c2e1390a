/*
 * Drives MTRRoll from outside: frames, leader and trailer go in, raw, processed and error objects
 * come out, and the returned error bits are checked at both ends. A result other than ER_SUCCESS
 * does not mean that no object was delivered, so the tests check code and pointer separately. The
 * RollTest fixture owns the roll and wraps the input structures; derived fixtures add film
 * identification cases and a private dump folder. Further tests cover the slot layout, copying of
 * rolls and the message list, which is shared by the whole process.
 */
#include "MagtrackTestSupport.h"

#include "MTRMessageList.h"

#include "magtrack/MTRRoll.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

using namespace mtr_test;

namespace
{

// Receives the object a getter hands out and deletes it at the end of the scope. Give each getter
// call its own, since a second result written over the first would lose it.
template <class T> struct Released
{
    T* object = nullptr;
    ~Released() { delete object; }
};

// A block with fixed exposure values and 2 prints; only the aspect ratio under mask 0x60 varies.
FieldBlock CameraFrame(uint8_t par = 3)
{
    return FieldBlock(kCameraFrame1, 0x08)
        .Numbers({98, 20, 15, 40, 30})
        .Bits({{0x60, par}, {0x10, 0}})
        .Number(2);
}

class RollTest : public WithTitleDatabase
{
  protected:
    // Adds a frame with only track C1 filled. Without optical data a null pointer is passed, which
    // the roll reports. Both structures end with this call, so later getters depend on the roll
    // having taken over what it needs.
    uint32_t AddFrame(uint32_t number, const Track& c1, bool withOptical = true,
                      uint32_t opticalNumber = 0xFFFF)
    {
        Data data;
        data.C1 = c1;
        OpticalFrameDataIn optical;
        optical.frameNumber = opticalNumber;
        Data* pData = &data;
        OpticalFrameDataIn* pOptical = withOptical ? &optical : nullptr;
        return m_roll.AddFrame(number, pData, pOptical);
    }

    // The magnetic part stays empty, so what a test reads back comes from the optical values. Lot
    // number 77 is the same as in AddTrailer, which lets the two agree unless a test changes one.
    uint32_t AddLeader(uint32_t fid, uint8_t ssu, uint8_t chol = 0)
    {
        LeaderDataIn leader;
        OpticalLeaderDataIn optical;
        optical.fid = fid;
        optical.ssu = ssu;
        optical.chol = chol;
        optical.lotNumber = 77;
        LeaderDataIn* pLeader = &leader;
        OpticalLeaderDataIn* pOptical = &optical;
        return m_roll.setLeaderData(pLeader, pOptical);
    }

    uint32_t AddTrailer(uint32_t fid)
    {
        TrailerDataIn trailer;
        trailer.fid = fid;
        trailer.lotNumber = 77;
        TrailerDataIn* pTrailer = &trailer;
        return m_roll.AddTrailerData(pTrailer);
    }

    // Spoils the parity of one byte inside an otherwise good block. The roll answers with both a
    // parity and an LRC error.
    static Track BrokenParity()
    {
        auto bytes = CameraFrame().Bytes();
        bytes[4] = mtr_fixtures::BreakParity(bytes[4]);
        return TrackBuilder().AddBytes(bytes).Build();
    }

    MTRRoll m_roll;
};

TEST_F(RollTest, FrameWithOpticalDataGivesBothObjects)
{
    // The lambda is called on the spot, so the raw object is already released when its result is
    // compared. The frame itself is good; the code only says that no leader was set.
    ASSERT_EQ(ER_LEADER_DATA_NOT_PROVIDED,
              [&]
              {
                  EXPECT_EQ(ER_SUCCESS, AddFrame(1, TrackBuilder().Add(CameraFrame()).Build(), true, 1));
                  Released<CMTR_RawFrame> raw;
                  return m_roll.getRawFrame(1, raw.object);
              }());
    Released<CMTR_ProcessedFrame> processed;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getProcessedFrame(1, processed.object));
    ASSERT_NE(nullptr, processed.object);
    EXPECT_EQ(3u, processed.object->m_CombinedPrintAspectRatio);
    EXPECT_EQ(1u, processed.object->m_CombinedFrameNumber.value);
    EXPECT_EQ(2u, processed.object->m_CombinedNumberOfPrints.value);
}

TEST_F(RollTest, NothingAddedGivesNoObject)
{
    Released<CMTR_ProcessedFrame> frame;
    // The codes are bits that add up: both sources are missing, so both are reported and no object
    // is made.
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED,
              m_roll.getProcessedFrame(1, frame.object));
    EXPECT_EQ(nullptr, frame.object);
    Released<CMTR_RawLeader> leader;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getRawLeader(leader.object));
    EXPECT_EQ(nullptr, leader.object);
}

TEST_F(RollTest, LeaderAloneStillDeliversAFrame)
{
    AddLeader(123, 0);
    Released<CMTR_ProcessedFrame> frame;
    // Leader data is enough to build a frame object, even for a frame never added and for number
    // 0. The missing frame is still reported, and slot 1 stays empty.
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, m_roll.getProcessedFrame(1, frame.object));
    EXPECT_NE(nullptr, frame.object);
    Released<CMTR_RawFrame> zero;
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, m_roll.getRawFrame(0, zero.object));
    EXPECT_NE(nullptr, zero.object);
    EXPECT_EQ(nullptr, m_roll.GetDataVector(1));
}

// Frame n is kept in slot n + 1, so frame 5 goes to slot 6, and the slots around it stay null
// instead of holding empty vectors.
TEST_F(RollTest, FrameFiveFillsSlotSix)
{
    AddFrame(5, TrackBuilder().Add(CameraFrame()).Build());
    for (uint32_t slot = 0; slot < 6; ++slot)
        EXPECT_EQ(nullptr, m_roll.GetDataVector(slot)) << slot;
    ASSERT_NE(nullptr, m_roll.GetDataVector(6));
    EXPECT_FALSE(m_roll.GetDataVector(6)->empty());
    EXPECT_EQ(nullptr, m_roll.GetDataVector(7));
}

TEST_F(RollTest, FrameZeroAndHugeNumbersAreRefused)
{
    // The trailer is kept in slot 1. With the shift by one, frame 0 would land there, and
    // 0xFFFFFFFF + 1 would wrap around to slot 0.
    AddTrailer(5);
    EXPECT_EQ(ER_OUT_OF_RANGE, AddFrame(0, TrackBuilder().Add(CameraFrame()).Build()));
    EXPECT_EQ(ER_OUT_OF_RANGE, AddFrame(0xFFFFFFFF, TrackBuilder().Add(CameraFrame()).Build()));
    ASSERT_NE(nullptr, m_roll.GetDataVector(1));
    // The first item is still the trailer's, so the refused frames did not replace it.
    EXPECT_EQ(138u, m_roll.GetDataVector(1)->front()->GetDataItemID());
}

TEST_F(RollTest, NullOpticalDataIsReportedWithTheDescription)
{
    const uint32_t result = AddFrame(1, BrokenParity(), false);
    // Each bit is masked out and checked alone, because the broken block sets others as well.
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED}, result & ER_FRAME_DATA_NOT_PROVIDED);
    EXPECT_EQ(uint32_t{ER_PARITY_ERROR}, result & ER_PARITY_ERROR);
    const ErrorDefinition description = m_roll.GetErrorDescription();
    // With two failures at once, the description names the missing optical data and not the parity
    // error.
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED}, description.errorCode);
    EXPECT_EQ(uint32_t{MTR_FIELD_FRAME_OPTICAL}, description.field);
}

TEST_F(RollTest, MagneticFailureWithOpticalDataStaysUsable)
{
    // Same damage as in the test before, but with optical data: now the description carries the
    // magnetic errors and the track they came from.
    EXPECT_EQ(ER_PARITY_ERROR | ER_LRC_ERROR, AddFrame(1, BrokenParity(), true, 1));
    EXPECT_EQ(ER_PARITY_ERROR | ER_LRC_ERROR, m_roll.GetErrorDescription().errorCode);
    EXPECT_EQ(uint32_t{MTR_TRACK_C1}, m_roll.GetErrorDescription().track);
    Released<CMTR_RawFrame> frame;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getRawFrame(1, frame.object));
    // The frame number comes from the optical side, which the damaged track does not touch.
    EXPECT_EQ(1u, frame.object->m_OpticalFrameNumber);
}

TEST_F(RollTest, UsabilityFollowsTheErrorWord)
{
    // 0x4000 alone: used.
    EXPECT_EQ(ER_VERSION_WARNING | ER_FRAME_DATA_NOT_PROVIDED,
              AddFrame(1, TrackBuilder().Add(CameraFrame()).Build(43), false));
    Released<CMTR_RawFrame> first;
    // Only the leader is reported missing, so the frame was accepted in spite of the version
    // warning and the null optical data.
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getRawFrame(1, first.object));

    // 0x4002: not used.
    Track broken = BrokenParity();
    // Adds the version warning to the parity failure. With no optical data to fall back on, frame
    // 2 counts as not provided.
    broken.id = Coded(43);
    AddFrame(2, broken, false);
    Released<CMTR_RawFrame> second;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED | ER_FRAME_DATA_NOT_PROVIDED, m_roll.getRawFrame(2, second.object));
    EXPECT_EQ(nullptr, second.object);
}

// With only a leader in the roll, that record must not also be taken for the trailer; the
// processed leader comes back complete and without an error bit.
TEST_F(RollTest, OneRecordIsNotATrailer)
{
    AddLeader(123, 0);
    Released<CMTR_ProcessedLeader> leader;
    EXPECT_EQ(ER_SUCCESS, m_roll.getProcessedLeader(leader.object));
    EXPECT_EQ(123u, leader.object->m_OpticalFID);
}

struct SsuCase
{
    const char* name;
    uint32_t fid;
    uint8_t expected;
};

// Found by GoogleTest through its argument type, so failures show the case name instead of the
// bytes of the structure.
void PrintTo(const SsuCase& c, std::ostream* out)
{
    *out << c.name;
}

class RollSsuTest : public RollTest, public ::testing::WithParamInterface<SsuCase>
{
};

TEST_P(RollSsuTest, SsuFollowsTheFilmIdentification)
{
    // The SSU goes in as 0, so an expected 1 can only be derived from the film identification.
    AddLeader(GetParam().fid, 0);
    Released<CMTR_RawLeader> raw;
    m_roll.getRawLeader(raw.object);
    EXPECT_EQ(GetParam().expected, raw.object->m_OpticalSSU);
    Released<CMTR_ProcessedLeader> processed;
    m_roll.getProcessedLeader(processed.object);
    EXPECT_EQ(GetParam().expected, processed.object->m_OpticalSSU);
}

// Both ends of the range count: 800000000 and 998999999 give 1, their outer neighbours 799999999
// and 999000000 give 0.
INSTANTIATE_TEST_SUITE_P(Fids, RollSsuTest,
                         ::testing::Values(SsuCase{"Below", 799999999, 0}, SsuCase{"First", 800000000, 1},
                                           SsuCase{"Last", 998999999, 1}, SsuCase{"Above", 999000000, 0}),
                         [](const ::testing::TestParamInfo<SsuCase>& info)
                         { return std::string(info.param.name); });

// The raw leader accepts the trailer as its source and reports success. The processed one carries
// the same 456 but still says that the leader is missing.
TEST_F(RollTest, ProcessedLeaderFromTheTrailerAloneSaysSo)
{
    AddTrailer(456);
    Released<CMTR_RawLeader> raw;
    EXPECT_EQ(ER_SUCCESS, m_roll.getRawLeader(raw.object));
    EXPECT_EQ(456u, raw.object->m_OpticalFID);
    Released<CMTR_ProcessedLeader> processed;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getProcessedLeader(processed.object));
    EXPECT_EQ(456u, processed.object->m_OpticalFID);
}

TEST_F(RollTest, LeaderAndTrailerMergeIntoTheFrame)
{
    // Hand of load 2 in the leader, and a camera byte of 0x60 in which bit 0x10 is clear. With
    // leader, trailer and frame present, no "not provided" bit remains.
    AddLeader(456, 0, 2);
    AddTrailer(456);
    AddFrame(
        1, TrackBuilder().Add(FieldBlock(kCameraFrame1, 0).Numbers({98, 20, 15, 40, 30}).Char(0x60)).Build());
    Released<CMTR_ProcessedFrame> frame;
    EXPECT_EQ(ER_SUCCESS, m_roll.getProcessedFrame(1, frame.object));
    // A combined hand of load of 2 (not known) is handed out as 0.
    EXPECT_EQ(0u, frame.object->m_CombinedCHOL);
    Released<CMTR_RawLeader> leader;
    EXPECT_EQ(ER_SUCCESS, m_roll.getRawLeader(leader.object));
    EXPECT_EQ(77u, leader.object->m_OpticalLotNumber);
}

TEST_F(RollTest, DifferentLotNumbersInLeaderAndTrailerConflict)
{
    AddLeader(456, 0);
    TrailerDataIn trailer;
    // AddLeader used 77. When the two disagree neither wins: the number falls back to its not-read
    // value and both error bits are set.
    trailer.lotNumber = 78;
    TrailerDataIn* pTrailer = &trailer;
    m_roll.AddTrailerData(pTrailer);
    Released<CMTR_RawLeader> leader;
    EXPECT_EQ(ER_VALIDATION_ERROR | ER_EVALUATION_ERROR, m_roll.getRawLeader(leader.object));
    EXPECT_EQ(0xFFFFFFFFu, leader.object->m_OpticalLotNumber);
}

TEST_F(RollTest, FrameErrorMarksTheFieldWithTheMask)
{
    auto bytes = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 12}).Bytes();
    // Only one byte is damaged, so exactly one flag, the one at index 2, may be set in the parity
    // object.
    bytes[3] = mtr_fixtures::BreakParity(bytes[3]);
    AddFrame(1, TrackBuilder().AddBytes(bytes).Build());
    Released<CMTRFrameError> parity;
    ASSERT_EQ(ER_SUCCESS, m_roll.getFrameParityError(1, parity.object));
    for (size_t i = 0; i < CMTRFrameError::FIELD_COUNT; ++i)
        EXPECT_EQ(i == 2 ? 1 : 0, parity.object->m_fields[i]) << i;
    Released<CMTRFrameError> lrc;
    ASSERT_EQ(ER_SUCCESS, m_roll.getFrameLRCError(1, lrc.object));
    // The same field stays clear when asked for LRC errors: each getter marks only its own kind of
    // error.
    EXPECT_EQ(0, lrc.object->m_fields[2]);
    Released<CMTRFrameError> missing;
    // Frame 2 was never added, so even the widest mask used here gives no object, only the code.
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, m_roll.getFrameError(2, missing.object, 0xFFFF));
    EXPECT_EQ(nullptr, missing.object);
    Released<CMTRLeaderError> leader;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.getLeaderParityError(leader.object));
}

TEST_F(RollTest, CopiesOwnTheirRecords)
{
    AddFrame(1, TrackBuilder().Add(CameraFrame()).Build(), true, 1);
    auto* source = new MTRRoll(m_roll);
    // A copy of a copy, whose source is deleted before anything is read. Slot 2 is where frame 1
    // is kept.
    MTRRoll copy(*source);
    EXPECT_NE(source->GetDataVector(2), copy.GetDataVector(2));
    delete source;
    Released<CMTR_RawFrame> frame;
    copy.getRawFrame(1, frame.object);
    ASSERT_NE(nullptr, frame.object);
    EXPECT_EQ(1u, frame.object->m_OpticalFrameNumber);
    MTRRoll assigned;
    assigned = copy;
    // Assigning a roll to itself must leave its records in place.
    assigned = assigned;
    EXPECT_NE(nullptr, assigned.GetDataVector(2));
}

TEST(RollMessagesTest, GetNextErrorTakesTheOldestFirst)
{
    MTRRoll roll;
    char buffer[256];
    // Empties the shared list first, since other tests may have left messages. The result is true
    // only while more messages remain after the one taken, so the call that ends the loop has also
    // fetched the last one.
    while (roll.GetNextError(buffer))
    {
    }
    CMTRMessageList::Instance().Append("first");
    CMTRMessageList::Instance().Append("second");
    // A null buffer only asks whether messages are waiting and takes none: the next call still
    // gets "first".
    EXPECT_TRUE(roll.GetNextError(nullptr));
    EXPECT_TRUE(roll.GetNextError(buffer));
    EXPECT_STREQ("first", buffer);
    // False here means that "second" was the last message, not that nothing was delivered.
    EXPECT_FALSE(roll.GetNextError(buffer));
    EXPECT_STREQ("second", buffer);
    std::strcpy(buffer, "kept");
    // With an empty list the result is false as well, but the buffer is left alone. Filling it
    // beforehand is how a caller can tell the two cases apart.
    EXPECT_FALSE(roll.GetNextError(buffer));
    EXPECT_STREQ("kept", buffer);
}

class RollDumpTest : public RollTest
{
  protected:
    // Uses the error code overloads, so a folder that does not exist counts as 0 files instead of
    // throwing.
    size_t DumpCount() const
    {
        std::error_code error;
        size_t count = 0;
        for (std::filesystem::directory_iterator it(m_tmp.path() / "MOFData", error), end;
             !error && it != end; it.increment(error))
            ++count;
        return count;
    }

    TempFolder m_tmp;
    // Must stay below m_tmp: members are built in the order of declaration, and this one needs the
    // folder's path. The roll in the base class is older than both, so the variable has to be read
    // when the dump is made.
    ScopedEnv m_tmpdir{"TMPDIR", m_tmp.path().string()};
};

TEST_F(RollDumpTest, EmptyValueDumpsNothing)
{
    // A variable that is set but empty counts as switched off; not even the folder is created.
    ScopedEnv dump("MTR_DATADUMP", "");
    AddFrame(1, TrackBuilder().Add(CameraFrame()).Build());
    EXPECT_FALSE(std::filesystem::exists(m_tmp.path() / "MOFData"));
}

TEST_F(RollDumpTest, InputsAreDumpedIntoAnOwnerOnlyFolder)
{
    ScopedEnv dump("MTR_DATADUMP", "1");
    AddFrame(3, TrackBuilder().Add(CameraFrame()).Build());
    AddLeader(1, 0);
    // Two calls with two structures each, magnetic and optical, give four files.
    EXPECT_EQ(4u, DumpCount());
    struct stat info
    {
    };
    ASSERT_EQ(0, ::stat((m_tmp.path() / "MOFData").c_str(), &info));
    // The mask leaves only the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    bool frameFile = false;
    // The frame number is padded to three digits, and rfind with position 0 tests for a prefix.
    // The file is as large as the Data structure itself.
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp.path() / "MOFData"))
        if (entry.path().filename().string().rfind("Frame_003_", 0) == 0)
        {
            frameFile = true;
            EXPECT_EQ(sizeof(Data), entry.file_size());
        }
    EXPECT_TRUE(frameFile);
}

TEST_F(RollDumpTest, ALinkInPlaceOfTheFolderIsNotFollowed)
{
    TempFolder elsewhere;
    // The link takes the folder's name before the first dump, so a dump that followed it would
    // show up in the other folder.
    std::filesystem::create_directory_symlink(elsewhere.path(), m_tmp.path() / "MOFData");
    ScopedEnv dump("MTR_DATADUMP", "1");
    AddFrame(1, TrackBuilder().Add(CameraFrame()).Build());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

} // namespace

namespace
{

// Each recording supplies a different field, the serial number from the first and the lab date
// from the second, so both must be decoded into the same leader.
TEST_F(RollTest, BothLeaderRecordingsAreJoined)
{
    LeaderDataIn leader;
    leader.first.C1 =
        TrackBuilder().Add(FieldBlock(kCameraLeader1, 0x08).Numbers({12, 34, 56, 78, 90})).Build();
    leader.second.P1 =
        TrackBuilder().Add(FieldBlock(kFinisherLeader1, 0x01).Numbers({97, 6, 15, 13, 45})).Build();
    OpticalLeaderDataIn optical;
    LeaderDataIn* pLeader = &leader;
    OpticalLeaderDataIn* pOptical = &optical;
    EXPECT_EQ(ER_SUCCESS, m_roll.setLeaderData(pLeader, pOptical));
    Released<CMTR_RawLeader> raw;
    ASSERT_EQ(ER_SUCCESS, m_roll.getRawLeader(raw.object));
    // The pairs 12, 34, 56, 78 and 90 join to ten digits. The length is given, so the check does
    // not depend on a closing zero.
    EXPECT_EQ(std::string("1234567890"), std::string(raw.object->m_CameraSerialNumber.digits, 10));
    EXPECT_EQ(97, raw.object->m_LabDateAndTimeReceived.year);
}

TEST_F(RollTest, NullLeaderIsReported)
{
    LeaderDataIn* pLeader = nullptr;
    OpticalLeaderDataIn* pOptical = nullptr;
    const uint32_t result = m_roll.setLeaderData(pLeader, pOptical);
    // With both pointers null, the leader call sets the frame bit as well as the leader bit.
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED}, result);
}

} // namespace
