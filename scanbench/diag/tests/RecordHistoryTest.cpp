// A record knows its own history: the copy it makes to the scanner's flash carries its identity and the
// count of writes it was taken at, and is never merged back into it by time. A record read only in part is a
// fault, never a record that holds less.
#include "PageDiagnosticBench.h"

#include "diag/HistoireRecord.h"

#include "testsupport/FailingReads.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;

// Named apart: the tests of one folder are compiled in batches.
namespace histoire_record
{

constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_SUPPLY = 8;
constexpr int TEST_LAMP = 11;
constexpr const char* SERIE = "07-12-0042";

class RecordHistoryTest : public PageBench, public ::testing::Test
{
  protected:
    std::map<std::string, std::string> Record() { return Lignes(FichierDe(SERIE)); }
    SHistoireRecord Histoire() { return SHistoireRecord::Lit(testsupport::read_file(FichierDe(SERIE))); }
};

TEST(HistoireRecordTest, ACopyIsInTheRecordByItsHistoryAndCount)
{
    SHistoireRecord record;
    record.id = "00000000000000aa";
    record.ecritures = 5;
    record.reprises["00000000000000bb"] = 3;
    const auto copie = [](const char* id, long long ecritures)
    {
        SHistoireRecord c;
        c.id = id;
        c.ecritures = ecritures;
        return c;
    };
    EXPECT_TRUE(record.Contient(copie("00000000000000aa", 5))) << "the copy it made at its count";
    EXPECT_TRUE(record.Contient(copie("00000000000000aa", 1)));
    EXPECT_FALSE(record.Contient(copie("00000000000000aa", 6))) << "ahead: the record restored from a backup";
    EXPECT_TRUE(record.Contient(copie("00000000000000bb", 3))) << "merged before";
    EXPECT_FALSE(record.Contient(copie("00000000000000bb", 4)));
    EXPECT_FALSE(record.Contient(copie("00000000000000cc", 1))) << "another PC's record";
    EXPECT_FALSE(record.Contient(SHistoireRecord{})) << "an older version's copy, without its history";

    const SHistoireRecord relu =
        SHistoireRecord::Lit("Operator;Bea\n" + record.Lignes() + "Lamp;'1-0;Unknown;\n");
    EXPECT_EQ(relu.id, record.id);
    EXPECT_EQ(relu.ecritures, 5);
    EXPECT_EQ(relu.reprises, record.reprises);
    EXPECT_TRUE(SHistoireRecord::Lit("Record_History;not hex\nRecord_Writes;9\n").id.empty());
    EXPECT_EQ(SHistoireRecord::Lit("Record_History;ab\nRecord_Writes;-3\n").ecritures, 0);
}

TEST(HistoireRecordTest, ACopyIsInTheRecordOnlyWhenTheRecordHoldsThatVeryWrite)
{
    SHistoireRecord record;
    record.NouvelleEcriture();
    const std::string premiere = record.jeton;
    record.copiees.insert(premiere);
    record.NouvelleEcriture();
    EXPECT_EQ(record.ecritures, 2);
    EXPECT_NE(record.jeton, premiere) << "each write its own token";

    SHistoireRecord copie = record;
    copie.jeton = premiere;
    copie.ecritures = 1;
    EXPECT_TRUE(record.Contient(copie)) << "a write the record lists as copied";
    copie.jeton = record.jeton;
    EXPECT_TRUE(record.Contient(copie)) << "the record's own file";
    copie.jeton = SHistoireRecord::NouvelId();
    copie.ecritures = 1;
    EXPECT_FALSE(record.Contient(copie)) << "same history, same count, another write: a fork";
    record.Reprend(copie);
    EXPECT_TRUE(record.Contient(copie)) << "merged once";

    SHistoireRecord ancienne = SHistoireRecord::Lit("Operator;Bea\nLamp;'1-0;Accepted;\n");
    EXPECT_TRUE(ancienne.id.empty());
    EXPECT_FALSE(record.Contient(ancienne)) << "an older version's copy";
    record.Reprend(ancienne);
    EXPECT_TRUE(record.Contient(ancienne)) << "named by its bytes";
    EXPECT_FALSE(record.Contient(SHistoireRecord::Lit("Operator;Bea\nLamp;'1-0;Rejected;\n")));

    const SHistoireRecord relu = SHistoireRecord::Lit("Operator;Bea\n" + record.Lignes());
    EXPECT_EQ(relu.jeton, record.jeton);
    EXPECT_EQ(relu.copiees, record.copiees);
    EXPECT_EQ(relu.prises, record.prises);
    EXPECT_TRUE(relu.Contient(copie));
    EXPECT_TRUE(relu.Contient(ancienne));
}

// A backup taken, Lamp Accepted and copied to the flash, the backup restored by hand and saved once (its
// count then the copy's again): the copy is not the record's, and its Lamp is merged at the next rebuild.
TEST_F(RecordHistoryTest, ARecordRestoredAndWrittenAgainIsAForkThatMergesTheFlashCopy)
{
    Montre(true);
    Identifie(SERIE);
    Moteur().ResetAndSaveResults();
    const std::string sauvegarde = bench.r.File("backup.txt");
    fs::copy_file(FichierDe(SERIE), sauvegarde);
    Attend();
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    SauveEnFlash();
    const long long copiee = Histoire().ecritures;
    fs::copy_file(sauvegarde, FichierDe(SERIE), fs::copy_options::overwrite_existing);
    while (Histoire().ecritures < copiee)
    {
        Attend();
        Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateAccepted(true);
    }
    ASSERT_EQ(Histoire().ecritures, copiee) << "the fork's count is the copy's";
    ASSERT_EQ(Etat(Record(), "Lamp"), "Unknown");

    Revient(Retour::Reconstruction);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsAccepted());
    Moteur().Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
    EXPECT_EQ(Etat(Record(), "Lamp"), "Accepted");
}

