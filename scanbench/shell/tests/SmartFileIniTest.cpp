/*
 * Checks how CSmartFileIni brings a settings file to the program's version: a file whose Version
 * under [APP_VERSION] matches stays, another is copied to a dated name and replaced by the default
 * text. The fixture fixes the time zone, clock and folder, so the backup's name is known
 * beforehand. WatchedSteps stands in for the system's rewrite steps, records the state at each and
 * can make one fail. The later tests compare the shipped default text with the driver's constants
 * and check ControleCatalogue's comparison of a catalogue's digest with the recorded one.
 */
#include "shell/SmartFileIni.h"
#include "shell/ControleCatalogue.h"
#include "shell/Md5.h"
#include "shell/ScanbenchIniDefaut.h"

#include "toolbase/IniLecture.h"

#include "platform/durable_file.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

#include "testsupport/Files.h"
#include "testsupport/FlushedRewrites.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

const std::string kDefault = "\n[APP_VERSION]\nVersion=5.0.14\n\n[LOGIN]\nloginName=?tec\n";
// The same text as the rewrite leaves it on disk, with CR LF for LF; a change to one constant has
// to be made in the other.
const std::string kDefaultOnDisk = "\r\n[APP_VERSION]\r\nVersion=5.0.14\r\n\r\n[LOGIN]\r\nloginName=?tec\r\n";

// Dates come from the virtual clock (2026-01-01 00:00:00 UTC) read in UTC.
class SmartFileIniTest : public ::testing::Test
{
  protected:
    // The members are built before this body runs, so tzset already reads the UTC that utc put
    // into TZ.
    SmartFileIniTest() { tzset(); }
    ~SmartFileIniTest() override { tzset(); }

    std::string settings() const { return folder.file("scanbench.ini"); }
    std::string backup() const { return folder.file("scanbench_2026-01-01_00-00-00.ini"); }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        // The lock file the rewrite takes is the program's, never one of the folder's files.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (!platform::is_profile_lock(entry.path()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::ScopedEnv utc{"TZ", "UTC"};
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    testsupport::TempFolder folder;
};

TEST_F(SmartFileIniTest, FileOfTheProgramVersionIsLeftAsItIs)
{
    // The leading comment and the Tracer section are not in the default text, so equal bytes
    // afterwards rule out a rewrite or a merge.
    const std::string current = "; kept\n[APP_VERSION]\nVersion=5.0.14\n[Tracer]\nShow_Debug=0\n";
    folder.write("scanbench.ini", current);
    CSmartFileIni smart(settings(), "5.0.14", kDefault);
    EXPECT_FALSE(smart.EstRegenere());
    EXPECT_FALSE(smart.EstEchecRegeneration());
    EXPECT_EQ(testsupport::read_file(settings()), current);
    EXPECT_EQ(files(), std::vector<std::string>{"scanbench.ini"});
}

TEST_F(SmartFileIniTest, OlderFileIsKeptUnderItsDatedNameAndReplaced)
{
    const std::string old = "[APP_VERSION]\nVersion=5.0.13\n[Tracer]\nShow_Debug=0\n";
    folder.write("scanbench.ini", old);
    CSmartFileIni smart(settings(), "5.0.14", kDefault);
    EXPECT_TRUE(smart.EstRegenere());
    EXPECT_EQ(testsupport::read_file(backup()), old);
    EXPECT_EQ(testsupport::read_file(settings()), kDefaultOnDisk) << "written in text mode: CR LF ends";
    EXPECT_EQ(files(), (std::vector<std::string>{"scanbench.ini", "scanbench_2026-01-01_00-00-00.ini"}));
}

TEST_F(SmartFileIniTest, VersionComparisonIsExact)
{
    folder.write("scanbench.ini", "[APP_VERSION]\nVersion=5.0.14 \n[X]\nY=1\n");
    CSmartFileIni trailing(settings(), "5.0.14", kDefault);
    EXPECT_FALSE(trailing.EstRegenere()) << "the profile read trims blanks, as Win32 does";
    folder.write("scanbench.ini", "[app_version]\nversion=5.0.14\n");
    CSmartFileIni otherCase(settings(), "5.0.14", kDefault);
    EXPECT_FALSE(otherCase.EstRegenere()) << "section and key names ignore case";
    // 5.0.14b begins with the program's version, so a comparison of the first characters alone
    // would keep this file.
    folder.write("scanbench.ini", "[APP_VERSION]\nVersion=5.0.14b\n");
    CSmartFileIni longer(settings(), "5.0.14", kDefault);
    EXPECT_TRUE(longer.EstRegenere());
}

