/*
 * Runs copy and move jobs on their own thread against a temporary tree, then checks the files left
 * on disk and the messages the job sent. The observer stores each message and then calls a hook in
 * the sending thread, so a test can answer an error, cancel, or change files in the middle of a
 * copy. A test fills the tree, gives the job its parameters, starts it, waits for the stable state
 * and only then inspects the result. When a file fails and there is an observer, the job waits for
 * an answer, so a test that provokes such an error must stop or resume the job or the wait never
 * ends.
 */
#include "toolbase/CopieFichiersThread.h"

#include "ArbreTemporaire.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Message
{
    unsigned int message;
    std::uint64_t parametre;
    std::uint32_t identifiant;
};

// Records every step; a hook may answer or act from inside the copy's thread.
class Observateur : public CObservateurCopie
{
  public:
    // Called without the lock and from the copy's thread, so it must be set before the job starts
    // and not changed while it runs.
    std::function<void(const Message&)> reaction;

    void MessageCopie(unsigned int message, std::uint64_t parametre, std::uint32_t identifier) override
    {
        const Message m{message, parametre, identifier};
        {
            // The lock covers only the insertion. A hook that reads Messages() or Nombre() would
            // otherwise block on a mutex its own thread already holds. The message is already in
            // the list when the hook runs.
            std::lock_guard<std::mutex> verrou(m_Verrou);
            m_Messages.push_back(m);
        }
        if (reaction)
            reaction(m);
    }

    std::vector<Message> Messages() const
    {
        // Returns a copy, so callers can loop over it while the copy's thread is still adding
        // messages.
        std::lock_guard<std::mutex> verrou(m_Verrou);
        return m_Messages;
    }
    int Nombre(unsigned int message) const
    {
        int n = 0;
        // The comparison adds 1 or 0. The count is taken on a snapshot, which lets a test poll it
        // while the job is running.
        for (const auto& m : Messages())
            n += m.message == message;
        return n;
    }
    // Keeps the order of arrival, which the test for rising percentages depends on.
    std::vector<std::uint64_t> Pourcentages() const
    {
        std::vector<std::uint64_t> p;
        for (const auto& m : Messages())
            if (m.message == WM_COPIE_PROGRESSION)
                p.push_back(m.parametre);
        return p;
    }

  private:
    mutable std::mutex m_Verrou;
    std::vector<Message> m_Messages;
};

class CopieFichiersThreadTest : public ArbreTemporaire
{
  protected:
    // Blocks until the job is over. Any file error on the way has to be answered by a hook,
    // because the test thread is stuck here.
    void Lance(CCopieFichiersThread& copie)
    {
        copie.DemarrerCopie();
        copie.AttendreEtatStable();
    }
    void Grand(const std::string& relatif, std::size_t octets) { Ecrit(relatif, std::string(octets, 'z')); }
    // Gives the job its folders under the temporary tree; the hooks reach it as `copie`.
    void Prepare(CCopieFichiersThread& objet, const std::string& source, const std::string& cible,
                 bool deplace, bool renumerote)
    {
        // Set before the start, so a hook that fires in the copy's thread finds the pointer ready.
        // Tests that call Affecter_Parametres themselves leave it null, and their hooks must reach
        // the job another way.
        copie = &objet;
        CRepertoire depuis(Chemin(source));
        CRepertoire vers(Chemin(cible));
        objet.Affecter_Parametres(depuis, vers, deplace, renumerote);
    }

    // Belongs to the fixture and so outlives the job objects, which are locals of the test bodies
    // and keep a pointer to it.
    Observateur m_Obs;
    CCopieFichiersThread* copie = nullptr;
};

// Both files flatten to dst/a.jpg. The first one listed is copied and the second fails with
// EEXIST. The listing order is not fixed, so either content is accepted.
TEST_F(CopieFichiersThreadTest, FlatteningNeverOverwritesWhatTheJobWrote)
{
    Ecrit("src/a.jpg", "root");
    Ecrit("src/sub/a.jpg", "sub");
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_ERREUR)
            copie->ArreterCopie();
    };
    CCopieFichiersThread objet(7, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    const std::string copie1 = Lit(Chemin("dst/a.jpg"));
    EXPECT_TRUE(copie1 == "root" || copie1 == "sub");
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_FICHIER_FAIT), 1);
    ASSERT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 1);
    for (const auto& m : m_Obs.Messages())
    {
        // The identifier given to the constructor comes back in every message, which lets one
        // observer tell several jobs apart.
        EXPECT_EQ(m.identifiant, 7u);
        if (m.message == WM_COPIE_ERREUR)
        {
            EXPECT_EQ(m.parametre, static_cast<std::uint64_t>(EEXIST));
        }
    }
    // A job stopped on an error sends no end message.
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 0);
}

