// The record and every file beside it or restored from it are rewritten through the one routine: the record
// flushed with its folder, a settings file or a test's file under its own lock, what a cut write left cleared
// under it, and a source read cut short never copied.
#include "CcdBench.h"
#include "DiagBench.h"

#include "rasterlib/Dib.h"
#include "scanner/CheminsDonnees.h"

#include "testsupport/Files.h"
#include "testsupport/FlushedRewrites.h"
#include "testsupport/LockWaiter.h"

#include "platform/durable_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Named apart: the tests of one folder are compiled in batches.
namespace record_durable
{

using InstalledSteps = platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps>;

// A temporary a rewrite of file cut short left beside it.
fs::path CutTemporary(const fs::path& file)
{
    const fs::path cut = file.parent_path() / ("." + file.filename().string() + ".0123456789abcdef.tmp");
    testsupport::write_file(cut, "half");
    return cut;
}

class RecordDurableTest : public ::testing::Test
{
  protected:
    RecordDurableTest()
    {
        bench.Serial();
        bench.Manager().Affecte_NomOperateur("Jeanne");
    }
    CDiagnosticManager& M() { return bench.Manager(); }
    std::string File() { return M().Donne_FichierDiagnostic(); }
    std::string Folder() { return M().Donne_Diagnostic(0)->GetResultFolder(); }

    DiagBench bench;
};

// A record written without a flush could be lost whole at a power cut, though its save said it was kept.
TEST_F(RecordDurableTest, TheRecordsSaveFlushesTheRecordAndItsFolder)
{
    testsupport::FlushedRewrites steps;
    {
        const InstalledSteps installed(&steps);
        bench.Test(8).Affecte_Resultat("OK");
        bench.Test(8).SetStateAccepted(false);
        ASSERT_TRUE(M().SaveDiagnosticFile());
    }
    ASSERT_TRUE(steps.rewritten(File()));
    EXPECT_TRUE(steps.durable(File()));
    for (const char* name : CDiagnosticManager::FICHIERS_DRIVER)
        EXPECT_TRUE(steps.durable(platform::join_path(Folder(), name))) << name;
}

// The Load's restore writes the driver's settings files the driver and other programs write too: each waits
// for another holder of its lock, then clears what a cut write left and takes the kept copy.
TEST_F(RecordDurableTest, TheRestoreWaitsForAnotherWriterOfEachSettingsFile)
{
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string kept = platform::join_path(Folder(), "Cod135.ini");
    ASSERT_TRUE(platform::profile_write(kept, "KEPT", "Copy", "1"));
    const std::string target = CheminDonneesDriver("Cod135.ini");
    const std::string before = testsupport::read_file(target);
    const fs::path cut = CutTemporary(target);
    bool loaded = false;
    EXPECT_TRUE(testsupport::waits_for_lock(
        platform::profile_lock_path(target), [&] { loaded = M().LoadDiagnosticFile(nullptr, File(), true); },
        [&]
        {
            EXPECT_EQ(testsupport::read_file(target), before);
            EXPECT_TRUE(fs::exists(cut));
        }));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(testsupport::read_file(target), testsupport::read_file(kept));
    EXPECT_FALSE(fs::exists(cut));
}

// A kept settings file that reads other than its size (a process file claims no bytes and gives some) is a
// failed read: traced, and the driver's file stays as it was.
TEST_F(RecordDurableTest, ASettingsCopyReadCutShortIsNotRestored)
{
    ASSERT_TRUE(M().SaveDiagnosticFile());
    const std::string kept = platform::join_path(Folder(), "Cod135.ini");
    fs::remove(kept);
    fs::create_symlink("/proc/self/status", kept);
    const std::string target = CheminDonneesDriver("Cod135.ini");
    const std::string before = testsupport::read_file(target);
    ASSERT_TRUE(M().LoadDiagnosticFile(nullptr, File(), true));
    EXPECT_EQ(testsupport::read_file(target), before);
    EXPECT_TRUE(bench.r.Traced("Copy of " + kept + " to " + target + " failed"));
}

// Every way a test keeps a file takes the file's lock, and clears under it the temporary a cut write of it
// left beside the record (a picture's too).
TEST_F(RecordDurableTest, ATestsFileWaitsForItsLockAndClearsWhatACutWriteLeft)
{
    CDiagnostic& test = bench.Test(8);
    fs::create_directories(Folder());
    CDib image(16, 8, 24);
    const struct
    {
        const char* name;
        std::function<bool(const std::string&)> keep;
    } writers[] = {
        {"Curve.txt", [&](const std::string& path) { return test.GardeTexte(path, "1.000\n", false); }},
        {"Dump.txt", [&](const std::string& path) { return test.GardeTexte(path, "a line\n", true); }},
        {"Picture.jpg", [&](const std::string& path) { return test.GardeJpeg(path, image); }},
        {"Picture.bmp", [&](const std::string& path) { return test.GardeBmp(path, image); }},
    };
    for (const auto& writer : writers)
    {
        const std::string path = platform::join_path(Folder(), writer.name);
        const fs::path cut = CutTemporary(path);
        bool kept = false;
        EXPECT_TRUE(testsupport::waits_for_lock(
            platform::profile_lock_path(path), [&] { kept = writer.keep(path); },
            [&]
            {
                EXPECT_FALSE(fs::exists(path)) << writer.name;
                EXPECT_TRUE(fs::exists(cut)) << writer.name;
            }))
            << writer.name;
        EXPECT_TRUE(kept) << writer.name;
        EXPECT_GT(fs::file_size(path), 0u) << writer.name;
        EXPECT_FALSE(fs::exists(cut)) << writer.name;
    }
}

// The offset sweep's file is kept as a test's file: under its lock, whole, the cut write's temporary cleared.
TEST(RecordDurableCcd, TheOffsetSweepKeepsItsFileAsEveryTestsFile)
{
    CcdBench b;
    b.Carrier(scannersim::SimCarrier::None);
    CDiagnostic& test = b.bench.Test(288);
    const std::string path = test.GetResultFolder() + "CANOffset_r4_p" +
                             std::to_string(b.bench.scanner->Donne_NbPixelsParLigne(4, 0)) + ".txt";
    const fs::path cut = CutTemporary(path);
    testsupport::FlushedRewrites steps;
    {
        const InstalledSteps installed(&steps);
        b.bench.Manager().Affecte_TestCourant(288);
        test.Run(b.bench.fenetre);
    }
    ASSERT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_TRUE(steps.durable(path));
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(path)).size(), 256u);
}

} // namespace record_durable
