/*
 * Checks the trace entries left behind when a simulated scanner fails a command or a read, and
 * when a ping succeeds. Each test installs a simulated scanner named "Trace", starts a tracer,
 * opens the command set or the bare link under that name, makes one call and searches the
 * collected lines. The simulation is declared before the scanner or link, so it exists when the
 * name is looked up and outlives its user. Faults are set before the call they should hit.
 */
#include "ScannerDeTest.h"
#include "SimulatedScanners.h"

#include "runtime/TracerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// The texts of the entries, without their "file(line): " prefix.
std::vector<std::string> TextesTraces(CurrentTestTracer& tracer)
{
    std::vector<std::string> textes;
    for (const auto& ligne : tracer.LinesAfterReport())
    {
        // The first "): " closes the prefix, and 3 is its length. A line without it is kept whole.
        const auto fin = ligne.find("): ");
        std::string texte = fin == std::string::npos ? ligne : ligne.substr(fin + 3);
        // "tag origin text", the origin padded to a common width: keep one blank after it.
        const auto debutOrigine = texte.find_first_not_of(' ', 4);
        // The searches chain: once one gives npos the following ones do too, and the entry is then
        // kept as it is. For "-Dbg ScanScsi   Ping()" the origin runs from 5 to 13 and the result
        // is "-Dbg ScanScsi Ping()".
        const auto finOrigine = texte.find(' ', debutOrigine);
        const auto debutTexte = texte.find_first_not_of(' ', finOrigine);
        if (debutOrigine != std::string::npos && finOrigine != std::string::npos &&
            debutTexte != std::string::npos)
            texte = texte.substr(0, 5) + texte.substr(debutOrigine, finOrigine - debutOrigine) + " " +
                    texte.substr(debutTexte);
        textes.push_back(texte);
    }
    return textes;
}

bool ContientTexte(const std::vector<std::string>& textes, const std::string& attendu)
{
    for (const auto& t : textes)
        if (t.find(attendu) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(LinkTrace, FailedStatusLogsTheBlockTheErrorTextAndTheResult)
{
    SimulatedScanners sims({{"Trace"}});
    CurrentTestTracer tracer;
    CScannerDeTest scanner(nullptr, "Trace");
    sims.Scanner(0)->FailCommand(0x1003, 0x32, 1);
    std::int32_t type = 0;
    EXPECT_FALSE(scanner.FC_Status_Type(&type));
    const auto textes = TextesTraces(tracer);
    EXPECT_TRUE(ContientTexte(textes, "-Dbg ScanScsi")) << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTexte(textes, "FC_Status_Type()"));
    EXPECT_TRUE(ContientTexte(textes, "#ERR ScanScsiRe"));
    // Command 0x32 is traced in decimal as 50, and length 4 is the size of the int32 read. The
    // text stops at "pData=" because the address varies.
    EXPECT_TRUE(ContientTexte(textes, "Status(cmd=50, param1=0, param2=0, length=4, pData="));
    EXPECT_TRUE(ContientTexte(textes, "ScanScsiRe temp"));
    EXPECT_TRUE(ContientTexte(textes, "[Status] result = 00000000"));
}

TEST(LinkTrace, FailedControlLogsTheErrorTextAndTheResult)
{
    SimulatedScanners sims({{"Trace"}});
    CurrentTestTracer tracer;
    CScannerDeTest scanner(nullptr, "Trace");
    sims.Scanner(0)->FailCommand(0x1002, 0x23, 1);
    EXPECT_FALSE(scanner.FL_Control_Lampe(12000, false, 0));
    const auto textes = TextesTraces(tracer);
    EXPECT_TRUE(ContientTexte(textes, "ScanLampe FL_Control_Lampe(12000,0,0)"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTexte(textes, "ScanScsiRe temp"));
    EXPECT_TRUE(ContientTexte(textes, "[Control] result = 00000000"));
    // Comparing the whole vector also proves that no second error was signalled.
    EXPECT_EQ(scanner.gsErreurs, (std::vector<std::pair<int, int>>{{0xC002, 0}}));
}

TEST(LinkTrace, FailedReadChunkWritesTheBanner)
{
    SimulatedScanners sims({{"Trace"}});
    CurrentTestTracer tracer;
    CTQScsiEmbarque lien("Trace");
    // The banner below places the failure at offset 65536 of 100000, with 100000 - 65536 = 34464
    // bytes still to read.
    sims.Scanner(0)->FailReadChunk(2);
    std::vector<std::uint8_t> tampon(100000);
    EXPECT_FALSE(lien.LitDonnees(tampon.data(), 100000, 0));
    const auto textes = TextesTraces(tracer);
    EXPECT_TRUE(ContientTexte(textes, std::string(73, '*'))) << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTexte(textes, "*                ERREUR USB/SCSI PENDANT LA LECTURE DES DATAS"));
    EXPECT_TRUE(ContientTexte(textes, "MaxLen=100000 Offset=65536 (Size=34464)"));
    EXPECT_TRUE(ContientTexte(textes, "[Read10] result = "));
}

TEST(LinkTrace, PingWritesItsDebugEntry)
{
    SimulatedScanners sims({{"Trace"}});
    CurrentTestTracer tracer;
    CTQScsiEmbarque lien("Trace");
    EXPECT_TRUE(lien.Ping());
    const auto textes = TextesTraces(tracer);
    EXPECT_TRUE(ContientTexte(textes, "-Dbg ScanScsi Ping()")) << ::testing::PrintToString(textes);
}

TEST(LinkTrace, EntriesNameTheSourceLineThatSentTheCommand)
{
    SimulatedScanners sims({{"Trace"}});
    CurrentTestTracer tracer;
    CScannerDeTest scanner(nullptr, "Trace");
    sims.Scanner(0)->FailCommand(0x1003, 0x32, 1);
    std::int32_t type = 0;
    EXPECT_FALSE(scanner.FC_Status_Type(&type));
    std::vector<std::string> lignes;
    // The raw lines are used here because TextesTraces drops the "file(line): " prefix under test.
    for (const auto& ligne : tracer.LinesAfterReport())
        if (ligne.find("FC_Status_Type()") != std::string::npos ||
            ligne.find("[Status] result") != std::string::npos)
            lignes.push_back(ligne);
    // Must stop the test on a mismatch, since both entries are indexed below.
    ASSERT_EQ(lignes.size(), 2u) << ::testing::PrintToString(tracer.LinesAfterReport());
    // Both the command's Debug entry and the link's failure entry carry the command's own line.
    const auto lieu = lignes[0].substr(0, lignes[0].find("): "));
    // The text ends at the bracket, so the command may move within its source file without
    // breaking the test.
    EXPECT_NE(lieu.find("ScannerTq4400BasNiveauPeripherique.cpp("), std::string::npos) << lieu;
    EXPECT_EQ(lignes[1].substr(0, lignes[1].find("): ")), lieu);
}