// The target lies inside the source, so src/p0.jpg is aimed at src/flat/p0.jpg, a file the job has
// yet to handle itself. The collision must be an EEXIST error, and since this is a move, both the
// outer and the inner file must survive it.
TEST_F(CopieFichiersThreadTest, FlatteningIntoAFolderOfTheTreeNeverOverwritesItsFiles)
{
    // Several names, so some file of the root comes before the inner folder
    // whatever order the file system lists them in.
    constexpr int NOMBRE = 8;
    for (int n = 0; n < NOMBRE; ++n)
    {
        Ecrit("src/p" + std::to_string(n) + ".jpg", "outer");
        Ecrit("src/flat/p" + std::to_string(n) + ".jpg", "inner");
    }
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_ERREUR)
            copie->ArreterCopie();
    };
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "src/flat", true, false);
    Lance(objet);
    for (int n = 0; n < NOMBRE; ++n)
    {
        EXPECT_EQ(Lit(Chemin("src/flat/p" + std::to_string(n) + ".jpg")), "inner") << n;
        EXPECT_EQ(Lit(Chemin("src/p" + std::to_string(n) + ".jpg")), "outer") << n;
    }
    ASSERT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 1);
    // The error is the last message because the hook stops the job and a stop sends nothing more.
    EXPECT_EQ(m_Obs.Messages().back().parametre, static_cast<std::uint64_t>(EEXIST));
}

// The folder dst/b.txt takes the name the file needs, so the copy fails. The stop requested before
// the start must be forgotten. If it were kept, it would answer the error at once and the later
// resume would find no job to continue.
TEST_F(CopieFichiersThreadTest, AnAnswerGivenBeforeTheErrorIsNotTaken)
{
    Ecrit("src/b.txt", "B");
    Dossier("dst/b.txt");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    CCopieFichiersThread objet(1, &m_Obs);
    objet.ArreterCopie();
    objet.Affecter_Parametres(source, cible, false, false);
    objet.DemarrerCopie();
    // No hook is installed, so the job stays on the failed file until this thread answers. That
    // leaves time to remove the folder before resuming.
    while (m_Obs.Nombre(WM_COPIE_ERREUR) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::remove(Chemin("dst/b.txt"));
    objet.ReprendreCopie();
    objet.AttendreEtatStable();
    EXPECT_EQ(Lit(Chemin("dst/b.txt")), "B");
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 1);
}

TEST_F(CopieFichiersThreadTest, EachFileStartsProgressesAndEndsBeforeTheJobEnds)
{
    Ecrit("src/one.txt", "1");
    Ecrit("src/sub/two.txt", "22");
    CCopieFichiersThread objet(3, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    std::vector<unsigned int> suite;
    // Folds a run of progress messages into one, since their number depends on file size. Other
    // messages are kept even when repeated: start, progress, progress, done becomes start,
    // progress, done.
    for (const auto& m : m_Obs.Messages())
        if (suite.empty() || suite.back() != m.message || m.message != WM_COPIE_PROGRESSION)
            suite.push_back(m.message);
    const std::vector<unsigned int> unFichier = {WM_COPIE_DEBUT_FICHIER, WM_COPIE_PROGRESSION,
                                                 WM_COPIE_FICHIER_FAIT};
    // Two files give the same three steps twice and then the end message, seven entries in all.
    // The order in which the files are listed does not change this sequence.
    std::vector<unsigned int> attendu = unFichier;
    attendu.insert(attendu.end(), unFichier.begin(), unFichier.end());
    attendu.push_back(WM_COPIE_TERMINEE);
    EXPECT_EQ(suite, attendu);
    for (const auto& m : m_Obs.Messages())
    {
        if (m.message != WM_COPIE_PROGRESSION)
        {
            EXPECT_EQ(m.parametre, 0u);
        }
    }
}

TEST_F(CopieFichiersThreadTest, RenumberingGivesFreeNumberedNames)
{
    Ecrit("src/scan0012.jpg", "one");
    Ecrit("src/sub/scan0012.jpg", "two");
    Ecrit("src/sub/100%.txt", "pct");
    Ecrit("src/0012.jpg", "digits");
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, true);
    Lance(objet);
    EXPECT_TRUE(fs::exists(Chemin("dst/scan0.jpg")));
    EXPECT_TRUE(fs::exists(Chemin("dst/scan1.jpg")));
    EXPECT_EQ(Lit(Chemin("dst/100%0.txt")), "pct") << "a percent sign stays literal";
    EXPECT_EQ(Lit(Chemin("dst/00120.jpg")), "digits") << "an all-digit stem keeps its digits";
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 1);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 0);
}

