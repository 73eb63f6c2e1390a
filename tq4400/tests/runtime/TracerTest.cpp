/*
 * Checks CTracer through the log files it leaves in a temporary folder. An entry first waits in a
 * ring, where later entries push it out or a warning releases it with all that is held; it then
 * passes through a buffer to the file, written by the caller or by a writer thread. Settings are
 * read when a log file is opened, so a test writes them before it makes the tracer. Later tests
 * let four threads trace at once and check order, loss and rotation, and the last ones check the
 * keys and display form of CTracerOrigine.
 */
#include "runtime/Tracer.h"
#include "runtime/TracerOrigine.h"
#include "runtime/TracerTextes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace
{

// First line of a new log file: 87 characters and a newline, 88 bytes.
const std::string SEPARATOR(87, '=');

// Log file names carry the local date, so the expected names take it from platform::local_time as
// well.
std::string Today()
{
    const std::tm local = platform::local_time();
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

// Four threads each trace the lines "thread <t> entry <n>" and the tail at once, then the tracer ends, so
// every line has reached the files.
void TraceFromFourThreadsAndEnd(std::unique_ptr<CTracer>& tracer, int lines, const std::string& tail = "")
{
    // Each thread gets its own copy of t, which changes while earlier threads already run. The
    // tracer and the tail are shared by reference, which holds because the threads are joined
    // before this function returns.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&tracer, &tail, lines, t]
            {
                for (int n = 0; n < lines; ++n)
                    TraceInfo(tracer.get(), "Worker", "a.cpp", 1, "thread %d entry %d%s", t, n, tail.c_str());
            });
    for (auto& thread : threads)
        thread.join();
    // This must follow the joins, since a call still running would use a destroyed tracer. The
    // destruction writes out what the ring and the buffer still hold.
    tracer.reset();
}

// Gives each test a temporary root where the relative names passed to the tracer end up: settings
// in Parametres, logs in Logs. A setting changed after Make has no effect on the open file; it is
// taken at the next opening.
class TracerTest : public testing::Test
{
  protected:
    fs::path Settings() const { return m_Root.path() / "Parametres" / "Tracer.ini"; }
    // Names are the base, the date and an index of five digits, counted from 0 for the day.
    fs::path LogFile(int index) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "Test_%s_%05d.log", Today().c_str(), index);
        return m_Root.path() / "Logs" / name;
    }

    // A failed ASSERT leaves this function but not the test that called it; the test is still
    // reported as failed.
    void Set(const char* key, const char* value)
    {
        fs::create_directories(Settings().parent_path());
        ASSERT_TRUE(platform::profile_write(Settings().string(), "Tracer", key, value));
    }

    // Header reduced to the level tag and the origin, so lines compare exactly.
    void ShortHeader()
    {
        // The other keys keep their defaults, which show the type and the origin and omit the
        // thread id.
        for (const char* key : {"Header_Date", "Header_Time", "Header_Filename", "Header_Line"})
            Set(key, "0");
    }

    // Without arguments the caller of a trace writes the file itself, 20 files are kept, and a
    // file may reach 4194304 bytes, which the configuration report shows as 4096Ko.
    std::unique_ptr<CTracer> Make(bool writerThread = false, int filesKept = 20, int maxSize = 4194304)
    {
        return std::make_unique<CTracer>("Logs\\Test", "Parametres\\Tracer.ini", writerThread, false,
                                         filesKept, maxSize);
    }

    // Lines without the blanks that align them on the module's widest prefix.
    std::vector<std::string> Lines(int index = 0) const { return LinesOf(LogFile(index)); }
    static std::vector<std::string> LinesOf(const fs::path& file)
    {
        auto lines = testsupport::split_lines(testsupport::read_file(file));
        // A line made of blanks alone has no first other character; it is left as it is, where
        // npos would erase it entirely.
        for (auto& line : lines)
            line.erase(0, line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
        return lines;
    }

    // The fixture outlives the local variables of a test, so the folder still exists when a tracer
    // declared there writes its last lines.
    testsupport::TempRoot m_Root{"tq_runtime"};
};

} // namespace

TEST_F(TracerTest, FreshTracerWritesOnlyTheSeparator)
{
    auto tracer = Make();
    EXPECT_EQ(tracer->Donne_NomFichier(), LogFile(0).string());
    // The configuration report has been traced by now, but it waits in the ring, so the separator
    // is the whole file.
    EXPECT_EQ(testsupport::read_file(LogFile(0)), SEPARATOR + "\n");
}

TEST_F(TracerTest, OpeningWritesEverySettingBack)
{
    auto tracer = Make();
    const auto keys = platform::profile_keys(Settings().string(), "Tracer");
    const std::vector<std::string> expected = {
        "LX_Version",  "Show_Debug",  "Show_Info",       "Show_Warning",   "Output_Visual",
        "Header_Date", "Header_Time", "Header_Type",     "Header_Origin",  "Header_Thread",
        "Header_Line", "Header_Path", "Header_Filename", "Exclude_Origine"};
    // The order counts too: the keys appear in the file in the order in which they were written.
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(platform::profile_read(Settings().string(), "Tracer", "Show_Info"), "1");
    EXPECT_EQ(platform::profile_read(Settings().string(), "Tracer", "Show_Debug"), "0");
}