// An older version's flash copy, with no history of its own, dated ahead of a Reset: merged once, at the
// first meeting; a second Reset stands at every meeting after.
TEST_F(RecordHistoryTest, AnOlderVersionsFlashCopyIsMergedOnce)
{
    Montre(true);
    Identifie(SERIE);
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    std::string ancienne;
    for (const std::string& ligne : testsupport::split_lines(testsupport::read_file(FichierDe(SERIE))))
        if (!ligne.starts_with("Record_"))
            ancienne += ligne + "\n";
    const std::string copie = bench.r.File("older-version-copy.txt");
    testsupport::write_file(copie, ancienne);
    ASSERT_TRUE(bench.scanner->Flash_EcritFichiers({{128, copie}}));
    bench.r.clock.shiftWallTime(-std::chrono::hours(24));
    Moteur().ResetAndSaveResults();

    Revient(Retour::Reconstruction);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsAccepted()) << "merged by its time, once";
    Moteur().ResetAndSaveResults();
    for (int rencontre = 0; rencontre < 2; ++rencontre)
    {
        Revient(Retour::Reconstruction);
        EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsUnknown()) << rencontre;
        EXPECT_EQ(Etat(Record(), "Lamp"), "Unknown");
    }
}

// The clock ten minutes fast for a verdict that goes to the flash, then set right for a later one: a rebuild
// of the page and its next save keep the later verdict, though the flash copy dates the older one later.
TEST_F(RecordHistoryTest, TheFlashCopyOfThisRecordNeverOutranksItsLaterVerdict)
{
    Montre(true);
    Identifie(SERIE);
    bench.r.clock.shiftWallTime(std::chrono::minutes(10));
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    SauveEnFlash();
    bench.r.clock.shiftWallTime(-std::chrono::minutes(10));
    Attend();
    Alimentation(false);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsRejected());
    const long long ecritures = Histoire().ecritures;
    ASSERT_GT(ecritures, 1);

    Revient(Retour::Reconstruction);
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsRejected());
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(Etat(Record(), "Power Supply"), "Rejected");
    EXPECT_EQ(Histoire().ecritures, ecritures + 1) << "each write counted";
}

