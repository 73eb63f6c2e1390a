// Seeded random walks of the technician's and the PC's acts over the diagnostic records, checked after
// every act against what the technician was told. A failing walk is shrunk to the shortest that still fails
// the same way, and printed act by act with its seed.
//
// TQ_RECORD_MODEL_SEEDS (how many seeds, from TQ_RECORD_MODEL_FIRST_SEED), TQ_RECORD_MODEL_ACTS (acts a walk)
// make the long run; TQ_RECORD_MODEL_LEAVE_OUT ("Load,OlderFlash") leaves kinds of acts out, and
// TQ_RECORD_MODEL_IGNORE (violations' kinds, separated by '|') lets walks go on past faults known.
#include "RecordWalk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace record_walk
{
namespace
{

long Setting(const char* name, long byDefault)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : byDefault;
}

TEST(RecordModelTest, SeededWalksKeepWhatTheTechnicianWasTold)
{
    const long seeds = Setting("TQ_RECORD_MODEL_SEEDS", 6);
    const long first = Setting("TQ_RECORD_MODEL_FIRST_SEED", 1);
    const long acts = Setting("TQ_RECORD_MODEL_ACTS", 40);
    const char* leaveOut = std::getenv("TQ_RECORD_MODEL_LEAVE_OUT");
    const std::set<Kind> leftOut = KindsNamed(leaveOut ? leaveOut : "");
    std::set<std::string> ignored;
    if (const char* ignore = std::getenv("TQ_RECORD_MODEL_IGNORE"))
        for (std::string kinds = ignore; !kinds.empty();)
        {
            const std::size_t bar = kinds.find('|');
            ignored.insert(kinds.substr(0, bar));
            kinds = bar == std::string::npos ? "" : kinds.substr(bar + 1);
        }
    // One shrunk walk a kind of failure: the others of that kind would say it again.
    std::map<std::string, std::string> found;
    std::map<Kind, long> drawn;
    for (long seed = first; seed < first + seeds; ++seed)
    {
        const Walk walk = Draw(static_cast<std::uint64_t>(seed), static_cast<int>(acts), leftOut);
        for (const Step& step : walk.steps)
            ++drawn[step.kind];
        const std::optional<Failure> failure = Play(walk, false, ignored);
        if (!failure || found.count(failure->violation.kind))
            continue;
        found[failure->violation.kind] =
            Report(static_cast<std::uint64_t>(seed), Shrink(walk, failure->violation.kind, ignored), ignored);
    }
    long total = 0;
    for (const auto& [kind, count] : drawn)
        total += count;
    std::string shares;
    for (const auto& [kind, count] : drawn)
        shares += std::string(" ") + KindName(kind) + " " +
                  std::to_string(count * 1000 / std::max(total, 1L) / 10.0).substr(0, 4) + "%";
    RecordProperty("shares", shares);
    std::printf("acts drawn:%s\n", shares.c_str());
    for (const auto& [kind, report] : found)
        ADD_FAILURE() << kind << "\n" << report;
}

// The shortest walks the seeded runs found for each fault, kept as cases: each fails on the code it was
// found on and passes once the fault is mended.
struct CasWalk
{
    const char* name;
    Setup setup;
    std::vector<Step> steps;
};

// Variants: Judge {test 0 Lamp, 1 encoder, 2 control; 0 Accepted, 1 Rejected, 2 Useless}; NamePlaceholder
// {1 the true serial, 0 a typo}; Load {0 own serial older, 1 own newer, 2 another serial; tests mask};
// Clock {0 +10 min, 5 back to the right time}.
const CasWalk CAS_WALKS[] = {
    {"ALoadThatNamesTheScannerKeepsTheFigures",
     {1, 1, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::Load, 0, 1, 0}}},
    {"ALoadOfAnotherSerialWithoutARecordKeepsTheDiscsFigures",
     {1, 1, false},
     {{Kind::NamePlaceholder, 0, 1, 0}, {Kind::Load, 0, 2, 0}}},
    {"ALoadThatNamesTheScannerKeepsThePagesLaterVerdictAndSaysSo",
     {1, 1, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::Load, 0, 0, 0}}},
    {"RenamingANamedPageKeepsItsVerdictsNotSaved",
     {1, 1, false},
     {{Kind::NamePlaceholder, 0, 0, 0}, {Kind::LockFails, 0, 0, 0}, {Kind::Rename, 0, 0, 0}}},
    {"ARestoredBackupDoesNotHideALaterFlashCopy",
     {1, 1, false},
     {{Kind::NamePlaceholder, 0, 1, 0},
      {Kind::Backup, 0, 0, 0},
      {Kind::Judge, 0, 0, 0},
      {Kind::CalSave, 0, 0, 0},
      {Kind::RestoreBackup, 0, 0, 0},
      {Kind::Save, 0, 0, 0},
      {Kind::Save, 0, 0, 0},
      {Kind::Rebuild, 0, 0, 0}}},
    {"AnOlderVersionsFlashCopyIsMergedOnce",
     {1, 1, false},
     {{Kind::NamePlaceholder, 0, 1, 0},
      {Kind::Clock, 0, 0, 0},
      {Kind::Judge, 0, 0, 0},
      {Kind::OlderFlash, 0, 0, 0},
      {Kind::Clock, 0, 5, 0},
      {Kind::Reset, 0, 0, 0},
      {Kind::Rebuild, 0, 0, 0},
      {Kind::Reset, 0, 0, 0},
      {Kind::Rebuild, 0, 0, 0}}},
    {"TheFolderATestIsGivenExists", {1, 1, false}, {{Kind::Judge, 0, 1, 0}}},
    {"AProgramKeptAwayKeepsItsFilesInAFolderMadeForIt",
     {2, 2, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::Judge, 1, 1, 0}}},
    {"AProgramKeptAwayMakesItsMeasureFolderInItsOwnFolder",
     {2, 2, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::Judge, 1, 2, 0}}},
    {"TheOwnersFilesGoWithItsVerdictsAtNaming",
     {1, 1, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::NamePlaceholder, 0, 1, 0}}},
    {"TheOwnersMeasureFolderGoesWithItsVerdictAtNaming",
     {1, 1, false},
     {{Kind::Judge, 0, 2, 0}, {Kind::NamePlaceholder, 0, 1, 0}}},
    {"AKeptAwayProgramsCalSaveSaysWhyItIsRefused",
     {2, 2, false},
     {{Kind::Judge, 0, 0, 0}, {Kind::Save, 1, 0, 0}, {Kind::CalSave, 1, 0, 0}}},
    {"AVerdictTheFlashBringsBackAfterANamingIsNamedWithItsFile",
     {2, 3, false},
     {{Kind::Judge, 0, 156, 123},
      {Kind::CalSave, 0, 185, 212},
      {Kind::Reset, 1, 205, 118},
      {Kind::Load, 0, 58, 141},
      {Kind::QuitNotSaving, 0, 155, 200},
      {Kind::NamePlaceholder, 0, 160, 129}}},
    {"AMeasureTheFlashBringsBackIsNamedWithItsFolder",
     {1, 2, false},
     {{Kind::Load, 0, 121, 239},
      {Kind::Judge, 0, 93, 124},
      {Kind::Clock, 0, 1, 14},
      {Kind::PlaceholderBack, 0, 180, 100},
      {Kind::Judge, 0, 176, 145},
      {Kind::CalSave, 0, 62, 156},
      {Kind::Load, 0, 65, 74},
      {Kind::QuitSaving, 0, 254, 148},
      {Kind::NamePlaceholder, 0, 7, 28}}},
    {"AVerdictTheFlashKeepsOfARecordSetAsideAtTheStartIsNamedWithItsFile",
     {2, 1, true},
     {{Kind::Load, 1, 25, 56},
      {Kind::Kill, 1, 156, 95},
      {Kind::Judge, 0, 145, 224},
      {Kind::CalSave, 0, 156, 101},
      {Kind::CopyToOtherPc, 1, 74, 248},
      {Kind::OtherPcBack, 0, 45, 90},
      {Kind::QuitSaving, 0, 90, 113},
      {Kind::NamePlaceholder, 0, 75, 124}}},
    {"AVerdictTheFlashKeepsOfARecordFromAnotherPcIsNamedWithItsFile",
     {2, 3, false},
     {{Kind::Judge, 0, 87, 156},
      {Kind::CopyToOtherPc, 0, 119, 219},
      {Kind::CalSave, 0, 173, 14},
      {Kind::OtherPcBack, 0, 109, 133},
      {Kind::QuitNotSaving, 0, 155, 200},
      {Kind::NamePlaceholder, 0, 160, 129}}},
    {"AnOlderVersionsCopyBringsItsVerdictsFilesFromTheFolderSetAside",
     {2, 2, true},
     {{Kind::DiskFull, 0, 74, 161},
      {Kind::Judge, 0, 114, 230},
      {Kind::OlderFlash, 0, 226, 90},
      {Kind::NamePlaceholder, 0, 136, 212},
      {Kind::Kill, 0, 89, 31},
      {Kind::RestoreBackup, 0, 238, 250},
      {Kind::Load, 0, 133, 206}}},
    {"AMeasureTheFlashBringsBackStaysWithItsVerdictThroughARestart",
     {1, 1, false},
     {{Kind::Judge, 0, 176, 145},
      {Kind::CalSave, 0, 62, 156},
      {Kind::Load, 0, 65, 74},
      {Kind::QuitSaving, 0, 254, 148},
      {Kind::RestoreBackup, 0, 138, 72},
      {Kind::Restart, 0, 111, 105},
      {Kind::NamePlaceholder, 0, 7, 28}}},
    {"AFileTheNamedRecordHoldsAlreadyIsNotLeftForAnotherScanner",
     {2, 2, false},
     {{Kind::Judge, 1, 53, 182},
      {Kind::CalSave, 1, 30, 34},
      {Kind::NamePlaceholder, 1, 42, 241},
      {Kind::Restart, 1, 0, 135},
      {Kind::NamePlaceholder, 1, 13, 242},
      {Kind::Load, 0, 240, 53}}},
    {"AMeasureTheFlashKeepsOfARecordSetAsideAtTheStartIsNamedWithItsFolder",
     {3, 3, false},
     {{Kind::Judge, 2, 197, 215},
      {Kind::OlderFlash, 2, 205, 113},
      {Kind::CopyToOtherPc, 0, 85, 66},
      {Kind::OtherPcBack, 1, 242, 141},
      {Kind::QuitSaving, 2, 136, 170},
      {Kind::NamePlaceholder, 2, 186, 30}}},
    {"AVerdictARestoredBackupBringsBackIsNamedWithItsMeasureSetAside",
     {3, 2, false},
     {{Kind::Judge, 2, 144, 40},
      {Kind::Judge, 2, 239, 146},
      {Kind::Backup, 1, 70, 169},
      {Kind::Load, 2, 229, 54},
      {Kind::Clock, 2, 153, 160},
      {Kind::RestoreBackup, 0, 9, 114},
      {Kind::Judge, 0, 102, 198},
      {Kind::Reset, 2, 223, 41},
      {Kind::Load, 0, 121, 29}}},
    {"AMeasureOfAVerdictTheNamedRecordDoesNotTakeIsNotFiledWithIt",
     {3, 2, false},
     {{Kind::Judge, 1, 254, 66},
      {Kind::NamePlaceholder, 0, 159, 68},
      {Kind::CalSave, 0, 26, 10},
      {Kind::QuitNotSaving, 0, 78, 40},
      {Kind::QuitSaving, 1, 131, 33},
      {Kind::PlaceholderBack, 0, 13, 174},
      {Kind::Load, 0, 88, 164}}},
    {"AFileOfAnotherProgramsVerdictTheRecordDoesNotTakeIsNotFiledWithIt",
     {3, 2, false},
     {{Kind::NamePlaceholder, 0, 159, 68},
      {Kind::NamePlaceholder, 2, 211, 36},
      {Kind::Judge, 1, 127, 45},
      {Kind::Reset, 0, 5, 103},
      {Kind::QuitSaving, 1, 131, 33},
      {Kind::PlaceholderBack, 0, 13, 174},
      {Kind::Load, 0, 88, 164}}},
    {"AFileOfAVerdictSetUnknownIsNotFiledWithThePage",
     {3, 2, true},
     {{Kind::NamePlaceholder, 0, 159, 68},
      {Kind::NamePlaceholder, 2, 211, 36},
      {Kind::Judge, 1, 127, 45},
      {Kind::QuitSaving, 1, 131, 33},
      {Kind::PlaceholderBack, 0, 13, 174},
      {Kind::SetUnknown, 0, 73, 246},
      {Kind::Load, 0, 88, 164}}},
    {"AnEarlierVerdictsFileOfTheSameTestIsNotFiledWithTheLaterOne",
     {3, 2, false},
     {{Kind::Load, 0, 26, 77},
      {Kind::CalSave, 0, 26, 10},
      {Kind::Judge, 1, 159, 252},
      {Kind::Judge, 1, 108, 34},
      {Kind::QuitSaving, 1, 131, 33},
      {Kind::PlaceholderBack, 0, 13, 174},
      {Kind::Load, 0, 88, 164}}},
    {"AVerdictARestoredBackupBringsBackTakesItsMeasureFromTheScannerItWasFiledWith",
     {3, 2, false},
     {{Kind::Judge, 2, 144, 40},
      {Kind::Judge, 2, 239, 146},
      {Kind::Backup, 2, 253, 114},
      {Kind::NamePlaceholder, 0, 50, 48},
      {Kind::Reset, 2, 9, 219},
      {Kind::CopyToOtherPc, 0, 74, 248},
      {Kind::NamePlaceholder, 1, 139, 216},
      {Kind::Load, 2, 229, 54},
      {Kind::Kill, 0, 130, 128},
      {Kind::OtherPcBack, 2, 45, 90},
      {Kind::Rename, 2, 105, 110},
      {Kind::RestoreBackup, 0, 9, 114},
      {Kind::Judge, 0, 102, 198},
      {Kind::Load, 0, 121, 29}}},
    {"ALineAFailedSaveTookFromTheFileIsNotPutBackOverTheFlashCopy",
     {3, 2, false},
     {{Kind::Load, 0, 26, 77},
      {Kind::Backup, 0, 6, 156},
      {Kind::Load, 0, 20, 170},
      {Kind::CalSave, 0, 104, 64},
      {Kind::RestoreBackup, 0, 34, 210},
      {Kind::DiskFull, 0, 144, 63},
      {Kind::Rebuild, 0, 57, 142}}},
    // The model's own: two older version's copies of the same bytes are one copy, merged once.
    {"TwoFlashesWithTheSameOlderCopyAreMergedOnce",
     {3, 2, false},
     {{Kind::Clock, 1, 93, 171},
      {Kind::Load, 0, 251, 89},
      {Kind::NamePlaceholder, 1, 162, 118},
      {Kind::ReadFails, 1, 22, 76},
      {Kind::OlderFlash, 1, 9, 217},
      {Kind::OlderFlash, 0, 225, 189},
      {Kind::Rebuild, 1, 173, 205},
      {Kind::QuitSaving, 1, 40, 25},
      {Kind::Restart, 0, 153, 62}}},
    // The model's own: a save merges the page's flash copy again into a record restored by hand.
    {"AQuitMergesThePagesFlashCopyAgainIntoARecordRestoredByHand",
     {2, 3, false},
     {{Kind::NamePlaceholder, 0, 121, 173},
      {Kind::Backup, 0, 244, 153},
      {Kind::Load, 0, 125, 136},
      {Kind::Rename, 0, 195, 53},
      {Kind::Load, 0, 229, 161},
      {Kind::OlderFlash, 0, 119, 80},
      {Kind::Load, 0, 166, 16},
      {Kind::Kill, 0, 29, 202},
      {Kind::RestoreBackup, 0, 117, 237},
      {Kind::QuitSaving, 0, 195, 194}}},
    // The model's own: a Load compares the disc with a line the page took from its flash copy.
    {"ALoadComparesTheDiscWithWhatThePageTookFromItsFlash",
     {1, 2, true},
     {{Kind::Load, 0, 165, 110},
      {Kind::CopyToOtherPc, 0, 16, 202},
      {Kind::Clock, 0, 152, 35},
      {Kind::Judge, 0, 83, 124},
      {Kind::CalSave, 0, 165, 179},
      {Kind::Clock, 0, 71, 199},
      {Kind::OtherPcBack, 0, 156, 189},
      {Kind::QuitSaving, 0, 201, 201},
      {Kind::Load, 0, 88, 251}}},
    // The model's own: the quit's write holds what the page merged from its flash copy.
    {"AQuitsWriteHoldsTheFlashCopyThePageMerged",
     {3, 2, false},
     {{Kind::Judge, 1, 96, 76},
      {Kind::Load, 1, 127, 75},
      {Kind::Clock, 1, 93, 171},
      {Kind::DiskFull, 1, 156, 202},
      {Kind::OlderFlash, 1, 9, 217},
      {Kind::Rebuild, 1, 173, 205},
      {Kind::QuitSaving, 1, 16, 155},
      {Kind::Judge, 1, 13, 118}}},
    // The model's own: a copy merged at a start is written by the page's next save, not by the quit before.
    {"ACopyMergedAtAStartIsTakenAtTheNextSaveEvenOverARestoredBackup",
     {1, 3, true},
     {{Kind::NamePlaceholder, 0, 226, 187},
      {Kind::Judge, 0, 178, 24},
      {Kind::Backup, 0, 224, 38},
      {Kind::Clock, 0, 219, 133},
      {Kind::OlderFlash, 0, 54, 9},
      {Kind::Restart, 0, 143, 68},
      {Kind::RestoreBackup, 0, 29, 54},
      {Kind::Judge, 0, 244, 13},
      {Kind::Rebuild, 0, 137, 249}}},
    // The model's own: a page started in the act saves what its flash copy brought before it changes serial.
    {"APageStartedInTheActSavesWhatItsFlashBroughtBeforeARename",
     {3, 3, false},
     {{Kind::Load, 2, 132, 156},
      {Kind::CopyToOtherPc, 2, 110, 163},
      {Kind::Judge, 2, 102, 40},
      {Kind::OlderFlash, 2, 247, 192},
      {Kind::OtherPcBack, 2, 248, 199},
      {Kind::Kill, 2, 141, 154},
      {Kind::Rename, 2, 225, 110}}},
};