TEST_F(TracerTest, ConfigurationReportReachesTheFileAtDestruction)
{
    ShortHeader();
    // Destroying the tracer at once empties the ring, which is how the report reaches the file
    // without any warning.
    Make().reset();
    const auto lines = Lines();
    // One separator, 19 configuration lines and the information line of the destructor. The ring
    // test below relies on these 19.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], SEPARATOR);
    EXPECT_EQ(lines[1], "-Cfg Tracer     CTracer::CTracer()");
    EXPECT_EQ(lines[2], "-Cfg Tracer     CTracer file uses unbuffered output (setvbuf(_IONBF))");
    EXPECT_EQ(lines[3], "-Cfg Tracer     Software is not an LX version");
    EXPECT_EQ(lines[4], "-Cfg Tracer     CTracer max file size = 4096Ko");
    EXPECT_EQ(lines[5], "-Cfg Tracer     CTracer shows events 'Config'");
    EXPECT_EQ(lines[6], "-Cfg Tracer     CTracer hides events 'Debug'");
    EXPECT_EQ(lines[11], "-Cfg Tracer     CTracer header omits Date");
    EXPECT_EQ(lines[13], "-Cfg Tracer     CTracer header includes Type");
    EXPECT_EQ(lines[15], "-Cfg Tracer     CTracer header omits ThreadId");
    EXPECT_EQ(lines[19], "-Cfg Tracer     CTracer ignores Visual Trace");
    EXPECT_EQ(lines[20], "-Inf Tracer     CTracer::~Tracer()");
}

TEST_F(TracerTest, WarningWritesTheHeldContextInOrderOfArrival)
{
    ShortHeader();
    // The warning is written even though its kind is hidden, and it takes the hidden and the
    // excluded debug entries with it: the filters do not apply to held entries that a warning
    // releases.
    Set("Show_Warning", "0");
    Set("Exclude_Origine", "ScanLog");
    auto tracer = Make();
    TraceDebug(tracer.get(), "ScanScsi", "a.cpp", 1, "hidden debug");
    TraceDebug(tracer.get(), "ScanLog", "a.cpp", 2, "excluded debug");
    TraceInfo(tracer.get(), "ScanScsi", "a.cpp", 3, "info");
    TraceWarning(tracer.get(), "ScanScsi", "a.cpp", 4, "warning");
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 5u);
    // The configuration report was released by the same warning, so the four entries of interest
    // are the last ones.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"-Dbg ScanScsi   hidden debug", "-Dbg ScanLog    excluded debug",
                                        "-Inf ScanScsi   info", "#WRN ScanScsi   warning"}));
    EXPECT_EQ(lines[0], SEPARATOR);
    EXPECT_EQ(lines[1], "-Cfg Tracer     CTracer::CTracer()");
}

// Showing debug entries reduces the ring to one place: an entry is written when the next one
// pushes it out.
TEST_F(TracerTest, ShowDebugWritesEachEntryOneEntryLate)
{
    ShortHeader();
    Set("Show_Debug", "1");
    auto tracer = Make();
    const std::size_t before = Lines().size();
    TraceDebug(tracer.get(), "ScanScsi", "a.cpp", 1, "first");
    TraceDebug(tracer.get(), "ScanScsi", "a.cpp", 2, "second");
    auto lines = Lines();
    // The last configuration line was still waiting in the ring of one.
    ASSERT_EQ(lines.size(), before + 2);
    EXPECT_EQ(lines.back(), "-Dbg ScanScsi   first");
    TraceWarning(tracer.get(), "ScanScsi", "a.cpp", 3, "now");
    lines = Lines();
    // The warning releases "second" and is then written itself, without waiting.
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_EQ(lines[before + 2], "-Dbg ScanScsi   second");
    EXPECT_EQ(lines[before + 3], "#WRN ScanScsi   now");
}

TEST_F(TracerTest, ExcludedOriginsHoldOutOnlyTheirDebugEntries)
{
    ShortHeader();
    Set("Show_Debug", "1");
    // An empty name and a repeated one in the list must do no harm: each origin is reported once,
    // as the counts below check.
    Set("Exclude_Origine", "ScanScsi;ScanLog;;ScanScsi");
    auto tracer = Make();
    TraceDebug(tracer.get(), "ScanScsi", "a.cpp", 1, "scsi debug");
    TraceInfo(tracer.get(), "ScanLog", "a.cpp", 1, "log info");
    TraceDebug(tracer.get(), "ScanLog", "a.cpp", 1, "log debug");
    TraceDebug(tracer.get(), "ScanMode", "a.cpp", 1, "mode debug");
    // Pushes "mode debug" out of the ring of one. This last entry itself stays held.
    TraceInfo(tracer.get(), "ScanMode", "a.cpp", 1, "push");
    const std::string text = testsupport::read_file(LogFile(0));
    EXPECT_EQ(text.find("scsi debug"), std::string::npos);
    EXPECT_EQ(text.find("log debug"), std::string::npos);
    EXPECT_NE(text.find("log info"), std::string::npos);
    EXPECT_NE(text.find("mode debug"), std::string::npos);
    const auto lines = Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "-Cfg Tracer     CTracer will exclude 'ScanScsi' Debug events'"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "-Cfg Tracer     CTracer will exclude 'ScanLog' Debug events'"),
              1);
}

