/*
 * Printf-style lines are written through CLog, either on an object or by a numeric identifier kept
 * in static state, and the files are read back to check prefixes, flags and dropped lines.
 * TearDown clears that static state so that identifiers do not leak between tests. The second half
 * resolves relative paths with CPath against a current folder that each test sets first.
 */
#include "toolbase/Log.h"
#include "toolbase/Path.h"

#include "ArbreTemporaire.h"

#include "platform/virtual_clock.h"

#include <gmock/gmock.h>

#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace
{

class LogTest : public ArbreTemporaire
{
  protected:
    void TearDown() override
    {
        // Logs made with Nouveau outlive the test body. Without this, identifier 5 would still be
        // taken in a later test.
        CLog::Destruction();
        ArbreTemporaire::TearDown();
    }
};

TEST_F(LogTest, CreateEmptyThenReopenForEachLine)
{
    Ecrit("Logs/run.log", "old content");
    // Makes the relative log name resolve inside the test's own tree while this object lives.
    DossierCourant ici(Chemin());
    // The constructor itself empties the file, before any line is added. It also accepts the
    // backslash as a separator.
    CLog log("Logs\\run.log", CLog::FLAG_CREE_VIDE | CLog::FLAG_FERME_APRES_LIGNE);
    EXPECT_EQ(Lit(Chemin("Logs/run.log")), "");
    log.AjouteChaine("line %d\n", 1);
    EXPECT_EQ(Lit(Chemin("Logs/run.log")), "line 1\n") << "each line is on disk at once";
    log.AjouteChaine("%s", "no newline added");
    EXPECT_EQ(Lit(Chemin("Logs/run.log")), "line 1\nno newline added");
}

TEST_F(LogTest, CreatesTheMissingFolder)
{
    DossierCourant ici(Chemin());
    // Both missing levels, Deep and Deep/Logs, are made by the constructor, before the first line.
    CLog log("Deep/Logs/x.log", CLog::FLAG_FERME_APRES_LIGNE);
    EXPECT_TRUE(fs::is_directory(Chemin("Deep/Logs")));
    log.AjouteChaine("a");
    EXPECT_EQ(Lit(Chemin("Deep/Logs/x.log")), "a");
}

TEST_F(LogTest, PrefixAndValidity)
{
    const std::string f = Chemin("p.log");
    CLog log(f.c_str(), CLog::FLAG_FERME_APRES_LIGNE);
    log.Affecte_szPrefixe("P");
    log.AjouteChaine("L\n");
    // Lines added while the log is not valid are discarded rather than held back: "dropped" does
    // not appear once it is valid again.
    log.Affecte_bValide(false);
    log.AjouteChaine("dropped\n");
    log.Affecte_bValide(true);
    // A null prefix removes both the text and its " : " separator.
    log.Affecte_szPrefixe(nullptr);
    log.AjouteChaine("M\n");
    EXPECT_EQ(Lit(f), "P : L\nM\n");

    const std::string g = Chemin("q.log");
    // The flag wins even over a prefix set after construction.
    CLog sans(g.c_str(), CLog::FLAG_FERME_APRES_LIGNE | CLog::FLAG_SANS_PREFIXE);
    sans.Affecte_szPrefixe("P");
    sans.AjouteChaine("L");
    EXPECT_EQ(Lit(g), "L");
}

TEST_F(LogTest, FormattedTextIsNotFormattedTwice)
{
    const std::string f = Chemin("f.log");
    CLog log(f.c_str(), CLog::FLAG_FERME_APRES_LIGNE);
    // The result holds percent signs of its own. Used as a format a second time, %d and %s would
    // read arguments that were not passed.
    log.AjouteChaine("%s", "100% %d %s");
    EXPECT_EQ(Lit(f), "100% %d %s");
}

TEST_F(LogTest, IdentifiersReachTheFirstLogMade)
{
    const std::string a = Chemin("a.log");
    const std::string b = Chemin("b.log");
    CLog::Nouveau(5, a.c_str(), CLog::FLAG_FERME_APRES_LIGNE);
    // An identifier already in use keeps its first log, so lines for 5 go to a.log and b.log is
    // never created.
    CLog::Nouveau(5, b.c_str(), CLog::FLAG_FERME_APRES_LIGNE);
    CLog::Affecte_szPrefixe(5, "ID");
    CLog::AjouteChaine(5, "x=%d", 3);
    // An unknown identifier is ignored, both for a line and for the validity switch.
    CLog::AjouteChaine(6, "nobody");
    CLog::Affecte_bValide(6, false);
    EXPECT_EQ(Lit(a), "ID : x=3");
    EXPECT_FALSE(fs::exists(b));
    CLog::Affecte_bValide(5, false);
    CLog::AjouteChaine(5, "dropped");
    EXPECT_EQ(Lit(a), "ID : x=3");
}

TEST_F(LogTest, UnopenableFileDropsTheLineAfterRetrying)
{
    // Installed before the log is made, so that the retry delay is measured on virtual time.
    platform::VirtualClock horloge;
    platform::ScopedClock portee(horloge);
    // A folder with the log's name makes every attempt to open it as a file fail.
    Dossier("blocked.log");
    CLog log(Chemin("blocked.log").c_str(), 0);
    const auto debut = GetTickCount64();
    log.AjouteChaine("lost");
    // The attempts stop after about 5000 ms and the call returns without the line; the upper bound
    // leaves 100 ms of margin.
    EXPECT_GE(GetTickCount64() - debut, 5000u);
    EXPECT_LT(GetTickCount64() - debut, 5100u);
}

TEST_F(LogTest, ConcurrentWritersAndPrefixChangesKeepLinesWhole)
{
    const std::string f = Chemin("c.log");
    CLog log(f.c_str(), 0);
    // Set before the thread starts, so that no line can be written without a prefix.
    log.Affecte_szPrefixe("A");
    std::thread ecrivain(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                log.AjouteChaine("line\n");
        });
    for (int i = 0; i < 200; ++i)
        log.Affecte_szPrefixe(i % 2 ? "A" : "B");
    ecrivain.join();
    // The log object is still alive here, so its lines must be readable without destroying it.
    std::istringstream in(Lit(f));
    std::string ligne;
    int n = 0;
    while (std::getline(in, ligne))
    {
        // Timing decides between A and B, so both are accepted, but a line broken by a prefix
        // change or another line is not.
        EXPECT_TRUE(ligne == "A : line" || ligne == "B : line") << ligne;
        ++n;
    }
    EXPECT_EQ(n, 200);
}

