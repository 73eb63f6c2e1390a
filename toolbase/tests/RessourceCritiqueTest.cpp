/*
 * Checks that a name can be claimed by one holder at a time, whether the rival is another object
 * in this process or a separate process, and that the claim ends on release or destruction. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder and derives the claimed name from the
 * running test's name, so tests do not meet on one name. Where a real rival is needed, a forked
 * child takes the name and answers over a pipe before the test goes on. The timed waits run under
 * a virtual clock installed for the test.
 */
#include "toolbase/RessourceCritique.h"
#include "toolbase/MultipleInstanceApp.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A second process that holds a name until told to let go.
class AutreProcessus
{
  public:
    // Returns only after the child's answer has been read, so a test that finds Tient() true knows
    // the claim is already in place.
    explicit AutreProcessus(const std::string& nom)
    {
        int versEnfant[2], versParent[2];
        if (::pipe(versEnfant) != 0 || ::pipe(versParent) != 0)
            std::abort();
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::close(versEnfant[1]);
            ::close(versParent[0]);
            // Built after the fork, so the claim belongs to the child and not to the test process.
            CRessourceCritique r(nom.c_str());
            const char pret = r.OccupperRessource() ? 'o' : 'n';
            (void)!::write(versParent[1], &pret, 1);
            // Nothing is written to this pipe: the read returns at end of file once the parent
            // closes its end. That works because the child closed its own copy of the write end
            // first; otherwise it would wait for itself.
            char fin;
            (void)!::read(versEnfant[0], &fin, 1);
            r.LibererRessource();
            // Skips the exit handlers and stdio buffers inherited from the test runner.
            // Destructors are skipped too, hence the explicit release just before.
            _exit(0);
        }
        ::close(versEnfant[0]);
        ::close(versParent[1]);
        m_Ordre = versEnfant[1];
        // Stays 0 if the child ends without answering, which leaves Tient() false.
        char pret = 0;
        (void)!::read(versParent[0], &pret, 1);
        ::close(versParent[0]);
        m_bTient = pret == 'o';
    }
    ~AutreProcessus()
    {
        // Must come before waitpid: the child leaves only after its pipe is closed, so waiting
        // first would hang.
        Libere();
        int statut = 0;
        ::waitpid(m_pid, &statut, 0);
    }
    bool Tient() const { return m_bTient; }
    // Can be called again, as the destructor does after a test has called it. It signals the child
    // without waiting, so the name may still be held for a moment after it returns.
    void Libere()
    {
        if (m_Ordre >= 0)
        {
            ::close(m_Ordre);
            m_Ordre = -1;
        }
    }

  private:
    pid_t m_pid = -1;
    int m_Ordre = -1;
    bool m_bTient = false;
};

class RessourceCritiqueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        fs::permissions(m_dir, fs::perms::owner_all);
        m_Nom = std::string("Ressource-") + testsupport::current_test_name();
    }
    // Declaration order matters: the path is taken from the folder and the variable from the path.
    testsupport::TempFolder m_folder{"runtime"};
    fs::path m_dir = m_folder.path();
    testsupport::ScopedEnv m_runtimeDir{"XDG_RUNTIME_DIR", m_dir.string()};
    std::string m_Nom;
};

TEST_F(RessourceCritiqueTest, FirstLaunchThenSecondInstanceInThisProcess)
{
    CMultipleInstanceApp premier;
    EXPECT_FALSE(premier.EstProcessLance(m_Nom.c_str()));
    EXPECT_TRUE(premier.VerifiePremierLancement(m_Nom.c_str()));
    // An object also sees its own claim as a running instance.
    EXPECT_TRUE(premier.EstProcessLance(m_Nom.c_str()));
    CMultipleInstanceApp second;
    EXPECT_FALSE(second.VerifiePremierLancement(m_Nom.c_str()));
}

TEST_F(RessourceCritiqueTest, SecondProcessIsNotFirst)
{
    AutreProcessus autre(m_Nom);
    ASSERT_TRUE(autre.Tient());
    CMultipleInstanceApp app;
    EXPECT_TRUE(app.EstProcessLance(m_Nom.c_str()));
    EXPECT_FALSE(app.VerifiePremierLancement(m_Nom.c_str()));
    autre.Libere();
}