// Visibility is decided when an entry leaves the ring. "next" pushes "quiet" out, and it is
// dropped; "last" pushes "next" out, and it is written.
TEST_F(TracerTest, HiddenInfoIsDroppedWhenPushedOutOfTheRing)
{
    ShortHeader();
    Set("Show_Debug", "1");
    Set("Show_Info", "0");
    auto tracer = Make();
    TraceInfo(tracer.get(), "ScanMode", "a.cpp", 1, "quiet");
    TraceDebug(tracer.get(), "ScanMode", "a.cpp", 1, "next");
    TraceDebug(tracer.get(), "ScanMode", "a.cpp", 1, "last");
    const std::string text = testsupport::read_file(LogFile(0));
    EXPECT_EQ(text.find("quiet"), std::string::npos);
    EXPECT_NE(text.find("next"), std::string::npos);
}

TEST_F(TracerTest, FullRingPushesTheOldestOutAfter255NewerEntries)
{
    ShortHeader();
    auto tracer = Make();
    // The 19 configuration lines and these 236 entries make 255, which the ring holds without
    // writing any of them.
    for (int n = 0; n < 255 - 19; ++n)
        TraceInfo(tracer.get(), "ScanMode", "a.cpp", 1, "info %d", n);
    EXPECT_EQ(Lines().size(), 1u);
    // Entry 256 pushes out the oldest one, the first configuration line, and no other.
    TraceInfo(tracer.get(), "ScanMode", "a.cpp", 1, "one more");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "-Cfg Tracer     CTracer::CTracer()");
}

TEST_F(TracerTest, EntryLineCarriesTheHeaderParts)
{
    Set("Header_Thread", "1");
    auto tracer = Make();
    // The doubled percent must come out as a single one, so the line ends with "value 7%".
    TraceError(tracer.get(), "ScanScsi", "src.cpp", 42, "value %d%%", 7);
    const auto lines = Lines();
    // The blanks after the colon vary with the widest prefix traced so far in the process. The
    // origin fills ten columns and a blank follows, hence the three blanks after ScanScsi.
    const std::regex shape(
        R"(^src\.cpp\(42\): *\d{4}-\d\d-\d\d \d\d:\d\d:\d\d #ERR ScanScsi   t\d{4,} value 7%$)");
    EXPECT_TRUE(std::regex_match(lines.back(), shape)) << lines.back();
}

TEST_F(TracerTest, PrefixIsPaddedToTheWidestSeenInTheModule)
{
    // With date and time off, the level tag comes straight after the padded prefix, so its
    // position gives the width.
    Set("Header_Date", "0");
    Set("Header_Time", "0");
    auto tracer = Make();
    const std::string wide(200, 'w');
    TraceWarning(tracer.get(), "A", wide.c_str(), 1, "wide");
    TraceWarning(tracer.get(), "A", "n.cpp", 1, "narrow");
    const auto lines = Lines();
    const std::string& narrow = lines.back();
    EXPECT_EQ(narrow.find("n.cpp(1):"), 0u);
    // The widest prefix is the 200 characters and "(1):", 204 in all; the short one must be padded
    // up to the same column.
    EXPECT_EQ(narrow.find("#WRN "), wide.size() + 4);
}

TEST_F(TracerTest, MessageEndingWithNewlineGetsNoSecondOne)
{
    ShortHeader();
    auto tracer = Make();
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "ends\n");
    // The text passed for %s contains percent signs of its own, which must not be formatted a
    // second time.
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", "50% %d raw");
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "#WRN X          ends");
    EXPECT_EQ(lines.back(), "#WRN X          50% %d raw");
}

TEST_F(TracerTest, EmptyOriginShowsTenDots)
{
    ShortHeader();
    auto tracer = Make();
    TraceWarning(tracer.get(), "", "a.cpp", 1, "loaded");
    EXPECT_EQ(Lines().back(), "#WRN .......... loaded");
}

TEST_F(TracerTest, NullTracerIgnoresEveryCall)
{
    TraceConfig(nullptr, "X", "a.cpp", 1, "nothing %d", 1);
    TraceInfo(nullptr, "X", "a.cpp", 1, "nothing");
    TraceDebug(nullptr, "X", "a.cpp", 1, "nothing");
    TraceWarning(nullptr, "X", "a.cpp", 1, "nothing");
    TraceError(nullptr, "X", "a.cpp", 1, "nothing");
    TraceAbort(nullptr, "X", "a.cpp", 1, "nothing");
    // No folder was made, so the calls did not create a tracer of their own either.
    EXPECT_FALSE(fs::exists(m_Root.path() / "Logs"));
}

