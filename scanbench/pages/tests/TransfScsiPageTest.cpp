/*
 * Drives the SCSI transfer page over a simulated scanner and checks its hex dump, its copy of the
 * received bytes, the pixels decoded from a selected line and its error boxes. The simulator's
 * idle pattern depends on channel and offset, so PatternLine can predict a dump line and show
 * where in the stream a reception began. Receptions carry on from one another until a purge
 * restarts the pattern, which makes the order of OnRecevoir and OnEffacer matter. The last test
 * also runs a page without a driver, which then makes its own data.
 */
#include "pages/TransfScsiPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace
{

constexpr std::uint8_t kPurge = 0x75;
constexpr const char* kCommandFailed = "Erreur lors de l'execution de la commande";

// The text the dump shows for the 16 bytes of a channel's idle pattern at an offset.
std::string PatternLine(int channel, std::size_t offset)
{
    // The prefix takes 12 characters and each byte 3, so a line is 12 + 16 * 3 = 60 long; the
    // tests cut texte at 12 and 60 to match.
    char text[16];
    std::snprintf(text, sizeof text, "%08xh : ", static_cast<unsigned>(offset));
    std::string line = text;
    for (std::size_t i = 0; i < 16; ++i)
    {
        std::snprintf(text, sizeof text, " %02X", scannersim::SimScanner::IdleByte(channel, offset + i));
        line += text;
    }
    return line;
}

class TransfScsiPageTest : public ::testing::Test
{
  protected:
    TransfScsiPageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini"))
    {
        // The worker's own greeting commands would otherwise clear a failure's status.
        r.WaitCarrierGreeting();
    }

    // Turns each dump line into its offset, read from the eight hex digits at its start. A
    // separator, marked by a negative donnee, has no such digits and becomes SIZE_MAX.
    std::vector<std::size_t> Offsets(const CTransfScsiPage& page) const
    {
        std::vector<std::size_t> offsets;
        for (const auto& line : page.Donne_Dump())
            offsets.push_back(line.donnee < 0 ? SIZE_MAX : std::stoul(line.texte.substr(0, 8), nullptr, 16));
        return offsets;
    }

    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(TransfScsiPageTest, OneBufferShowsItsFirstAndLastLinesAsTheScannerSentThem)
{
    CTransfScsiPage page(scanner.get(), ini);
    page.OnSetActive();
    r.ClearTraffic();
    page.OnRecevoir();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "transfer_receive.log"));
    EXPECT_TRUE(r.Boxes().empty());

    // The first 60 lines end at offset 944, two separators follow, and the last 59 run from 65536
    // - 944 = 64592 to 65520.
    std::vector<std::size_t> expected;
    for (std::size_t p = 0; p <= 944; p += 16)
        expected.push_back(p);
    expected.insert(expected.end(), {SIZE_MAX, SIZE_MAX});
    for (std::size_t p = 64592; p <= 65520; p += 16)
        expected.push_back(p);
    ASSERT_EQ(Offsets(page), expected);
    for (const auto& line : page.Donne_Dump())
    {
        if (line.donnee < 0)
        {
            // As wide as a full line: 60 for offset and bytes, 3 for the divider and 16
            // characters.
            EXPECT_EQ(line.texte, std::string(79, '*'));
            continue;
        }
        const std::size_t offset = std::stoul(line.texte.substr(0, 8), nullptr, 16);
        EXPECT_EQ(line.texte.substr(0, 60), PatternLine(0, offset)) << offset;
        EXPECT_EQ(line.texte.substr(60, 3), " ; ");
    }
    const std::uint8_t* copy = page.Donne_Copie();
    ASSERT_EQ(page.Donne_LongueurCopie(), 65536u);
    // 4099 is 256 * 16 + 3, so each of the 16 samples falls on a different column of the dump.
    for (std::size_t i = 0; i < 65536; i += 4099)
        EXPECT_EQ(copy[i], scannersim::SimScanner::IdleByte(0, i));
}