// A Reset made while the clock is a day behind, then the program started again: the scanner's flash copy
// made before the Reset brings none of its verdicts back.
TEST_F(RecordHistoryTest, AResetWithTheClockBehindSurvivesARestartWithTheOlderFlashCopy)
{
    Montre(true);
    Identifie(SERIE);
    Alimentation(true);
    ASSERT_TRUE(Lance(Moteur(), TEST_SUPPLY).IsAccepted());
    Moteur().Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
    SauveEnFlash();
    bench.r.clock.shiftWallTime(-std::chrono::hours(24));
    Moteur().ResetAndSaveResults();

    Revient(Retour::Redemarrage);
    EXPECT_EQ(Moteur().Donne_NumeroSerieScanner(), SERIE) << "the flash copy names the scanner";
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_SUPPLY)->IsUnknown());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_FIRMWARE)->IsUnknown());
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(Etat(Record(), "Power Supply"), "Unknown");
    EXPECT_EQ(Etat(Record(), "Check Firmware"), "Unknown");
}

struct CasCopieAutre
{
    const char* name;
    // What happens to the record after the copy to flash.
    std::function<void(const std::string& record, const std::string& sauvegarde)> change;
};

// A flash copy the record does not hold is merged by its times: the record restored from an older backup, by
// hand or by an older version that knew no history. Once merged, it is in the record.
TEST_F(RecordHistoryTest, AFlashCopyTheRecordDoesNotHoldIsMergedOnce)
{
    const CasCopieAutre cas[] = {
        {"RestoredFromAnOlderBackup", [](const std::string& record, const std::string& sauvegarde)
         { fs::copy_file(sauvegarde, record, fs::copy_options::overwrite_existing); }},
        {"RestoredByAnOlderVersionWithoutItsHistory",
         [](const std::string& record, const std::string& sauvegarde)
         {
             std::string sans;
             for (const std::string& ligne : testsupport::split_lines(testsupport::read_file(sauvegarde)))
                 if (!ligne.starts_with("Record_"))
                     sans += ligne + "\n";
             testsupport::write_file(record, sans);
         }},
    };
    for (const CasCopieAutre& c : cas)
    {
        SCOPED_TRACE(c.name);
        Montre(true);
        Identifie(SERIE);
        Moteur().ResetAndSaveResults();
        const std::string sauvegarde = bench.r.File(std::string("backup-") + c.name + ".txt");
        fs::copy_file(FichierDe(SERIE), sauvegarde, fs::copy_options::overwrite_existing);
        Attend();
        Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
        SauveEnFlash();
        c.change(FichierDe(SERIE), sauvegarde);
        ASSERT_EQ(Etat(Record(), "Lamp"), "Unknown");

        Revient(Retour::Reconstruction);
        EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsAccepted());
        Attend();
        Moteur().Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
        EXPECT_EQ(Etat(Record(), "Lamp"), "Accepted");

        // Merged once: a later Reset stands against the same copy, whatever the clock says.
        bench.r.clock.shiftWallTime(-std::chrono::hours(1));
        Moteur().ResetAndSaveResults();
        bench.r.clock.shiftWallTime(std::chrono::hours(1));
        Revient(Retour::Reconstruction);
        EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->IsUnknown());
    }
}