TEST_F(TracerTest, DestructionClearsTheCurrentTracerOnlyWhenItIsCurrent)
{
    auto current = Make();
    auto other =
        std::make_unique<CTracer>("Logs\\Other", "Parametres\\Tracer.ini", false, false, 20, 4194304);
    EXPECT_EQ(SetTracer(current.get()), current.get());
    EXPECT_EQ(GetTracer(), current.get());
    // This tracer was not the current one, so its end must leave the registered pointer alone. The
    // end of the current one must clear it, or GetTracer would return a dangling pointer.
    other.reset();
    EXPECT_EQ(GetTracer(), current.get());
    current.reset();
    EXPECT_EQ(GetTracer(), nullptr);
}

TEST_F(TracerTest, LxVersionWritesNothingToTheFile)
{
    Set("LX_Version", "1");
    auto tracer = Make();
    TraceConfig(tracer.get(), "X", "a.cpp", 1, "config");
    TraceError(tracer.get(), "X", "a.cpp", 1, "error");
    tracer->Flush();
    tracer.reset();
    EXPECT_TRUE(fs::exists(LogFile(0)));
    // The file is created but stays empty: neither the separator nor an error is written, not even
    // by Flush or the destructor.
    EXPECT_EQ(testsupport::read_file(LogFile(0)), "");
}

TEST_F(TracerTest, FileGrownPastTheMaximumRotatesAtTheNextFlush)
{
    ShortHeader();
    Set("Show_Debug", "1");
    auto tracer = Make(false, 20, 4096);
    // The loop ends with the warning that takes the file past 4096 bytes. Each warning is written
    // before its call returns, so the size read here is up to date.
    while (fs::file_size(LogFile(0)) <= 4096)
        TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", std::string(100, 'r').c_str());
    // The name has already moved on to the next index when that call is over.
    EXPECT_EQ(tracer->Donne_NomFichier(), LogFile(1).string());
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "in the new file");
    EXPECT_EQ(Lines(1).back(), "#WRN X          in the new file");
}

// Each opening takes the settings file as it is then, however little it changed since the last one read and
// wrote it back: an edit is read, a removed file is written back.
TEST_F(TracerTest, EachOpeningTakesTheSettingsFileAsItIsThen)
{
    ShortHeader();
    // A maximum of 200 bytes is less than the 250 characters of the line in rotate, so each call
    // of rotate changes the file.
    auto tracer = Make(false, 20, 200);
    // A line past the file's maximum: the next one goes to a new file, opened with the settings of then.
    auto rotate = [&tracer]
    {
        const std::string before = tracer->Donne_NomFichier();
        TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", std::string(250, 'r').c_str());
        EXPECT_NE(tracer->Donne_NomFichier(), before) << "the file rotated";
    };
    // The last line of the file open when the text was traced.
    auto lastLine = [&tracer](const char* text)
    {
        // The name is taken before tracing, because this line may itself take the file past its
        // maximum and change the name.
        const std::string file = tracer->Donne_NomFichier();
        TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", text);
        const auto lines = LinesOf(file);
        return lines.empty() ? std::string() : lines.back();
    };
    // A first rotation makes the tracer read and write back the settings once more before the edit
    // below.
    rotate();
    // The file open now keeps its old header; the rotation that follows opens one with the edited
    // setting.
    Set("Header_Type", "0");
    rotate();
    EXPECT_EQ(lastLine("edited"), "X          edited");

    fs::remove(Settings());
    rotate();
    EXPECT_EQ(platform::profile_read(Settings().string(), "Tracer", "Header_Type"), "1");
    const std::string line = lastLine("written back");
    // The removed file also held the short header, so the date and file parts are back at the
    // start of the line and the end alone is compared.
    EXPECT_TRUE(line.ends_with("#WRN X          written back")) << line;
}

TEST_F(TracerTest, FileAtExactlyTheMaximumStaysInUse)
{
    ShortHeader();
    // The maximum is set to the 88 bytes that the separator and its newline take. Rotation needs a
    // size above the maximum, so a file that equals it stays open.
    const int size = static_cast<int>(SEPARATOR.size() + 1);
    auto tracer = Make(false, 20, size);
    tracer->Flush();
    EXPECT_EQ(fs::file_size(LogFile(0)), static_cast<std::uintmax_t>(size));
    EXPECT_EQ(tracer->Donne_NomFichier(), LogFile(0).string());
}