// A tree that holds folders but no file sends the end message alone, with no start and no
// progress.
TEST_F(CopieFichiersThreadTest, EmptyTreeEndsAtOnce)
{
    Dossier("src/empty");
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    ASSERT_EQ(m_Obs.Messages().size(), 1u);
    EXPECT_EQ(m_Obs.Messages()[0].message, WM_COPIE_TERMINEE);
}

TEST_F(CopieFichiersThreadTest, MissingSourceIsAnErrorNotACompletedJob)
{
    CCopieFichiersThread objet(4, &m_Obs);
    Prepare(objet, "gone", "dst", true, false);
    // No hook answers here: an error on the source folder itself ends the job instead of waiting,
    // unlike an error on a file.
    Lance(objet);
    ASSERT_EQ(m_Obs.Messages().size(), 1u);
    EXPECT_EQ(m_Obs.Messages()[0].message, WM_COPIE_ERREUR);
    EXPECT_EQ(m_Obs.Messages()[0].parametre, static_cast<std::uint64_t>(ENOENT));
}

TEST_F(CopieFichiersThreadTest, UnreadableFolderIsAnErrorNotACompletedJob)
{
    Ecrit("src/a.txt", "A");
    Ecrit("src/locked/b.txt", "B");
    ::chmod(Chemin("src/locked").c_str(), 0);
    // Some users, root among them, can read a folder whatever its mode, and then the error cannot
    // be provoked. The mode is put back on both ways out so the folder can be entered again.
    if (::access(Chemin("src/locked").c_str(), R_OK) == 0)
    {
        ::chmod(Chemin("src/locked").c_str(), 0755);
        GTEST_SKIP() << "running with rights that read a mode 000 folder";
    }
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    ::chmod(Chemin("src/locked").c_str(), 0755);
    // The files that can be read are still copied. The folder's error comes last and takes the
    // place of the end message.
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "A");
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 0);
    ASSERT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 1);
    EXPECT_EQ(m_Obs.Messages().back().parametre, static_cast<std::uint64_t>(EACCES));
}

TEST_F(CopieFichiersThreadTest, RetryCopiesTheSameFileAgain)
{
    Ecrit("src/b.txt", "B");
    Dossier("dst/b.txt");
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_ERREUR)
        {
            fs::remove(Chemin("dst/b.txt"));
            // The answer is given while the error message is still being delivered, before the job
            // can begin to wait, so it has to be remembered. The same file is then tried again and
            // succeeds, which leaves one error and a normal end.
            copie->ReprendreCopie();
        }
    };
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 1);
    EXPECT_EQ(Lit(Chemin("dst/b.txt")), "B");
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 1);
}

// Without an observer nobody can answer the error, so the job has to end by itself. The main check
// is that Lance returns at all.
TEST_F(CopieFichiersThreadTest, FailedFileWithoutObserverEndsTheJob)
{
    Ecrit("src/b.txt", "B");
    Dossier("dst/b.txt");
    CCopieFichiersThread objet(1, nullptr);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    EXPECT_TRUE(objet.EstStable());
}

TEST_F(CopieFichiersThreadTest, CancelDuringALargeFileEndsQuietly)
{
    // 16 MiB, large enough for a progress message to arrive before the copy is whole. With a tiny
    // file there would be nothing left to cancel.
    Grand("src/big.bin", 16u << 20);
    Ecrit("dst/big.bin", "old");
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_PROGRESSION)
            copie->AnnulerCopie();
    };
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", true, false);
    Lance(objet);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 0);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 0);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_FICHIER_FAIT), 0);
    EXPECT_TRUE(fs::exists(Chemin("src/big.bin"))) << "a cancelled move keeps its source";
    EXPECT_EQ(Lit(Chemin("dst/big.bin")), "old") << "the target is replaced only by a whole copy";
    // The one entry is the old big.bin, so the cancelled copy has left no partial or temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(Chemin("dst")), fs::directory_iterator()), 1);
}