// A read of the record that fails part-way is a fault: the save writes nothing and says so once, and the
// verdicts past the failure stay on the page and in the file.
TEST_F(RecordHistoryTest, ARecordReadOnlyInPartIsAFaultNotAShorterRecord)
{
    Montre(true);
    Identifie(SERIE);
    for (int id : {100, 200, 300})
        Moteur().Donne_Diagnostic(id)->SetStateAccepted(true);
    const std::string avant = testsupport::read_file(FichierDe(SERIE));
    ASSERT_GT(avant.size(), 8192u);
    boites.shown.clear();
    {
        testsupport::FailingReads disque(FichierDe(SERIE), 4096);
        const testsupport::ScopedReads installe(&disque);
        Attend();
        Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
        Moteur().Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
        EXPECT_GT(disque.failures, 0);
    }
    EXPECT_EQ(testsupport::read_file(FichierDe(SERIE)), avant) << "written over a record read in part";
    EXPECT_EQ(Dites("Results not saved in " + FichierDe(SERIE)), 1) << "said once";
    EXPECT_EQ(Dites(": There was a hardware error.\n\n"), 1) << "its cause ends with one full stop";
    EXPECT_TRUE(Moteur().Donne_Diagnostic(TEST_LAMP)->EstNonSauve());
    for (int id : {100, 200, 300})
        EXPECT_TRUE(Moteur().Donne_Diagnostic(id)->IsAccepted()) << id;

    Moteur().Donne_Diagnostic(TEST_SUPPLY)->SetStateRejected(true);
    const std::map<std::string, std::string> lignes = Record();
    for (int id : {100, 200, 300})
        EXPECT_EQ(Etat(lignes, Moteur().Donne_Diagnostic(id)->Donne_Nom()), "Accepted") << id;
    EXPECT_EQ(Etat(lignes, "Lamp"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Check Firmware"), "Accepted");
    EXPECT_EQ(Etat(lignes, "Power Supply"), "Rejected");
}

// A disc's copy read only in part is not loaded: nothing on the page changes, and the technician is told.
TEST_F(RecordHistoryTest, ALoadOfACopyReadOnlyInPartChangesNothing)
{
    Montre(true);
    Identifie(SERIE);
    for (int id : {100, 200, 300})
        Moteur().Donne_Diagnostic(id)->SetStateAccepted(true);
    const std::string disque = bench.r.File("cd/Scanner_07-12-0042.txt");
    fs::create_directories(fs::path(disque).parent_path());
    fs::copy_file(FichierDe(SERIE), disque);
    Moteur().Donne_Diagnostic(200)->SetStateRejected(true);
    const std::string avant = testsupport::read_file(FichierDe(SERIE));
    boites.shown.clear();
    testsupport::FailingReads cd(disque, 4096, testsupport::FailingReads::How::Short);
    const testsupport::ScopedReads installe(&cd);

    EXPECT_FALSE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_TRUE(Moteur().Donne_Diagnostic(200)->IsRejected());
    EXPECT_TRUE(Moteur().Donne_Diagnostic(300)->IsAccepted());
    EXPECT_EQ(testsupport::read_file(FichierDe(SERIE)), avant);
    EXPECT_EQ(Dites("CFileStatus Status failed on " + disque), 1);
}

// A line of a test another version of the program knows is the record's too: a save and a Load keep it.
TEST_F(RecordHistoryTest, ASaveAndALoadKeepAnUnknownTestsLine)
{
    const std::string inconnue =
        "Future Check;'9-1;Accepted;OK;StartTime;2026-12-01_10:00:00;Endtime;2026-12-01_10:01:00;nbr "
        "Measures;0;";
    Montre(true);
    Identifie(SERIE);
    testsupport::write_file(FichierDe(SERIE), testsupport::read_file(FichierDe(SERIE)) + inconnue + "\n");
    Moteur().Donne_Diagnostic(TEST_LAMP)->SetStateAccepted(true);
    EXPECT_EQ(Record().count("Future Check"), 1u);
    EXPECT_EQ(Record()["Future Check"], inconnue);

    const std::string disque = bench.r.File("cd/Scanner_07-12-0042.txt");
    fs::create_directories(fs::path(disque).parent_path());
    fs::copy_file(FichierDe(SERIE), disque);
    ASSERT_TRUE(Moteur().LoadDiagnosticFile(nullptr, disque, false));
    EXPECT_EQ(Record()["Future Check"], inconnue);
    EXPECT_EQ(Etat(Record(), "Lamp"), "Accepted");
}

} // namespace histoire_record