TEST(RecordModelTest, TheWalksFoundKeepWhatTheTechnicianWasTold)
{
    for (const CasWalk& cas : CAS_WALKS)
    {
        SCOPED_TRACE(cas.name);
        const Walk walk{cas.setup, cas.steps};
        if (const std::optional<Failure> failure = Play(walk))
            ADD_FAILURE() << cas.name << ": " << failure->violation.kind << "\n" << Report(0, walk);
    }
}

// The model finds what it is for: a write path that does not raise the record's count, and a flash copy the
// record holds merged by its times once its history is out of sight.
TEST(RecordModelTest, TheModelFailsAMiscountedWriteAndAnOwnCopyMergedByTime)
{
    const struct
    {
        const char* name;
        Mutation mutation;
        const char* found;
        std::vector<Step> steps;
    } cas[] = {
        {"ResetNotCounted",
         Mutation::ResetNotCounted,
         "a write did not raise the record's count by one",
         {{Kind::NamePlaceholder, 0, 1, 0}, {Kind::Judge, 0, 0, 0}, {Kind::Reset, 0, 0, 0}}},
        {"FlashCopyWithoutHistory",
         Mutation::FlashCopyWithoutHistory,
         "a flash copy the record holds merged by its times",
         {{Kind::NamePlaceholder, 0, 1, 0},
          {Kind::Clock, 0, 0, 0},
          {Kind::Judge, 0, 0, 0},
          {Kind::CalSave, 0, 0, 0},
          {Kind::Clock, 0, 5, 0},
          {Kind::Reset, 0, 0, 0},
          {Kind::Rebuild, 0, 0, 0}}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.name);
        const Walk sain{{1, 1, false, Mutation::None}, c.steps};
        EXPECT_FALSE(Play(sain).has_value()) << Report(0, sain);
        const Walk mute{{1, 1, false, c.mutation}, c.steps};
        const std::optional<Failure> failure = Play(mute);
        ASSERT_TRUE(failure.has_value()) << Report(0, mute);
        EXPECT_EQ(failure->violation.kind, c.found) << Report(0, mute);
    }
}

} // namespace
} // namespace record_walk