TEST_F(CopieFichiersThreadTest, MoveDeletesSourcesOnlyAfterTheirCopy)
{
    Ecrit("src/ok.txt", "fine");
    Ecrit("src/sub/blocked.txt", "stays");
    Dossier("dst/blocked.txt");
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_ERREUR)
            copie->ArreterCopie();
    };
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", true, false);
    Lance(objet);
    EXPECT_EQ(Lit(Chemin("src/sub/blocked.txt")), "stays");
    // If ok.txt is listed first, it has been moved before the error. If blocked.txt comes first,
    // the stop leaves ok.txt untouched and there is nothing to check.
    if (m_Obs.Nombre(WM_COPIE_FICHIER_FAIT) == 1)
    {
        EXPECT_FALSE(fs::exists(Chemin("src/ok.txt")));
        EXPECT_EQ(Lit(Chemin("dst/ok.txt")), "fine");
    }
}

// The percentage covers the whole job of 5 MiB, not each file. A count per file would fall back
// after reaching 100 and break the sorted check. Equal neighbours are allowed, and the empty file
// still gets its start and done messages.
TEST_F(CopieFichiersThreadTest, PercentageRisesToOneHundred)
{
    Grand("src/a.bin", 3u << 20);
    Grand("src/sub/b.bin", 2u << 20);
    Ecrit("src/c.bin", "");
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    const auto p = m_Obs.Pourcentages();
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_EQ(p.back(), 100u);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_DEBUT_FICHIER), 3);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_FICHIER_FAIT), 3);
}

// The total is zero bytes, so a plain division of copied by total has no meaning. Each progress
// message must then say 100.
TEST_F(CopieFichiersThreadTest, JobOfEmptyFilesReportsFullProgress)
{
    Ecrit("src/a", "");
    Ecrit("src/b", "");
    CCopieFichiersThread objet(1, &m_Obs);
    Prepare(objet, "src", "dst", false, false);
    Lance(objet);
    EXPECT_THAT(m_Obs.Pourcentages(), ::testing::Each(100u));
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 1);
}

TEST_F(CopieFichiersThreadTest, SingleFileOverFourGiB)
{
    const std::string source = Chemin("big.raw");
    // 5 GiB is 5368709120 bytes, more than 32 bits can hold. A size cut to 32 bits would come out
    // as 1 GiB.
    const std::uint64_t taille = 5ull << 30;
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Three bytes written at size minus 3 give the file its exact length. The rest is a hole that
    // reads as zeros and takes little disk space where the file system supports it.
    ASSERT_EQ(::pwrite(fd, "end", 3, static_cast<off_t>(taille - 3)), 3);
    ::close(fd);
    CCopieFichiersThread objet(1, &m_Obs);
    objet.Affecter_Parametres(source, Chemin("copy.raw"), false, false);
    Lance(objet);
    EXPECT_EQ(fs::file_size(Chemin("copy.raw")), taille);
    EXPECT_EQ(m_Obs.Pourcentages().back(), 100u);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_FICHIER_FAIT), 1);
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 0) << "single-file mode has no end message";
}

TEST_F(CopieFichiersThreadTest, ParametersStayWhileAJobRuns)
{
    Ecrit("src/a.txt", "A");
    Ecrit("other/b.txt", "B");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    CRepertoire autre(Chemin("other"));
    CCopieFichiersThread objet(1, &m_Obs);
    m_Obs.reaction = [&](const Message& m)
    {
        if (m.message == WM_COPIE_DEBUT_FICHIER)
        {
            // Called from the running job's own thread. Had the new parameters been taken,
            // other/b.txt would have been moved under a numbered name. Had the second start been
            // taken, a second end message would follow.
            objet.Affecter_Parametres(autre, autre, true, true);
            objet.DemarrerCopie();
        }
    };
    objet.Affecter_Parametres(source, cible, false, false);
    Lance(objet);
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "A");
    EXPECT_EQ(Lit(Chemin("other/b.txt")), "B");
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 1);
}