TEST_F(SmartFileIniTest, MissingFileIsWrittenWithoutBackup)
{
    CSmartFileIni smart(settings(), "5.0.14", kDefault);
    EXPECT_TRUE(smart.EstRegenere());
    EXPECT_EQ(testsupport::read_file(settings()), kDefaultOnDisk);
    EXPECT_EQ(files(), std::vector<std::string>{"scanbench.ini"});
}

// Backup names are exact to the second, so two regenerations in one second meet on the same name,
// and the later copy wins.
TEST_F(SmartFileIniTest, BackupOfTheSameSecondIsReplaced)
{
    folder.write("scanbench_2026-01-01_00-00-00.ini", "earlier backup");
    folder.write("scanbench.ini", "[APP_VERSION]\nVersion=4.9\n");
    CSmartFileIni smart(settings(), "5.0.14", kDefault);
    EXPECT_TRUE(smart.EstRegenere());
    EXPECT_EQ(testsupport::read_file(backup()), "[APP_VERSION]\nVersion=4.9\n");
}

TEST_F(SmartFileIniTest, OldFileThatCannotBeMovedIsKeptAndReported)
{
    // A folder in the way of the backup name (and not empty, so it cannot be removed).
    folder.write("scanbench_2026-01-01_00-00-00.ini/inside", "x");
    const std::string old = "[APP_VERSION]\nVersion=5.0.13\n[Tracer]\nShow_Debug=0\n";
    folder.write("scanbench.ini", old);
    CSmartFileIni smart(settings(), "5.0.14", kDefault);
    EXPECT_FALSE(smart.EstRegenere());
    // The backup comes first, so when it fails the settings file is not touched and stays in use
    // with its old version.
    EXPECT_TRUE(smart.EstEchecRegeneration());
    EXPECT_EQ(testsupport::read_file(settings()), old);
    // The dated name in this list is the folder put in the way, not a backup.
    EXPECT_EQ(files(), (std::vector<std::string>{"scanbench.ini", "scanbench_2026-01-01_00-00-00.ini"}))
        << "no half-written file is left behind";
}

TEST_F(SmartFileIniTest, FolderThatCannotTakeTheNewTextKeepsNothingHalfDone)
{
    const std::string missingFolder = folder.file("absent/scanbench.ini");
    CSmartFileIni smart(missingFolder, "5.0.14", kDefault);
    EXPECT_FALSE(smart.EstRegenere());
    EXPECT_TRUE(smart.EstEchecRegeneration());
    EXPECT_FALSE(fs::exists(folder.file("absent")));
}

using InstalledSteps = platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps>;

// The system's flushed steps, noting at each whether the settings file is there and its lock held; the step
// of the rewrite whose temporary starts with a name may be made to fail.
class WatchedSteps : public testsupport::FlushedRewrites
{
  public:
    explicit WatchedSteps(fs::path settings) : m_Settings(std::move(settings)) {}

    int create_exclusive(const fs::path& path) override
    {
        // Write, flush and close get a descriptor and no name, so the temporary's name is noted
        // here, before Step compares it, and stands for the whole rewrite until the next create.
        m_Current = path.filename().string();
        return Step("create", platform::RewriteStep::Create,
                    [&] { return FlushedRewrites::create_exclusive(path); });
    }
    int write(int fd, std::string_view bytes) override
    {
        return Step("write", platform::RewriteStep::Write, [&] { return FlushedRewrites::write(fd, bytes); });
    }
    int flush(int fd) override
    {
        return Step("flush", platform::RewriteStep::Flush, [&] { return FlushedRewrites::flush(fd); });
    }
    int close(int fd) override
    {
        // The file and its lock are looked at after the real close here, where the other steps are
        // checked before they run; the lambda only hands on the result.
        const int closed = FlushedRewrites::close(fd);
        return Step("close", platform::RewriteStep::Close, [&] { return closed; });
    }
    int replace(const fs::path& from, const fs::path& to) override
    {
        return Step("replace " + to.filename().string(), platform::RewriteStep::Replace,
                    [&] { return FlushedRewrites::replace(from, to); });
    }
    int flush_folder(const fs::path& path) override
    {
        return Step("flush folder", platform::RewriteStep::FlushFolder,
                    [&] { return FlushedRewrites::flush_folder(path); });
    }