TEST_F(TracerTest, OpeningKeepsFilesKeptMinusOneOlderFiles)
{
    fs::create_directories(m_Root.path() / "Logs");
    // Write times an hour apart, all in the past, give the files a definite age order whatever the
    // speed of the loop.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(100);
    for (int n = 0; n < 25; ++n)
    {
        const fs::path old =
            m_Root.path() / "Logs" / ("Test_2001-01-01_" + std::to_string(10000 + n) + ".log");
        std::ofstream(old) << "old";
        fs::last_write_time(old, base + std::chrono::hours(n));
    }
    // Another base name: it is neither counted nor removed, and it sorts before the Test files.
    std::ofstream(m_Root.path() / "Logs" / "Other_2001-01-01_00000.log") << "keep";
    auto tracer = Make();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(m_Root.path() / "Logs"))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The new file and 19 older ones make the 20 kept, and the Other file makes 21. The six
    // oldest, 10000 to 10005, are gone, so 10006 comes first among the Test files.
    EXPECT_EQ(left.size(), 21u);
    EXPECT_EQ(left.front(), "Other_2001-01-01_00000.log");
    EXPECT_EQ(left[1], "Test_2001-01-01_10006.log");
}

TEST_F(TracerTest, FilesKeptBelowTwoKeepsTwo)
{
    fs::create_directories(m_Root.path() / "Logs");
    for (int n = 0; n < 3; ++n)
        std::ofstream(m_Root.path() / "Logs" / ("Test_2001-01-01_0000" + std::to_string(n) + ".log"))
            << "old";
    // One file kept is asked for, yet the new file and one of the three old ones remain.
    auto tracer = Make(false, 1);
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_Root.path() / "Logs"))
        ++count;
    EXPECT_EQ(count, 2);
}

TEST_F(TracerTest, NextFreeIndexOfTheDayIsChosen)
{
    fs::create_directories(m_Root.path() / "Logs");
    std::ofstream(LogFile(0)) << "";
    std::ofstream(LogFile(1)) << "";
    auto tracer = Make();
    EXPECT_EQ(tracer->Donne_NomFichier(), LogFile(2).string());
}

TEST_F(TracerTest, EveryIndexOfTheDayTakenAppendsToTheLastOne)
{
    fs::create_directories(m_Root.path() / "Logs");
    // The day's 99,999 empty files, named as LogFile names them, each made by one call.
    const std::string dossier = (m_Root.path() / "Logs").string();
    const std::string jour = Today();
    // Indexes 0 to 99998 are taken, so no free one is left for the tracer.
    for (int index = 0; index < 99999; ++index)
    {
        char nom[4096];
        std::snprintf(nom, sizeof nom, "%s/Test_%s_%05d.log", dossier.c_str(), jour.c_str(), index);
        const int fichier = ::open(nom, O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fichier, 0) << nom;
        ::close(fichier);
    }
    std::ofstream(LogFile(99998)) << "kept\n";
    // The limit of 200000 kept files is above the number present. A smaller one would remove old
    // files, and the opening would no longer meet a full day.
    auto tracer = Make(false, 200000);
    EXPECT_EQ(tracer->Donne_NomFichier(), LogFile(99998).string());
    EXPECT_FALSE(fs::exists(LogFile(99999)));
    // The old content is still there in front of the separator, which shows that the file was
    // opened to append.
    EXPECT_EQ(testsupport::read_file(LogFile(99998)), "kept\n" + SEPARATOR + "\n");
}

TEST_F(TracerTest, EmptyNamesTakeTheProgramAndTheRootSettings)
{
    auto tracer = std::make_unique<CTracer>("", "", false, false, 20, 4194304);
    EXPECT_EQ(tracer->Donne_NomFichierIni(), (m_Root.path() / "Tracer.ini").string());
    EXPECT_TRUE(fs::exists(m_Root.path() / "Tracer.ini"));
    // The expected base name is that of the running program without its extension, read from the
    // link Linux keeps for the process.
    const std::string program = fs::read_symlink("/proc/self/exe").stem().string();
    EXPECT_EQ(fs::path(tracer->Donne_NomFichier()).filename().string().rfind(program + "_", 0), 0u);
    EXPECT_EQ(fs::path(tracer->Donne_NomFichier()).parent_path(), m_Root.path());
}

const char* const OVERFLOW_WARNING = "#WRN Tracer     FLUSH BECAUSE CTRACER SIZE EXEED 256Ko";

TEST_F(TracerTest, OversizedBufferIsFlushedWithAWarning)
{
    ShortHeader();
    auto tracer = Make(false);
    // 600000 characters are far above the 256Ko named in the warning, so a single call overflows
    // the buffer.
    const std::string huge(600000, 'h');
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", huge.c_str());
    const std::string text = testsupport::read_file(LogFile(0));
    ASSERT_NE(text.find(huge), std::string::npos);
    EXPECT_GT(text.find(OVERFLOW_WARNING), text.find(huge)) << "the warning follows the text it flushed";
}

