/*
 * Text is passed to LogFichier, which appends it as one line to the named file, and the file is
 * read back byte for byte. The cases cover line endings, the date prefix, the size at which the
 * old file is dropped, unusable arguments and several threads writing at once. Each test has its
 * own temporary folder, so the expected content is the whole file.
 */
#include "toolbase/LogFichier.h"

#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class LogFichierTest : public ::testing::Test
{
  protected:
    std::string contenu() const { return testsupport::read_file(m_file); }

    // Must stay the first member: m_dir and m_file are initialised from it, and members are
    // initialised in declaration order.
    testsupport::TempFolder m_folder{"logfichier"};
    fs::path m_dir = m_folder.path();
    std::string m_file = m_folder.file("test.log");
};

struct CasLigne
{
    // Becomes the test name's suffix, so it may hold only letters, digits and underscores.
    const char* nom;
    const char* texte;
    const char* attendu;
};

class LogFichierLigneTest : public LogFichierTest, public ::testing::WithParamInterface<CasLigne>
{
};

TEST_P(LogFichierLigneTest, WritesCrLfEndedLine)
{
    LogFichier(m_file.c_str(), GetParam().texte, false, 10);
    EXPECT_EQ(contenu(), GetParam().attendu);
}

// Each line feed becomes CR LF, and an ending is added only if the text lacks one, so "hello" and
// "hello\n" give the same bytes. A carriage return already there is kept, which is why "a\r\nb"
// comes out with two before the line feed.
INSTANTIATE_TEST_SUITE_P(Lignes, LogFichierLigneTest,
                         ::testing::Values(CasLigne{"Plain", "hello", "hello\r\n"},
                                           CasLigne{"EndsInLineFeed", "hello\n", "hello\r\n"},
                                           CasLigne{"InnerLineFeed", "a\nb", "a\r\nb\r\n"},
                                           CasLigne{"CrLfKeepsCarriageReturn", "a\r\nb", "a\r\r\nb\r\n"},
                                           CasLigne{"Empty", "", "\r\n"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LogFichierTest, AppendsToExistingFile)
{
    LogFichier(m_file.c_str(), "one", false, 10);
    LogFichier(std::string(m_file), std::string("two"), false, 10);
    EXPECT_EQ(contenu(), "one\r\ntwo\r\n");
}

TEST_F(LogFichierTest, DatePrefixPrecedesText)
{
    LogFichier(m_file.c_str(), "texte", true, 10);
    EXPECT_TRUE(std::regex_match(contenu(), std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d texte\r\n)")))
        << contenu();
}

TEST_F(LogFichierTest, DateComesFromPlatformClock)
{
    {
        // The prefix is in local time, so the zone is fixed for the expected date to hold
        // everywhere. tzset makes the C library read TZ again, and is called once more after the
        // block, when the variable has been put back.
        testsupport::ScopedEnv utc("TZ", "UTC");
        ::tzset();
        platform::VirtualClock horloge;
        platform::ScopedClock installe(horloge);
        LogFichier(m_file.c_str(), "texte", true, 10);
    }
    ::tzset();
    // The virtual clock starts at midnight UTC on 1 January 2026.
    EXPECT_EQ(contenu(), "01/01/2026 00:00:00 texte\r\n");
}

struct CasTailleLog
{
    const char* nom;
    std::uintmax_t taille;
    bool supprime;
};

class LogFichierTailleTest : public LogFichierTest, public ::testing::WithParamInterface<CasTailleLog>
{
};

TEST_P(LogFichierTailleTest, DeletesFileOverTheCap)
{
    {
        // resize_file needs an existing file. The temporary stream closes at the end of the
        // statement, so the byte is on disk before the size is changed.
        std::ofstream(m_file, std::ios::binary) << 'x';
    }
    fs::resize_file(m_file, GetParam().taille);
    LogFichier(m_file.c_str(), "line", false, 10);
    // "line" plus CR LF is 6 bytes. A dropped file therefore ends at 6, while one of 100 bytes
    // grows to 106.
    const auto attendu = GetParam().supprime ? 6u : GetParam().taille + 6u;
    EXPECT_EQ(fs::file_size(m_file), attendu);
}

// 11 * 1048576 = 11534336 is the first size at which the file is dropped. One byte less is kept
// and grows to 11534341.
INSTANTIATE_TEST_SUITE_P(Plafond, LogFichierTailleTest,
                         ::testing::Values(CasTailleLog{"JustUnderElevenMiB", 11534335u, false},
                                           CasTailleLog{"ElevenMiB", 11534336u, true},
                                           CasTailleLog{"Small", 100u, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LogFichierTest, MissingFolderDropsLineSilently)
{
    // The parent folder is not created for the caller: the line is lost and the call simply
    // returns.
    const std::string absent = (m_dir / "absent" / "x.log").string();
    LogFichier(absent.c_str(), "lost", true, 10);
    EXPECT_FALSE(fs::exists(m_dir / "absent"));
}

TEST_F(LogFichierTest, NullArgumentsAreIgnored)
{
    LogFichier(nullptr, "x", false, 10);
    // A null file name writes nothing, but a null text still counts as an empty line, so only CR
    // LF reaches the file.
    LogFichier(m_file.c_str(), nullptr, false, 10);
    EXPECT_EQ(contenu(), "\r\n");
}

TEST_F(LogFichierTest, WindowsSeparatorsAreAccepted)
{
    fs::create_directories(m_dir / "Logs");
    // On Linux a backslash is an ordinary character in a file name, so without conversion the file
    // would not land in Logs.
    const std::string chemin = m_dir.string() + "\\Logs\\w.log";
    LogFichier(chemin.c_str(), "ok", false, 10);
    EXPECT_TRUE(fs::exists(m_dir / "Logs" / "w.log"));
}

TEST_F(LogFichierTest, ConcurrentWritersLoseNoLine)
{
    std::vector<std::thread> fils;
    // Four threads write 50 lines each, 200 in all. Each takes its own copy of t because the loop
    // goes on changing it.
    for (int t = 0; t < 4; ++t)
        fils.emplace_back(
            [this, t]
            {
                for (int i = 0; i < 50; ++i)
                {
                    std::string ligne = "t";
                    ligne += std::to_string(t);
                    ligne += '-';
                    ligne += std::to_string(i);
                    LogFichier(m_file, ligne, false, 10);
                }
            });
    for (auto& f : fils)
        f.join();
    const std::string texte = contenu();
    std::istringstream in(texte);
    std::string ligne;
    int n = 0;
    while (std::getline(in, ligne))
    {
        // getline removes the line feed but leaves the carriage return, hence the \r in the
        // pattern. Two lines mixed together would fail the match, and a lost one would lower the
        // count.
        EXPECT_TRUE(std::regex_match(ligne, std::regex(R"(t\d-\d+\r)"))) << ligne;
        ++n;
    }
    EXPECT_EQ(n, 200);
}

} // namespace