    // The steps, each with what it saw: "write" alone when all was as it must be, else "write: missing".
    std::vector<std::string> seen;
    std::optional<platform::RewriteStep> failing;
    // The default empty start fits any name, so failing alone would strike whichever rewrite
    // reaches that step.
    std::string failingTemporary; // the start of the failing rewrite's temporary name
    int error = EIO;

  private:
    // Notes what it sees, then either fails the step or runs it. A missing file and a free lock at
    // a write give "write: missing: unlocked". A failed create answers -1 with errno set, since
    // its result is otherwise a descriptor; the other steps answer the error code itself.
    template <class Run> int Step(const std::string& name, platform::RewriteStep step, Run run)
    {
        std::string note = name;
        if (!fs::exists(m_Settings))
            note += ": missing";
        // Tries the lock without waiting: busy means that the rewrite holds it. The probe is a
        // temporary that is gone when the condition ends, so it is not there while the step runs.
        // It is made within the same process, so the lock must refuse a second holder there too.
        if (!platform::ExclusiveFileLock(platform::profile_lock_path(m_Settings),
                                         platform::ExclusiveFileLock::Wait::No)
                 .busy())
            note += ": unlocked";
        seen.push_back(note);
        // A failing step does nothing but fail (a close has closed already: nothing is left open).
        if (failing == step && m_Current.starts_with(failingTemporary))
            return step == platform::RewriteStep::Create ? (errno = error, -1) : error;
        return run();
    }

    fs::path m_Settings;
    // The file name of the temporary created last; it is kept after the close so that the replace
    // can still be matched to its rewrite.
    std::string m_Current;
};

// Another program reads the settings at any moment: the old file is copied aside and the new text renamed
// over it, under its lock, each flushed; the file is there, whole, at every step.
TEST_F(SmartFileIniTest, TheFileIsNeverMissingAndEachRewriteIsLockedAndFlushed)
{
    const std::string old = "[APP_VERSION]\nVersion=5.0.13\n";
    folder.write("scanbench.ini", old);
    WatchedSteps steps(settings());
    {
        const InstalledSteps installed(&steps);
        CSmartFileIni smart(settings(), "5.0.14", kDefault);
        EXPECT_TRUE(smart.EstRegenere());
    }
    // Two rewrites of six steps: the backup is in place and its folder flushed before the new text
    // is even created, so a stop in between leaves the old file in use. A ": missing" or ":
    // unlocked" after any note would break the equality.
    EXPECT_EQ(steps.seen,
              (std::vector<std::string>{"create", "write", "flush", "close",
                                        "replace scanbench_2026-01-01_00-00-00.ini", "flush folder", "create",
                                        "write", "flush", "close", "replace scanbench.ini", "flush folder"}));
    EXPECT_TRUE(steps.durable(settings()));
    EXPECT_TRUE(steps.durable(backup()));
    EXPECT_EQ(testsupport::read_file(backup()), old);
    EXPECT_EQ(testsupport::read_file(settings()), kDefaultOnDisk);
}

// Whatever step fails, of the backup's copy or of the new text's rewrite, the old file stays whole and in
// use, the failure is said, and nothing half written is left.
TEST_F(SmartFileIniTest, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    struct Case
    {
        const char* name;
        // The temporaries differ in the character after "scanbench": ".scanbench_" fits the dated
        // copy's, ".scanbench.ini." the settings file's.
        const char* temporary;
        platform::RewriteStep step;
        int error;
        std::vector<std::string> files;
    };
    const std::vector<std::string> withBackup = {"scanbench.ini", "scanbench_2026-01-01_00-00-00.ini"};
    const std::vector<std::string> alone = {"scanbench.ini"};
    const Case cases[] = {
        {"the backup on a full disk", ".scanbench_", platform::RewriteStep::Write, ENOSPC, alone},
        {"the backup's replace", ".scanbench_", platform::RewriteStep::Replace, EIO, alone},
        {"the new text's creation", ".scanbench.ini.", platform::RewriteStep::Create, EACCES, withBackup},
        {"the new text on a full disk", ".scanbench.ini.", platform::RewriteStep::Write, ENOSPC, withBackup},
        {"the new text's flush", ".scanbench.ini.", platform::RewriteStep::Flush, EIO, withBackup},
        {"the new text's close", ".scanbench.ini.", platform::RewriteStep::Close, EIO, withBackup},
        {"the new text's replace", ".scanbench.ini.", platform::RewriteStep::Replace, EBUSY, withBackup},
    };
    const std::string old = "[APP_VERSION]\nVersion=5.0.13\n[Tracer]\nShow_Debug=0\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before may have left a backup, so the folder is emptied first; files() leaves
        // out the lock file, which therefore stays.
        for (const std::string& name : files())
            fs::remove(folder.file(name));
        folder.write("scanbench.ini", old);
        WatchedSteps steps(settings());
        steps.failing = c.step;
        steps.failingTemporary = c.temporary;
        steps.error = c.error;
        const InstalledSteps installed(&steps);
        CSmartFileIni smart(settings(), "5.0.14", kDefault);
        EXPECT_FALSE(smart.EstRegenere());
        EXPECT_TRUE(smart.EstEchecRegeneration());
        EXPECT_EQ(testsupport::read_file(settings()), old);
        EXPECT_EQ(files(), c.files) << "no temporary is left";
        if (c.files.size() > 1)
        {
            EXPECT_EQ(testsupport::read_file(backup()), old);
        }
    }
}