// A caller that fills the writer thread's buffer does not wait for the disk: the thread is woken and writes
// it at once, long before its next second.
TEST_F(TracerTest, WriterThreadWritesAFullBufferAtOnceInsteadOfTheCaller)
{
    // The clock, its scope and the participant are declared before the tracer, so they are
    // destroyed after it and the writer thread ends while the virtual clock is still in place.
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    platform::ClockParticipant participant;
    ShortHeader();
    auto tracer = Make(true);
    // Lets the writer thread finish its first write and go to sleep, so the text found below can
    // only come from its being woken.
    Sleep(50);
    const std::string huge(600000, 'h');
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "%s", huge.c_str());
    // Time moves only once the woken writer thread has written and waits again.
    Sleep(1);
    const std::string text = testsupport::read_file(LogFile(0));
    EXPECT_NE(text.find(huge), std::string::npos);
    // The overflow warning may still be in the buffer after the first write; the flush brings it
    // to the file before its place is checked.
    tracer->Flush();
    const std::string flushed = testsupport::read_file(LogFile(0));
    EXPECT_GT(flushed.find(OVERFLOW_WARNING), flushed.find(huge))
        << "the warning follows the text it flushed";
}

TEST_F(TracerTest, WriterThreadLeavesTheWriteToItself)
{
    ShortHeader();
    auto tracer = Make(true);
    // Writes what is pending, so that the size taken next does not include it.
    tracer->Flush();
    const std::size_t before = testsupport::read_file(LogFile(0)).size();
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "buffered");
    // The destruction must still write the buffer, whether or not the writer thread got to it
    // before.
    tracer.reset();
    const std::string text = testsupport::read_file(LogFile(0));
    EXPECT_GT(text.size(), before);
    EXPECT_NE(text.find("#WRN X          buffered"), std::string::npos);
}

TEST_F(TracerTest, WriterThreadWritesTheBufferOnceASecondInsteadOfTheCaller)
{
    platform::VirtualClock clock;
    platform::ScopedClock scope(clock);
    platform::ClockParticipant participant;
    ShortHeader();
    auto tracer = Make(true);
    // Time moves only once the writer thread sleeps too: its first write is behind it.
    Sleep(50);
    const std::size_t before = testsupport::read_file(LogFile(0)).size();
    TraceWarning(tracer.get(), "X", "a.cpp", 1, "waiting");
    // The line is in the buffer and the file has not grown: the caller has left the write to the
    // thread.
    EXPECT_GT(tracer->Donne_LongueurTampon(), 0u);
    EXPECT_EQ(testsupport::read_file(LogFile(0)).size(), before);
    // Completes the second of virtual time after which the thread writes by itself.
    Sleep(1000);
    EXPECT_EQ(tracer->Donne_LongueurTampon(), 0u);
    EXPECT_NE(testsupport::read_file(LogFile(0)).find("#WRN X          waiting"), std::string::npos);
}

TEST_F(TracerTest, MissingLogFolderAccessKeepsTracing)
{
    fs::create_directories(m_Root.path() / "Logs");
    // A plain file bears the name of the log folder, so the folder cannot be created and no log
    // file can be opened.
    std::ofstream(m_Root.path() / "Blocked") << "a file where a folder should be";
    auto tracer =
        std::make_unique<CTracer>("Blocked\\Test", "Parametres\\Tracer.ini", false, false, 20, 4194304);
    EXPECT_FALSE(fs::exists(tracer->Donne_NomFichier()));
    const std::string huge(300000, 'h');
    // Four times 300000 characters, with nowhere to write them: the buffer must stay within its
    // maximum instead of growing with each call.
    for (int n = 0; n < 4; ++n)
    {
        TraceError(tracer.get(), "X", "a.cpp", 1, "%s", huge.c_str());
        EXPECT_LE(tracer->Donne_LongueurTampon(), CTracer::TAILLE_MAX_TAMPON);
    }
    tracer->Flush();
}

TEST_F(TracerTest, ManyThreadsWriteWholeLines)
{
    ShortHeader();
    Set("Show_Debug", "1");
    auto tracer = Make();
    TraceFromFourThreadsAndEnd(tracer, 200);
    const auto lines = Lines();
    const auto workers =
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) {
                          // The whole line has to match, so two lines run together or one cut in
                          // the middle are not counted, and the total falls below 4 * 200.
                          return std::regex_match(line, std::regex(R"(-Inf Worker     thread \d entry \d+)"));
                      });
    EXPECT_EQ(workers, 800);
}

