#include "ScannerObjetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

std::vector<std::uint8_t> OctetsDeTaille(std::size_t taille)
{
    std::vector<std::uint8_t> v(taille);
    for (std::size_t i = 0; i < taille; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

std::vector<std::string> Lectures(scannersim::SimScanner& sim)
{
    std::vector<std::string> lectures;
    for (const auto& texte : sim.ReceivedText())
        if (texte.rfind("STA B2 ", 0) == 0)
            lectures.push_back(texte);
    return lectures;
}

} // namespace

TEST(FlashScanner, AFileIsReadInWholeChunks)
{
    ScannerSimule s;
    const auto contenu = OctetsDeTaille(70000);
    s.Sim().SetFlashFile(1, contenu);
    s.Sim().ClearReceived();
    const std::string chemin = s.Racine().Fichier("Cod135.ini");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(1, chemin));
    const std::string lu = testsupport::read_file(chemin);
    EXPECT_EQ(std::vector<std::uint8_t>(lu.begin(), lu.end()), contenu);
    const auto lectures = Lectures(s.Sim());
    ASSERT_EQ(lectures.size(), 2u) << ::testing::PrintToString(s.Sim().ReceivedText());
    EXPECT_NE(lectures[0].find("len=65536"), std::string::npos);
    EXPECT_NE(lectures[1].find("len=4464"), std::string::npos);
}

TEST(FlashScanner, AnEmptyFlashFileGivesAnEmptyFile)
{
    ScannerSimule s;
    s.Sim().SetFlashFile(2, {});
    const std::string chemin = s.Racine().Fichier("vide.ini");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(2, chemin));
    EXPECT_TRUE(std::filesystem::exists(chemin));
    EXPECT_EQ(std::filesystem::file_size(chemin), 0u);
}

TEST(FlashScanner, AFileMissingInFlashCreatesNothing)
{
    ScannerSimule s;
    const std::string chemin = s.Racine().Fichier("absent.ini");
    EXPECT_FALSE(s.Scanner().Flash_LitFichier(3, chemin));
    EXPECT_FALSE(std::filesystem::exists(chemin));
}

TEST(FlashScanner, AFailedReadKeepsThePcFileWhole)
{
    ScannerSimule s;
    const std::string chemin = s.Racine().Parametres();
    const std::string avant = testsupport::read_file(chemin);
    s.Sim().SetFlashFile(0, OctetsDeTaille(70000));
    s.Sim().FailCommand(0x1003, 0xB2, 1);
    EXPECT_FALSE(s.Scanner().Flash_LitFichier(0, chemin));
    EXPECT_EQ(testsupport::read_file(chemin), avant);
    EXPECT_FALSE(std::filesystem::exists(chemin + ".flash"));
}

TEST(FlashScanner, FilesWrittenAfterAnEraseReadBackTheSame)
{
    ScannerSimule s;
    const std::string source = s.Racine().Fichier("source.bin");
    const auto contenu = OctetsDeTaille(100000);
    testsupport::write_file(source, std::string(contenu.begin(), contenu.end()));
    ASSERT_TRUE(s.Scanner().Flash_EcritFichiers({{4, source}, {1, s.Racine().Fichier("Cod135.ini")}}));
    const std::string relu = s.Racine().Fichier("relu.bin");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(4, relu));
    EXPECT_EQ(testsupport::read_file(relu), testsupport::read_file(source));
    EXPECT_TRUE(s.Scanner().Flash_EtatEcritureOk());
}

TEST(FlashScanner, WritingAMissingPcFileFailsBeforeTheFlashIsOpened)
{
    ScannerSimule s;
    s.Sim().ClearReceived();
    EXPECT_FALSE(s.Scanner().Flash_EcritFichier(1, s.Racine().Fichier("absent.ini")));
    for (const auto& texte : s.Sim().ReceivedText())
        EXPECT_EQ(texte.rfind("STA B0 ", 0), std::string::npos) << texte;
}

TEST(FlashScanner, AFlashBusyForMoreThanAMinuteFailsTheWrite)
{
    ScannerSimule s;
    s.Sim().SetFlashBusy(true);
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(s.Scanner().AttenteFinEcritureFlash());
    EXPECT_EQ(GetTickCount64() - debut, 61000u);
    EXPECT_FALSE(s.Scanner().Flash_EcritFichiers({{1, s.Racine().Fichier("Cod135.ini")}}));
}