// Two programs started together both find the file obsolete; the second, given the lock, finds it brought to
// the version and leaves it, so its backup never takes the place of the old file's.
TEST_F(SmartFileIniTest, AFileRegeneratedWhileWaitingForTheLockIsLeftAsItIs)
{
    const std::string old = "[APP_VERSION]\nVersion=5.0.13\n";
    folder.write("scanbench.ini", old);
    // Starts true so that the false expected below can come only from the waiting program's own
    // answer.
    bool regenerated = true;
    // The first callable is the program that waits for the lock; the second stands for the one
    // ahead of it and writes the new text. The waiter has to read the version again once it has
    // the lock, since what it read before is out of date.
    EXPECT_TRUE(testsupport::waits_for_lock(
        platform::profile_lock_path(settings()),
        [&] { regenerated = CSmartFileIni(settings(), "5.0.14", kDefault).EstRegenere(); },
        [&] { folder.write("scanbench.ini", kDefaultOnDisk); }));
    EXPECT_FALSE(regenerated);
    EXPECT_EQ(files(), std::vector<std::string>{"scanbench.ini"});
    EXPECT_EQ(testsupport::read_file(settings()), kDefaultOnDisk);
}

TEST(ScanbenchIniDefautTest, CarriesTheProgramVersionAndTheShippedCatalogueDigest)
{
    testsupport::TempFolder folder;
    const std::string settings = folder.file("scanbench.ini");
    CSmartFileIni smart(settings, SCANBENCH_VERSION, ScanbenchIniDefaut());
    ASSERT_TRUE(smart.EstRegenere());
    EXPECT_EQ(ScanbenchIniDefaut().substr(0, 1), "\n") << "the text opens with a line break";

    std::string version;
    CIniLecture(settings.c_str(), "APP_VERSION").Donne(version, "Version", "");
    // If the shipped text carried another version, the file just written would count as obsolete
    // at the next start and be replaced again.
    EXPECT_EQ(version, SCANBENCH_VERSION);
    std::string exclusions;
    CIniLecture(settings.c_str(), "Tracer").Donne(exclusions, "Exclude_Origine", "");
    EXPECT_EQ(exclusions, "ScanScsi;ScanAlloc;ScanAcqBuf;ScanData");
    const char* sources = std::getenv("TQ_TEST_SOURCE_DIR");
    ASSERT_NE(sources, nullptr) << "run through ctest, which names the source tree";
    const std::string shipped = std::string(sources) + "/data/Constantes/scanbench_diag.cst";
    // A change to the shipped catalogue has to bring its new digest into the default text, or this
    // comparison no longer gives Conforme.
    EXPECT_EQ(ControleCatalogue(shipped, settings), EtatCatalogue::Conforme);
}

// The keys of a settings text by section: the values as written, spaces around the '=' dropped.
std::map<std::pair<std::string, std::string>, std::string> ClesDe(std::istream& texte)
{
    // Keyed by section and key with their case kept; a key written twice keeps its last value, and
    // one before the first section goes under an empty section name.
    std::map<std::pair<std::string, std::string>, std::string> cles;
    std::string section;
    for (std::string ligne; std::getline(texte, ligne);)
    {
        // Also takes off the CR that getline may leave from a CR LF line, which would hide a
        // closing bracket and make equal values differ.
        while (!ligne.empty() && std::isspace(static_cast<unsigned char>(ligne.back())))
            ligne.pop_back();
        // "[]" is too short to open a section and is passed over. Under "[A]", the line "K=1=2" is
        // cut at its first '=' and stores "1=2" for A and K; a line that starts with ';' stores
        // nothing.
        if (ligne.size() > 2 && ligne.front() == '[' && ligne.back() == ']')
            section = ligne.substr(1, ligne.size() - 2);
        else if (const std::size_t egal = ligne.find('='); egal != std::string::npos && ligne[0] != ';')
            cles[{section, ligne.substr(0, egal)}] = ligne.substr(egal + 1);
    }
    return cles;
}