// Without a writer thread a caller reads the log right after its call (a test's failure text, a
// technician's tail): its line is in the file when the call returns, even while others write.
TEST_F(TracerTest, ACallsLineIsInTheFileWhenItReturns)
{
    ShortHeader();
    auto tracer = Make();
    // Counted by the threads and checked once after the joins.
    std::atomic<int> missing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this, &tracer, &missing, t]
            {
                for (int n = 0; n < 300; ++n)
                {
                    TraceWarning(tracer.get(), "Worker", "a.cpp", 1, "thread %d entry %d", t, n);
                    // The newline is part of the search, otherwise "entry 1" would also be found
                    // in "entry 10".
                    const std::string line =
                        "thread " + std::to_string(t) + " entry " + std::to_string(n) + "\n";
                    if (testsupport::read_file(LogFile(0)).find(line) == std::string::npos)
                        ++missing;
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(missing.load(), 0);
}

// Rotations while four threads trace: the text of a caller that finds the file busy is written by the
// thread writing, into whichever file is open then, never lost nor written twice.
class TracerRotationTest : public TracerTest, public testing::WithParamInterface<bool>
{
};

TEST_P(TracerRotationTest, EveryLineReachesOneFileOnce)
{
    ShortHeader();
    Set("Show_Debug", "1");
    // 2 MB of text: the writer thread's buffer overflows four times, the callers' files rotate often.
    auto tracer = Make(GetParam(), 1000, 65536);
    TraceFromFourThreadsAndEnd(tracer, 500, " " + std::string(1000, 'p'));
    std::vector<std::string> seen;
    // Indexes are used without a gap, so the first missing file ends the search. With 1000 files
    // kept, no rotation removes one before it is read.
    for (int index = 0; fs::exists(LogFile(index)); ++index)
        for (const std::string& line : Lines(index))
            if (line.starts_with("-Inf Worker"))
                seen.push_back(line);
    EXPECT_TRUE(fs::exists(LogFile(2))) << "the files rotated";
    // Sorting brings equal lines together. 2000 lines, 4 * 500, with no equal neighbours mean that
    // none is lost or repeated.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a line written twice";
}

INSTANTIATE_TEST_SUITE_P(WriterThreadOrCallers, TracerRotationTest, testing::Bool());

// Four threads tracing at once: the files, in the order of their indexes, hold every line whole, once, and
// each thread's lines in the order it traced them, without a gap or a stray byte between lines, whether the
// callers or a writer thread write, and whether the files rotate or not.
struct ConcurrentCase
{
    const char* name;
    bool writerThread;
    int maxSize;
    // The writer thread's buffer is one flush, which a file takes whole before it rotates.
    int leastFiles;
};

class TracerConcurrentOrderTest : public TracerTest, public testing::WithParamInterface<ConcurrentCase>
{
};

TEST_P(TracerConcurrentOrderTest, EachThreadsLinesAreWholeOnceAndInTheirOrder)
{
    ShortHeader();
    Set("Show_Debug", "1");
    auto tracer = Make(GetParam().writerThread, 100000, GetParam().maxSize);
    TraceFromFourThreadsAndEnd(tracer, 400, " " + std::string(60, 'q'));
    const std::regex worker(R"(-Inf Worker     thread (\d) entry (\d+) q{60})");
    // The next entry number expected from each thread. It runs on from one file to the next, so a
    // gap or a swap across a rotation shows too.
    int next[4] = {0, 0, 0, 0};
    int files = 0;
    for (int index = 0; fs::exists(LogFile(index)); ++index, ++files)
    {
        const std::string text = testsupport::read_file(LogFile(index));
        ASSERT_EQ(text.find('\0'), std::string::npos) << LogFile(index) << " holds a byte never written";
        ASSERT_TRUE(text.empty() || text.back() == '\n') << LogFile(index) << " ends inside a line";
        for (const std::string& line : LinesOf(LogFile(index)))
        {
            std::smatch match;
            // Separators and the tracer's own lines come between those of the workers and are
            // passed over.
            if (!line.starts_with("-Inf Worker"))
                continue;
            ASSERT_TRUE(std::regex_match(line, match, worker)) << line;
            const int thread = std::stoi(match[1]);
            EXPECT_EQ(std::stoi(match[2]), next[thread]) << "thread " << thread << " in " << LogFile(index);
            // Continues from the number found, so one missing line is reported once and not again
            // for each line after it.
            next[thread] = std::stoi(match[2]) + 1;
        }
    }
    for (int thread = 0; thread < 4; ++thread)
        EXPECT_EQ(next[thread], 400) << "thread " << thread;
    EXPECT_GE(files, GetParam().leastFiles);
}

// The 1600 lines take about 150 KB, some 18 files of 8192 bytes when the callers write. This can
// fit in the writer thread's buffer of 256Ko and go out in few flushes, so two files are enough
// there.
INSTANTIATE_TEST_SUITE_P(Writes, TracerConcurrentOrderTest,
                         testing::Values(ConcurrentCase{"Callers", false, 4194304, 1},
                                         ConcurrentCase{"CallersRotating", false, 8192, 10},
                                         ConcurrentCase{"WriterThread", true, 4194304, 1},
                                         ConcurrentCase{"WriterThreadRotating", true, 8192, 2}),
                         [](const testing::TestParamInfo<ConcurrentCase>& info) { return info.param.name; });

// A tracer kept by a static object is destroyed at exit after the objects of the thread that made it,
// and its destruction still traces: what the thread kept for its calls must not be used once gone.
TEST_F(TracerTest, ATracerDestroyedAtExitStillTracesAfterItsThreadsObjectsAreGone)
{
    // In this style the child process runs the program again from the start instead of going on
    // from a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit destroys the thread-local objects of the calling thread first and the static ones
    // after them, so the static tracer ends in the order under test. A crash in its destructor
    // would end the child by a signal and not with code 0.
    EXPECT_EXIT(
        {
            static std::unique_ptr<CTracer> tracer;
            tracer = Make();
            // Past the ring's depth: each call pushes an older entry out.
            for (int i = 0; i < 300; ++i)
                TraceInfo(tracer.get(), "Test", __FILE__, __LINE__, "entry %d", i);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// Without a writer thread each call is a flush of its own, even when one write carries the lines of several
// callers: a file ends with the line that took it past its maximum, and nothing is written to it after.
TEST_F(TracerTest, FourCallersNeverWriteToAFilePastItsMaximum)
{
    ShortHeader();
    Set("Show_Debug", "1");
    constexpr int maxSize = 2048;
    auto tracer = Make(false, 100000, maxSize);
    TraceFromFourThreadsAndEnd(tracer, 400, " " + std::string(150, 'p'));
    int files = 0;
    // Looking one index ahead leaves out the last file, which may still be below its maximum.
    for (int index = 0; fs::exists(LogFile(index + 1)); ++index, ++files)
    {
        const std::string text = testsupport::read_file(LogFile(index));
        ASSERT_GT(text.size(), static_cast<std::size_t>(maxSize)) << LogFile(index);
        // The search starts before the final newline, so it finds the one that ends the line
        // before the last. In a file of one line it finds none, and npos + 1 gives 0, the start of
        // that line.
        const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
        // The last line began at or below 2048 bytes, so the file was not yet past its maximum
        // when that line was added.
        EXPECT_LE(lastLine, static_cast<std::size_t>(maxSize))
            << LogFile(index) << " written past its maximum";
    }
    EXPECT_GE(files, 10) << "the files rotated";
}

// Two origins and whether their keys must be equal.
struct OriginCase
{
    const char* name;
    const char* first;
    const char* second;
    bool sameKey;
};

class TracerOrigineKey : public testing::TestWithParam<OriginCase>
{
};

TEST_P(TracerOrigineKey, KeysMatchMappedWords)
{
    const CTracerOrigine first(GetParam().first);
    const CTracerOrigine second(GetParam().second);
    EXPECT_EQ(first.Donne_Cle() == second.Donne_Cle(), GetParam().sameKey);
}

// A key covers ten characters: ScanScsiReX and ScanScsiReY differ at the eleventh and match.
// Characters without a code of their own, such as - and +, become the same blank. 0xE1 without its
// top bit is 0x61, the letter a. The last pair shows the key going on after 0x7F, where the
// display form stops.
INSTANTIATE_TEST_SUITE_P(Words, TracerOrigineKey,
                         testing::Values(OriginCase{"SameWord", "ScanScsi", "ScanScsi", true},
                                         OriginCase{"DifferAfterTenth", "ScanScsiReX", "ScanScsiReY", true},
                                         OriginCase{"DifferInBlankedCharacter", "Scan-Log", "Scan+Log", true},
                                         OriginCase{"DifferInLetter", "ScanLog", "ScanLug", false},
                                         OriginCase{"DifferInCase", "scanlog", "ScanLog", false},
                                         OriginCase{"HighByteMapsAsLowSeven", "Sc\xE1n", "Scan", true},
                                         OriginCase{"PrefixIsNotEqual", "Scan", "ScanL", false},
                                         OriginCase{"KeyGoesOnPastTheDisplayEnd",
                                                    "Ab\x7F"
                                                    "cd",
                                                    "Ab\x7F"
                                                    "xy",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TracerOrigine, DisplayFormIsTheMappedFirstTenCharacters)
{
    EXPECT_STREQ(CTracerOrigine("ScanScsiReXYZ").Donne_Affichage(), "ScanScsiRe");
    EXPECT_STREQ(CTracerOrigine("Scan-Log.1").Donne_Affichage(), "Scan Log.1");
    // The literal is split because a hexadecimal escape takes all the hex digits that follow:
    // "\x7Fcd" would be read as one character.
    EXPECT_STREQ(CTracerOrigine("Ab\x7F"
                                "cd")
                     .Donne_Affichage(),
                 "Ab");
    // An empty or null origin is displayed as ten dots, although its key is 0.
    EXPECT_STREQ(CTracerOrigine("").Donne_Affichage(), "..........");
    EXPECT_STREQ(CTracerOrigine(nullptr).Donne_Affichage(), "..........");
    EXPECT_EQ(CTracerOrigine("").Donne_Cle(), 0u);
}

TEST(TracerOrigine, KeyPacksSixBitCodesFirstCharacterHighest)
{
    // Ten codes of six bits take 60 bits, so the first is shifted by 9 * 6 = 54 and the second by
    // 48. A has code 1, so its key is 1 shifted by 54.
    EXPECT_EQ(CTracerOrigine("A").Donne_Cle(), std::uint64_t{1} << 54);
    EXPECT_EQ(CTracerOrigine("_9").Donne_Cle(), (std::uint64_t{63} << 54) | (std::uint64_t{62} << 48));
}