TEST_F(TransfScsiPageTest, ADumpLineDecodesIntoItsFourPixelsAndASeparatorIntoNone)
{
    CTransfScsiPage page(scanner.get(), ini);
    std::vector<std::uint8_t> data(64, 0);
    // A pixel packs blue in bits 0 to 11, green in 12 to 21 and red in 22 to 31: 0x40001801 gives
    // 0x801 = 2049, 1 and 0x100 = 256.
    const std::uint32_t words[4] = {0xFFC00FFF, 0x00000041, 0x40001801, 0};
    std::memcpy(data.data(), words, sizeof words);
    data[16] = 0x41;
    data[18] = 0x42;
    data[19] = 0xE9;
    data[20] = 0x0A;
    data[21] = 0x09;
    page.AfficheDump(data.data(), data.size());
    page.OnSelectionDump(0);
    EXPECT_EQ(page.Donne_Pixels(), (std::vector<std::string>{
                                       "B:4095(0xFFF) G:0(0x0) R:1023(0x3FF)", "B:65(0x41) G:0(0x0) R:0(0x0)",
                                       "B:2049(0x801) G:1(0x1) R:256(0x100)", "B:0(0x0) G:0(0x0) R:0(0x0)"}));
    EXPECT_EQ(page.Donne_Dump()[1].texte.substr(63), "A.B\xC3\xA9............")
        << "0xE9 is its Latin-1 character, a line feed and a tab are dots as zero is";

    std::vector<std::uint8_t> big(65536, 0);
    page.AfficheDump(big.data(), big.size());
    page.OnSelectionDump(60);
    EXPECT_TRUE(page.Donne_Pixels().empty());
    page.OnSelectionDump(62);
    EXPECT_EQ(page.Donne_Pixels().size(), 4u);
}

// Every byte that does not print with a width of its own is a dot, so each row keeps its place.
TEST_F(TransfScsiPageTest, TheCharacterColumnShowsEveryUnprintableByteAsADot)
{
    // Printable bytes above 0x7F appear as UTF-8: 0xE9 becomes 0xC0 | 0x03 = 0xC3, then 0x80 |
    // 0x29 = 0xA9. Such a character takes two bytes of texte but one column. 0xAD, the soft
    // hyphen, is a dot although its neighbours in Latin-1 print.
    const struct
    {
        std::uint8_t byte;
        const char* shown;
    } cases[] = {
        {0x00, "."}, {0x09, "."},        {0x0A, "."}, {0x0D, "."},        {0x1B, "."},        {0x1F, "."},
        {0x20, " "}, {0x41, "A"},        {0x7E, "~"}, {0x7F, "."},        {0x80, "."},        {0x85, "."},
        {0x9F, "."}, {0xA0, "\xC2\xA0"}, {0xAD, "."}, {0xE9, "\xC3\xA9"}, {0xFF, "\xC3\xBF"},
    };
    CTransfScsiPage page(scanner.get(), ini);
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> data(16, 'x');
        // The byte sits between other characters, so one lost or doubled would shift the x's after
        // it.
        data[7] = c.byte;
        page.AfficheDump(data.data(), data.size());
        ASSERT_EQ(page.Donne_Dump().size(), 1u);
        EXPECT_EQ(page.Donne_Dump()[0].texte.substr(63), "xxxxxxx" + std::string(c.shown) + "xxxxxxxx")
            << static_cast<int>(c.byte);
    }
}

TEST_F(TransfScsiPageTest, ACountOutsideOneTo1024IsRefusedAndNothingIsReceived)
{
    // The two values just outside the range; either one also keeps the page from being left, since
    // OnKillActive returns false.
    for (const unsigned count : {0u, 1025u})
    {
        r.box.clear();
        CTransfScsiPage page(scanner.get(), ini);
        page.m_NbBuffers = count;
        r.ClearTraffic();
        page.OnRecevoir();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Please enter an integer between 1 and 1024."});
        EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "nothing.log"));
        EXPECT_TRUE(page.Donne_Dump().empty());
        EXPECT_FALSE(page.OnKillActive());
    }
}

TEST_F(TransfScsiPageTest, TheInfraredChannelAndTheCountAreKept)
{
    {
        CTransfScsiPage page(scanner.get(), ini);
        page.m_NbBuffers = 2;
        page.m_IR = true;
        page.OnRecevoir();
        ASSERT_EQ(page.Donne_LongueurCopie(), 131072u);
        // Two buffers are 131072 bytes, so the last line starts at 131072 - 16 = 131056.
        EXPECT_EQ(page.Donne_Dump().back().texte.substr(0, 60), PatternLine(1, 131056));
        EXPECT_EQ(page.Donne_Dump().front().texte.substr(0, 60), PatternLine(1, 0));
    }
    int stored = 0;
    CIni().Donne(&stored, "NB_BUFERS", 0, "TRANSFERT_SCSI", ini.c_str());
    EXPECT_EQ(stored, 2);
    CTransfScsiPage again(scanner.get(), ini);
    again.OnSetActive();
    EXPECT_EQ(again.m_NbBuffers, 2u);
}

TEST_F(TransfScsiPageTest, ClearPurgesThenReceivesFromTheStart)
{
    CTransfScsiPage page(scanner.get(), ini);
    page.OnRecevoir();
    page.OnRecevoir();
    // The printed offset restarts at 0 for each reception while the bytes go on from 65536, so
    // only the 48 characters after the prefix are compared.
    EXPECT_EQ(page.Donne_Dump().front().texte.substr(12, 48), PatternLine(0, 65536).substr(12, 48))
        << "a second reception goes on where the first stopped";
    // Selects a line first, so that the empty pixel list after OnEffacer shows it was cleared.
    page.OnSelectionDump(1);
    r.ClearTraffic();
    page.OnEffacer();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "transfer_purge_receive.log"));
    EXPECT_TRUE(page.Donne_Pixels().empty());
    EXPECT_EQ(page.Donne_Dump().front().texte.substr(0, 60), PatternLine(0, 0));
}