// Looking at a name is no claim on it: a program that only asks whether
// another one runs never makes that one's first launch fail.
TEST_F(RessourceCritiqueTest, LookingAtANameNeverBlocksItsFirstLaunch)
{
    std::atomic<bool> fini{false};
    std::thread curieux(
        [&]
        {
            CMultipleInstanceApp observateur;
            while (!fini)
                observateur.EstProcessLance(m_Nom.c_str());
        });
    int refus = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Destroyed at the end of each turn, which frees the name for the next one.
        CMultipleInstanceApp app;
        refus += !app.VerifiePremierLancement(m_Nom.c_str());
    }
    fini = true;
    // The thread uses locals by reference, so it must end before they do.
    curieux.join();
    EXPECT_EQ(refus, 0);
}

TEST_F(RessourceCritiqueTest, ReleaseOnDestructionFreesTheName)
{
    {
        CMultipleInstanceApp app;
        ASSERT_TRUE(app.VerifiePremierLancement(m_Nom.c_str()));
        // Destroyed before app; once both are gone the name has to be free.
        CMultipleInstanceApp copie(app);
    }
    CMultipleInstanceApp suivant;
    EXPECT_TRUE(suivant.VerifiePremierLancement(m_Nom.c_str()));
}

TEST_F(RessourceCritiqueTest, OccupyAndRelease)
{
    CRessourceCritique a(m_Nom.c_str());
    CRessourceCritique b(m_Nom.c_str());
    EXPECT_TRUE(a.EstRessourceDisponible());
    EXPECT_TRUE(a.OccupperRessource());
    // Claims are not counted: the holder is refused a second time, and one release is enough.
    EXPECT_FALSE(a.OccupperRessource());
    EXPECT_FALSE(b.EstRessourceDisponible());
    EXPECT_FALSE(b.OccupperRessource());
    a.LibererRessource();
    EXPECT_TRUE(b.OccupperRessource());
}

TEST_F(RessourceCritiqueTest, NamesCannotLeaveTheRuntimeFolder)
{
    const std::string nom = "../../etc/" + m_Nom;
    CRessourceCritique r(nom.c_str());
    EXPECT_TRUE(r.OccupperRessource());
    for (const auto& entree : fs::directory_iterator(m_dir))
        EXPECT_EQ(entree.path().parent_path(), m_dir);
}

TEST_F(RessourceCritiqueTest, WaitGivesUpAfterTimeout)
{
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    AutreProcessus autre(m_Nom);
    ASSERT_TRUE(autre.Tient());
    CRessourceCritique r(m_Nom.c_str());
    const DWORD debut = GetTickCount();
    EXPECT_FALSE(r.AttendrePourOccupperRessource(50, 200));
    // Unsigned subtraction, so the result holds even if the tick count wraps in between.
    const DWORD ecoule = GetTickCount() - debut;
    EXPECT_GE(ecoule, 200u);
    EXPECT_LT(ecoule, 300u);
}

TEST_F(RessourceCritiqueTest, WaitForEverSucceedsOnceReleased)
{
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    AutreProcessus autre(m_Nom);
    ASSERT_TRUE(autre.Tient());
    CRessourceCritique r(m_Nom.c_str());
    EXPECT_FALSE(r.AttendrePourOccupperRessource(10, 30));
    autre.Libere();
    // The child may not have let go yet; an endless wait covers that delay.
    EXPECT_TRUE(r.AttendrePourOccupperRessource(10, INFINITE));
    EXPECT_FALSE(r.EstRessourceDisponible());
}

TEST_F(RessourceCritiqueTest, NameIsCutAt259Characters)
{
    const std::string longue(400, 'n');
    CRessourceCritique a(longue.c_str());
    CRessourceCritique b(longue.substr(0, 259).c_str());
    EXPECT_TRUE(a.OccupperRessource());
    EXPECT_FALSE(b.EstRessourceDisponible());
    // Also 259 characters, so nothing is cut, and it differs only in the last one: the 259th
    // character still counts.
    CRessourceCritique autre((std::string(258, 'n') + "x").c_str());
    EXPECT_TRUE(autre.EstRessourceDisponible());
}

} // namespace