// The program's shipped settings and the driver's constants both carry the wheel's geometry; a page
// that writes the program's values over the driver's moves the wheel off its filters.
TEST(ScanbenchIniDefautTest, AgreesWithTheDriversConstantsOnEveryKeyTheyShare)
{
    const char* sources = std::getenv("TQ_TEST_SOURCE_DIR");
    ASSERT_NE(sources, nullptr) << "run through ctest, which names the source tree";
    std::ifstream constantes(std::string(sources) + "/data/Tq4400/Constantes/tq4400data.cst");
    ASSERT_TRUE(constantes.is_open());
    std::istringstream reglages{std::string(ScanbenchIniDefaut())};
    const auto duPilote = ClesDe(constantes);
    const auto duProgramme = ClesDe(reglages);

    int communes = 0;
    // Walks the program's keys and looks each one up in the driver's; a key held by one side alone
    // is no disagreement. Values are compared as text, so 1 and 1.0 would differ.
    for (const auto& [cle, valeur] : duProgramme)
        if (const auto pilote = duPilote.find(cle); pilote != duPilote.end())
        {
            ++communes;
            EXPECT_EQ(valeur, pilote->second) << "[" << cle.first << "] " << cle.second;
        }
    // A renamed key or section would drop out of the comparison unnoticed, so this one pair has to
    // be present on both sides.
    EXPECT_TRUE(duProgramme.count({"FILTRE_PARAMS", "FILTRE_OFFSET"}) &&
                duPilote.count({"FILTRE_PARAMS", "FILTRE_OFFSET"}));
    EXPECT_GT(communes, 0);
}

struct IniCatalogueCase
{
    const char* name;
    bool catalogueExists;
    std::string recorded; // the settings file's CST_CHECKSUM value; "=" the true digest, "^" it in capitals
    EtatCatalogue expected;
    std::string message;
};

class ControleCatalogueTest : public ::testing::TestWithParam<IniCatalogueCase>
{
};

TEST_P(ControleCatalogueTest, ComparesTheDigestExactly)
{
    const IniCatalogueCase& c = GetParam();
    testsupport::TempFolder folder;
    // These bytes must have a digest with at least one letter, or the capitals case would record
    // the same text and compare equal.
    const std::string bytes = "[TEST_1]\nSEUIL=3\n";
    const std::string catalogue =
        c.catalogueExists ? folder.write("scanbench_diag.cst", bytes) : folder.file("scanbench_diag.cst");
    CMd5 md5;
    // The digest is worked out even when the catalogue is not written, so the Missing case shows
    // that the right digest does not help an absent file.
    std::string recorded = c.recorded;
    if (recorded == "=" || recorded == "^")
        recorded = md5.DigestBuffer(bytes.data(), bytes.size());
    if (c.recorded == "^")
        for (char& digit : recorded)
            digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    const std::string settings =
        folder.write("scanbench.ini", "[CST_CHECKSUM]\nSCANBENCH_DIAG=" + recorded + "\n");
    const EtatCatalogue etat = ControleCatalogue(catalogue, settings);
    EXPECT_EQ(etat, c.expected);
    EXPECT_EQ(MessageCatalogue(etat), c.message);
}

// Conforme needs a digest equal in case too. An empty recorded value counts as Different, since
// Absent is the answer for a missing catalogue.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControleCatalogueTest,
    ::testing::Values(
        IniCatalogueCase{"Matching", true, "=", EtatCatalogue::Conforme, ""},
        IniCatalogueCase{"InCapitals", true, "^", EtatCatalogue::Different, "Bad scanbench_diag.cst file"},
        IniCatalogueCase{"OtherFile", true, "d41d8cd98f00b204e9800998ecf8427e", EtatCatalogue::Different,
                         "Bad scanbench_diag.cst file"},
        IniCatalogueCase{"Empty", true, "", EtatCatalogue::Different, "Bad scanbench_diag.cst file"},
        IniCatalogueCase{"Missing", false, "=", EtatCatalogue::Absent, "No scanbench_diag.cst file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