// A sensor acquisition's lines wait on the link until they are read; "Effacer" drops them, and what
// follows is the channel's own pattern again.
TEST_F(TransfScsiPageTest, ClearDropsTheLinesASensorAcquisitionLeft)
{
    TimingsCCD timings = {0, 5000, 1904, 4096, 8000, 8000, 8000, 0, 20, 9000};
    ASSERT_TRUE(scanner->CCD_Control_TimingRegs(timings));
    const std::array<std::uint32_t, 5> acquisition = {0, 1, 4, 32768, 0};
    ASSERT_TRUE(scanner->PRNU_Control_Debut(acquisition.data()));
    CTransfScsiPage page(scanner.get(), ini);
    page.OnRecevoir();
    ASSERT_FALSE(page.Donne_Dump().empty());
    // Without this the checks after the purge would also pass if the acquisition had left nothing.
    EXPECT_NE(page.Donne_Dump().front().texte.substr(0, 60), PatternLine(0, 0)) << "the acquisition's lines";
    page.OnEffacer();
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(page.Donne_Dump().front().texte.substr(0, 60), PatternLine(0, 0));
    // Carrying on at 65536 shows that no acquisition line was waiting behind the first buffer.
    page.OnRecevoir();
    EXPECT_EQ(page.Donne_Dump().front().texte.substr(12, 48), PatternLine(0, 65536).substr(12, 48));
}

TEST_F(TransfScsiPageTest, FailuresKeepThePreviousDumpAndSayWhich)
{
    CTransfScsiPage page(scanner.get(), ini);
    page.OnRecevoir();
    const auto before = page.Donne_Dump().front().texte;
    r.Sim().FailReadChunk(1);
    page.OnRecevoir();
    // A reception that had worked would show the bytes from 65536 on, so an equal first line means
    // the old dump stayed.
    EXPECT_EQ(page.Donne_Dump().front().texte, before);
    EXPECT_EQ(page.Donne_LongueurCopie(), 65536u);
    r.Sim().FailCommand(kControl, kPurge);
    page.OnEffacer();
    EXPECT_EQ(scanner->GetGS_Error(), 0xC002);
    r.Sim().FailCommand(0x1003, 0x03);
    page.OnTailleBufIR();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{kCommandFailed, "Erreur lors de la commande de purge SCSI",
                                                   kCommandFailed}));
    EXPECT_TRUE(page.m_TailleIR.empty());
}

TEST_F(TransfScsiPageTest, BufferSizesShowInMegabytes)
{
    // 48 << 20 is 50331648 bytes, shown divided by 1048576 and without a unit.
    r.Sim().SetPhotoMemory(48u << 20);
    CTransfScsiPage page(scanner.get(), ini);
    page.OnTailleBufRGB();
    page.OnTailleBufIR();
    EXPECT_EQ(page.m_TailleRGB, "48");
    EXPECT_EQ(page.m_TailleIR, "48");
}

TEST_F(TransfScsiPageTest, WithoutALinkTheTestDataIsShownAndOpensInTheViewer)
{
    std::size_t opened = 0;
    std::uint32_t first = 0;
    CTransfScsiPage page(nullptr, ini);
    // The viewer gets the data as 32-bit words but its size in bytes: 0x800000 is also the length
    // of the copy.
    page.Affecte_Visionneuse(
        [&](const std::uint32_t* words, std::size_t size)
        {
            opened = size;
            first = words[0];
        });
    page.OnInitDialog();
    ASSERT_EQ(page.Donne_LongueurCopie(), 0x800000u);
    // Replays the page's generator from its seed to predict the first word. The draws must stay in
    // the order blue, red, green, since each takes the next number of the sequence.
    std::srand(CTransfScsiPage::GRAINE_TEST);
    const std::uint32_t blue = std::rand() % 1024, red = std::rand() % 512, green = std::rand() % 256;
    page.OnVoirImage();
    EXPECT_EQ(opened, 0x800000u);
    EXPECT_EQ(first, red << 22 | green << 12 | blue);

    CTransfScsiPage linked(scanner.get(), ini);
    // Would set opened to 1 if called, so the unchanged 0x800000 shows that the viewer stayed
    // closed.
    linked.Affecte_Visionneuse([&](const std::uint32_t*, std::size_t) { opened = 1; });
    linked.OnInitDialog();
    linked.OnVoirImage();
    EXPECT_TRUE(linked.Donne_Dump().empty());
    EXPECT_EQ(opened, 0x800000u) << "nothing received, nothing to see";
}

} // namespace