TEST_F(CopieFichiersThreadTest, StartWithoutParametersDoesNothing)
{
    CCopieFichiersThread objet(1, &m_Obs);
    objet.DemarrerCopie();
    objet.AttendreEtatStable();
    EXPECT_TRUE(m_Obs.Messages().empty());
}

// Two jobs exist but only enAttente is waiting on an error. Answers given to voisin must not reach
// it, so the waiting state has to belong to each object and not to the class.
TEST_F(CopieFichiersThreadTest, AnAnswerReleasesOnlyItsOwnCopy)
{
    Ecrit("src/b.txt", "B");
    Dossier("dst/b.txt");
    Observateur autre;
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    CCopieFichiersThread enAttente(1, &m_Obs);
    CCopieFichiersThread voisin(2, &autre);
    enAttente.Affecter_Parametres(source, cible, false, false);
    enAttente.DemarrerCopie();
    while (m_Obs.Nombre(WM_COPIE_ERREUR) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    voisin.ReprendreCopie();
    voisin.ArreterCopie();
    // Leaves time for a wrongly delivered answer to show. A resume would fail on the folder again
    // and send a second error, and a stop would make the job stable.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(enAttente.EstStable());
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_ERREUR), 1);
    enAttente.ArreterCopie();
    enAttente.AttendreEtatStable();
    EXPECT_EQ(m_Obs.Nombre(WM_COPIE_TERMINEE), 0);
}

// A source that changes size while it is copied is not copied whole: the copy fails with EIO, and nothing is
// left in the target folder, neither a file under its name nor the copy's temporary.
TEST_F(CopieFichiersThreadTest, ASourceThatChangesSizeWhileCopiedIsAFailedCopyThatLeavesNoTarget)
{
    constexpr std::size_t MIO = 1u << 20;
    struct Cas
    {
        const char* nom;
        std::size_t taille; // what the source becomes after its first chunk is copied
    };
    // The source starts at 3 MiB and changes once the first 1 MiB is copied. The cases then end
    // the file halfway through the second chunk, exactly at the copied part, before it, and one
    // byte past the original size.
    for (const Cas& c :
         {Cas{"shrinks inside its next chunk", MIO + MIO / 2}, Cas{"shrinks to what is copied", MIO},
          Cas{"shrinks to nothing", 0}, Cas{"grows", 3 * MIO + 1}})
    {
        SCOPED_TRACE(c.nom);
        // The sizes differ from case to case, so each case gets its own source and target folders.
        const std::string dossier = std::string("src_") + std::to_string(c.taille);
        Grand(dossier + "/a.bin", 3 * MIO);
        const std::string source = Chemin(dossier + "/a.bin");
        Observateur observateur;
        bool change = false;
        CCopieFichiersThread* enCours = nullptr;
        observateur.reaction = [&](const Message& m)
        {
            if (m.message == WM_COPIE_PROGRESSION && !change)
            {
                // Only the first progress message changes the file. For the growing case truncate
                // extends it with zero bytes.
                change = true;
                ASSERT_EQ(::truncate(source.c_str(), static_cast<off_t>(c.taille)), 0);
            }
            if (m.message == WM_COPIE_ERREUR)
                enCours->ArreterCopie();
        };
        CCopieFichiersThread objet(3, &observateur);
        enCours = &objet;
        CRepertoire depuis(Chemin(dossier));
        // The target folder is created up front because is_empty, called at the end, throws on a
        // missing path.
        CRepertoire vers(Dossier("dst_" + std::to_string(c.taille)));
        objet.Affecter_Parametres(depuis, vers, false, false);
        Lance(objet);
        EXPECT_TRUE(change);
        ASSERT_EQ(observateur.Nombre(WM_COPIE_ERREUR), 1);
        for (const Message& m : observateur.Messages())
            if (m.message == WM_COPIE_ERREUR)
            {
                EXPECT_EQ(m.parametre, static_cast<std::uint64_t>(EIO));
            }
        EXPECT_EQ(observateur.Nombre(WM_COPIE_FICHIER_FAIT), 0);
        EXPECT_EQ(observateur.Nombre(WM_COPIE_TERMINEE), 0);
        EXPECT_TRUE(fs::is_empty(Chemin("dst_" + std::to_string(c.taille))));
    }
}

} // namespace