struct CasPath
{
    const char* nom;
    const char* courant; // below the test folder
    const char* chemin;
    const char* attendu; // below the test folder; "" for the path unchanged
    bool ok;
};

class PathTest : public ArbreTemporaire, public ::testing::WithParamInterface<CasPath>
{
};

TEST_P(PathTest, ResolvesDotComponentsOnly)
{
    const CasPath& c = GetParam();
    // The folder has to exist before it can be made the current one.
    Dossier(c.courant);
    DossierCourant ici(Chemin(c.courant));
    CPath p(c.chemin);
    EXPECT_EQ(p.IsOK(), c.ok);
    if (c.ok)
    {
        EXPECT_EQ(p.Donne_Path(), *c.attendu ? Chemin(c.attendu) : std::string(c.chemin));
    }
}

// Only a relative path starting with a dot component is rewritten: "..\Data" from App/Bin gives
// App/Data, with slashes. Others come back exactly as given, so "Logs\Today" keeps its backslash
// and "/opt/../x" its dots. Dots inside a name such as v1.2 are not components.
INSTANTIATE_TEST_SUITE_P(
    Chemins, PathTest,
    ::testing::Values(CasPath{"Parent", "App/Bin", "..\\Data", "App/Data", true},
                      CasPath{"Current", "App", ".\\Logs\\x.log", "App/Logs/x.log", true},
                      CasPath{"DotsInNamesKept", "App", "./v1.2/scan.ini", "App/v1.2/scan.ini", true},
                      CasPath{"NoDotComponentUnchanged", "App", "Logs\\Today", "", true},
                      CasPath{"DottedNameUnchanged", "App", "Logs/a.b", "", true},
                      CasPath{"AbsoluteUnchanged", "App", "/opt/../x", "", true},
                      CasPath{"Empty", "App", "", "", true}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(PathRacineTest, AboveTheRootFails)
{
    // The root has no parent to step up to, so "../Data" is reported as a failure instead of
    // becoming "/Data".
    DossierCourant ici("/");
    EXPECT_FALSE(CPath("../Data").IsOK());
    CPath p("/x");
    CPath copie(p);
    EXPECT_TRUE(copie.IsOK());
    EXPECT_EQ(copie.Donne_Path(), "/x");
}

} // namespace
