/*
 * Checks file handling on real files in a temporary tree: splitting and joining names, cached file
 * facts, copying, renaming, changing extensions and deleting. The tests that touch the disk
 * prepare files with the helpers of ArbreTemporaire, act through CFichier objects, then look at
 * the disk directly with stat, Lit or std::filesystem, since a CFichier can still answer from its
 * cache. Failure cases check the return value and also what is left of the source, the target and
 * the folder's entries. Name checksums and portable names are tested on plain strings, with no
 * file involved.
 */
#include "toolbase/Fichier.h"
#include "toolbase/NomFichierPortable.h"
#include "toolbase/Repertoire.h"

#include "ArbreTemporaire.h"

#include "testsupport/FailingReads.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class FichierTest : public ArbreTemporaire
{
};

struct CasCheckSum
{
    const char* nom;
    const char* chemin;
    std::uint32_t graine;
    std::uint32_t attendu;
};

class CheckSumTest : public ::testing::TestWithParam<CasCheckSum>
{
};

// The character at index i of the whole path is XORed into byte i % 4 of the seed, but only
// characters after the last separator take part. In "d/ab" the letters a and b stand at indexes 2
// and 3, so they land in the two high bytes and give 0x62610000.
TEST_P(CheckSumTest, FoldsLastComponentByPositionInWholePath)
{
    EXPECT_EQ(Calcul_CheckSum(GetParam().chemin, GetParam().graine), GetParam().attendu);
}

// In "abcde" the e at index 4 comes back to byte 0, where 0x61 ^ 0x65 = 0x04. Seed 0x100 changes
// byte 1 from 0x62 to 0x63. With nothing after the last separator, the seed comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Chemins, CheckSumTest,
                         ::testing::Values(CasCheckSum{"ThreeLetters", "abc", 0, 0x00636261u},
                                           CasCheckSum{"FiveLettersShareByteZero", "abcde", 0, 0x64636204u},
                                           CasCheckSum{"OnlyLastComponentCounts", "d/ab", 0, 0x62610000u},
                                           CasCheckSum{"WindowsSeparator", "d\\ab", 0, 0x62610000u},
                                           CasCheckSum{"Seed", "abc", 0x100, 0x00636361u},
                                           CasCheckSum{"EmptyGivesSeed", "", 0x12345678u, 0x12345678u},
                                           CasCheckSum{"TrailingSeparatorGivesSeed", "abc/", 7, 7}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(FichierTest, NamePartsSplitAtLastSeparatorAndLastDot)
{
    CFichier f(Chemin("dir/a.b.c"));
    EXPECT_EQ(f.Donne_NomFichier(), "a.b.c");
    EXPECT_EQ(f.Donne_TitreFichier(), "a.b");
    EXPECT_EQ(f.Donne_NomExtension(), "c");
    // With no dot the whole name counts as the extension and the title is empty, which is the
    // reverse of what most path libraries return. ChangeExtension shows the same rule further
    // down.
    CFichier sansPoint(Chemin("dir/README"));
    EXPECT_EQ(sansPoint.Donne_TitreFichier(), "");
    EXPECT_EQ(sansPoint.Donne_NomExtension(), "README");
    ASSERT_NE(f.Donne_pRepertoire(), nullptr);
    EXPECT_EQ(f.Donne_pRepertoire()->Donne_NomComplet(), Chemin("dir"));
    // A name without a separator yields a null folder pointer, so callers must test it before use.
    CFichier nu("plain.txt");
    EXPECT_EQ(nu.Donne_pRepertoire(), nullptr);
}

// One leading separator of either kind is dropped from the name before joining, and a root folder
// that already ends in "/" gets no second one. An empty name gives the folder path itself, with no
// trailing separator.
TEST_F(FichierTest, JoinsFolderAndNameWithOneSeparator)
{
    CRepertoire dossier(Chemin("d"));
    EXPECT_EQ(CFichier(dossier, "x.txt").Donne_NomComplet(), Chemin("d/x.txt"));
    EXPECT_EQ(CFichier(dossier, "/x.txt").Donne_NomComplet(), Chemin("d/x.txt"));
    EXPECT_EQ(CFichier(dossier, "\\x.txt").Donne_NomComplet(), Chemin("d/x.txt"));
    EXPECT_EQ(CFichier(dossier, "").Donne_NomComplet(), Chemin("d"));
    EXPECT_EQ(CFichier(dossier, "scan", "jpg").Donne_NomComplet(), Chemin("d/scan.jpg"));
    CRepertoire racine("/");
    EXPECT_EQ(CFichier(racine, "x").Donne_NomComplet(), "/x");
    EXPECT_EQ(CFichier(racine, "/x").Donne_NomComplet(), "/x");
}

// The first EstValide fixes the answer for the life of the object. After the deletion f still says
// valid, while a new CFichier on the same path asks the disk again and says no.
TEST_F(FichierTest, CacheKeepsFirstAnswerUntilReset)
{
    const std::string chemin = Ecrit("a.txt", "hello");
    CFichier f(chemin);
    EXPECT_TRUE(f.EstValide());
    EXPECT_EQ(f.Donne_Taille(), 5u);
    EXPECT_TRUE(f.EffaceFichier());
    EXPECT_FALSE(fs::exists(chemin));
    EXPECT_TRUE(f.EstValide()) << "deletion does not reset the cache";
    EXPECT_FALSE(CFichier(chemin).EstValide());
    EXPECT_TRUE(CFichier(chemin).EffaceFichier()) << "a missing file is already deleted";
}

// A missing file is reported through neutral values, size 0 and a default date, so a size of 0
// alone does not tell a missing file from an empty one. Copy and rename from it return false.
TEST_F(FichierTest, MissingFileHasNoSizeAndEpochDate)
{
    CFichier f(Chemin("none"));
    EXPECT_FALSE(f.EstValide());
    EXPECT_EQ(f.Donne_Taille(), 0u);
    EXPECT_EQ(f.Donne_DateHeureChange(), CFichier::DateFichier{});
    CFichier cible(Chemin("t"));
    EXPECT_FALSE(f.CopieFichier(cible));
    EXPECT_FALSE(f.Rename(cible));
}

TEST_F(FichierTest, SizeOfSparseFileOverFourGiBIsWhole)
{
    const std::string chemin = Chemin("big.raw");
    // 5 GiB is 5368709120 bytes, more than 32 bits hold; a size cut to 32 bits would read as 1
    // GiB.
    const std::uint64_t taille = 5ull << 30;
    {
        const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Only four bytes at each end are written, so the file has its full length but takes
        // almost no disk space.
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "tail", 4, static_cast<off_t>(taille - 4)), 4);
        ::close(fd);
    }
    CFichier f(chemin);
    EXPECT_EQ(f.Donne_Taille(), taille);

    CFichier copie(Chemin("copy.raw"));
    ASSERT_TRUE(f.CopieFichier(copie));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(copie.Donne_NomComplet().c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), taille);
    // st_blocks counts units of 512 bytes. The limit of 64 MiB lies far below 5 GiB, so a copy
    // that wrote the holes out as zeros would fail here.
    EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, 64ull << 20) << "holes stay holes";
    char bout[4] = {};
    const int fd = ::open(copie.Donne_NomComplet().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Reading the last four bytes shows that data after the hole landed at its right offset, which
    // the size alone would not prove.
    ASSERT_EQ(::pread(fd, bout, 4, static_cast<off_t>(taille - 4)), 4);
    ::close(fd);
    EXPECT_EQ(std::string(bout, 4), "tail");
}

TEST_F(FichierTest, CopyOverReadOnlyTargetClearsItsFlag)
{
    const std::string source = Ecrit("s.txt", "new");
    const std::string cible = Ecrit("t.txt", "old");
    CFichier t(cible);
    t.Affecte_LectureSeule(true);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(cible.c_str(), &info), 0);
    // Mask 0222 covers the write bits of owner, group and others; all three must be off before the
    // copy starts.
    EXPECT_EQ(info.st_mode & 0222, 0u);

    CFichier s(source);
    ASSERT_TRUE(s.CopieFichier(t));
    EXPECT_EQ(Lit(cible), "new");
    ASSERT_EQ(::stat(cible.c_str(), &info), 0);
    // The old target's read-only state does not carry over: after the copy the owner can write to
    // it.
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

// Both links point to one file of mode 0444 outside the tree. Deleting or replacing must act on
// the link itself; a chmod or a write that followed the link would change the outside file.
TEST_F(FichierTest, LinksToReadOnlyFilesAreDeletedAndCopiedOverWithoutTouchingTheirTarget)
{
    const std::string dehors = Ecrit("outside/keep.txt", "kept");
    ::chmod(dehors.c_str(), 0444);
    Dossier("tree");
    const std::string lienEfface = Chemin("tree/gone.lnk");
    const std::string lienRemplace = Chemin("tree/over.lnk");
    ASSERT_EQ(::symlink(dehors.c_str(), lienEfface.c_str()), 0);
    ASSERT_EQ(::symlink(dehors.c_str(), lienRemplace.c_str()), 0);

    CFichier efface(lienEfface);
    EXPECT_TRUE(efface.EffaceFichier());
    CFichier source(Ecrit("tree/new.txt", "new"));
    CFichier remplace(lienRemplace);
    EXPECT_TRUE(source.CopieFichier(remplace));

    struct stat info
    {
    };
    // lstat looks at the link and not at what it points to, so its failure proves that the link
    // itself is gone.
    EXPECT_NE(::lstat(lienEfface.c_str(), &info), 0);
    EXPECT_EQ(Lit(lienRemplace), "new");
    // stat on the outside file checks that its mode is still exactly 0444: clearing a read-only
    // flag through the link would show up here.
    ASSERT_EQ(::stat(dehors.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_EQ(Lit(dehors), "kept");
}

// Two separate objects name the same file, so comparing object addresses would not detect it.
// Opening the target with truncation would empty the source before it was read.
TEST_F(FichierTest, CopyOntoItselfFailsAndKeepsData)
{
    const std::string chemin = Ecrit("same.txt", "precious");
    CFichier a(chemin);
    CFichier b(chemin);
    EXPECT_FALSE(a.CopieFichier(b));
    EXPECT_EQ(Lit(chemin), "precious");
}

TEST_F(FichierTest, FailedCopyLeavesTargetAndNoSideFile)
{
    const std::string source = Ecrit("s.txt", "new");
    const std::string cible = Ecrit("t.txt", "old");
    ::chmod(source.c_str(), 0000);
    CFichier s(source);
    CFichier t(cible);
    // Root reads anything: only check the outcome when the source is really unreadable.
    if (::access(source.c_str(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that read a mode 000 file";
    EXPECT_FALSE(s.CopieFichier(t));
    EXPECT_EQ(Lit(cible), "old");
    // Two entries, the source and the old target: a third would be a temporary left behind by the
    // copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(Chemin()), fs::directory_iterator()), 2);
}

// A source whose reads fail part-way, or end before its size, is a failed copy with its cause: nothing is
// left under the target's name, and a target that was there stays as it was.
TEST_F(FichierTest, ACopyWhoseSourceFailsPartWayFailsWithItsCauseAndLeavesNoTarget)
{
    // One way for the source to fail: how many bytes are delivered first, whether the read then
    // reports an error or just ends, and whether a target exists beforehand.
    struct Cas
    {
        const char* nom;
        std::size_t apres; // bytes read before the fault
        testsupport::FailingReads::How comment;
        bool cibleAvant;
    };
    // The source holds 3 MiB, so each fault falls before its end. An offset of (1u << 20) + 10
    // passes the first MiB and reaches a later read, and 0 makes the file end at once although its
    // size says otherwise.
    for (const Cas& c :
         {Cas{"fails after 4 KiB", 4096, testsupport::FailingReads::How::Error, false},
          Cas{"fails past the first chunk", (1u << 20) + 10, testsupport::FailingReads::How::Error, true},
          Cas{"ends after 4 KiB", 4096, testsupport::FailingReads::How::Short, false},
          Cas{"ends at once", 0, testsupport::FailingReads::How::Short, true}})
    {
        SCOPED_TRACE(c.nom);
        const testsupport::TempFolder dossier("copiefaute");
        const std::string source = dossier.write("s.bin", std::string(3u << 20, 's'));
        const std::string cible = dossier.file("t.bin");
        if (c.cibleAvant)
            dossier.write("t.bin", "old");
        testsupport::FailingReads lectures(source, c.apres, c.comment);
        // Declared after lectures, so it is destroyed first and the reader object outlives its
        // installation. The files of the case are written before this point.
        const testsupport::ScopedReads installe(&lectures);
        CFichier s(source);
        CFichier t(cible);
        // Cleared first so that an EIO left by an earlier call cannot satisfy the check, then
        // saved right after the copy, before other library calls can change it.
        errno = 0;
        const bool copie = s.CopieFichier(t);
        const int cause = errno;
        EXPECT_FALSE(copie);
        EXPECT_EQ(cause, EIO);
        // Proves that the simulated fault was really hit; otherwise a copy failing for some other
        // reason could pass.
        EXPECT_GT(lectures.failures, 0);
        if (c.cibleAvant)
        {
            EXPECT_EQ(Lit(cible), "old");
        }
        else
        {
            EXPECT_FALSE(fs::exists(cible));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dossier.path()), fs::directory_iterator()),
                  c.cibleAvant ? 2 : 1)
            << "the copy's temporary is left";
    }
}

// Opening a FIFO for reading normally blocks until some process opens it for writing. The copy
// therefore runs in another thread, and the test can report a hang instead of hanging itself.
TEST_F(FichierTest, CopyOfAPipeFailsWithoutWaitingForAWriter)
{
    const std::string tube = Chemin("pipe");
    ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
    auto copie = std::async(std::launch::async,
                            [&]
                            {
                                CFichier s(tube);
                                CFichier t(Chemin("copy"));
                                return s.CopieFichier(t);
                            });
    // A guard against a hang, not a speed check: a writer releases a blocked copy.
    if (copie.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        ::close(::open(tube.c_str(), O_WRONLY));
        // The task uses locals by reference, so it must have ended before FAIL returns from the
        // test.
        copie.wait();
        FAIL() << "the copy waited for a writer on the pipe";
    }
    EXPECT_FALSE(copie.get());
    EXPECT_FALSE(fs::exists(Chemin("copy")));
}

TEST_F(FichierTest, CopyKeepsANameAsLongAsTheFileSystemAllows)
{
    // Linux file systems commonly allow 255 bytes in a name. At 250, a temporary name formed by
    // adding more than five characters to the target's name would be too long.
    const std::string nom(250, 'n');
    CFichier s(Ecrit("s.txt", "long"));
    CFichier t(Chemin(nom));
    EXPECT_TRUE(s.CopieFichier(t));
    EXPECT_EQ(Lit(Chemin(nom)), "long");
}

TEST_F(FichierTest, CopyOntoFolderFails)
{
    const std::string source = Ecrit("s.txt", "data");
    Dossier("t.txt");
    CFichier s(source);
    CFichier t(Chemin("t.txt"));
    EXPECT_FALSE(s.CopieFichier(t));
}

// The system's rename silently replaces an existing file, so a refusal has to come from CFichier.
// After a successful rename fa still holds the old path, unlike after ChangeExtension.
TEST_F(FichierTest, RenameNeverOverwrites)
{
    const std::string a = Ecrit("a.txt", "A");
    const std::string b = Ecrit("b.txt", "B");
    CFichier fa(a);
    CFichier fb(b);
    EXPECT_FALSE(fa.Rename(fb));
    EXPECT_EQ(Lit(a), "A");
    EXPECT_EQ(Lit(b), "B");
    CFichier fc(Chemin("c.txt"));
    EXPECT_TRUE(fa.Rename(fc));
    EXPECT_EQ(Lit(Chemin("c.txt")), "A");
    EXPECT_EQ(fa.Donne_NomComplet(), a) << "the object keeps its old path";
}

TEST_F(FichierTest, RenameMovesAFileToAnotherFileSystem)
{
    // A second file system for temporary files: the shared-memory one.
    std::error_code ec;
    // The process number in the name keeps test runs going on at the same time apart.
    const fs::path ailleurs = fs::path("/dev/shm") / ("tbfiles_" + std::to_string(::getpid()) + "_rename");
    struct stat ici
    {
    };
    struct stat la
    {
    };
    // Differing st_dev values prove that the two folders are on separate file systems, where the
    // system's rename cannot move a file and the data must be copied and the source removed.
    if (!fs::create_directory(ailleurs, ec) || ::stat(Chemin().c_str(), &ici) != 0 ||
        ::stat(ailleurs.c_str(), &la) != 0 || ici.st_dev == la.st_dev)
    {
        fs::remove_all(ailleurs, ec);
        GTEST_SKIP() << "no second file system for temporary files";
    }
    const std::string source = Ecrit("moved.txt", "data");
    const std::string cible = (ailleurs / "moved.txt").string();
    const std::string occupe = (ailleurs / "taken.txt").string();
    // The unnamed stream is closed at the end of this statement, so its content is in the file
    // before Rename looks at it.
    std::ofstream(occupe) << "kept";
    CFichier f(source);
    CFichier dejaLa(occupe);
    EXPECT_FALSE(f.Rename(dejaLa));
    EXPECT_EQ(Lit(occupe), "kept");
    CFichier c(cible);
    EXPECT_TRUE(f.Rename(c));
    EXPECT_EQ(Lit(cible), "data");
    EXPECT_FALSE(fs::exists(source));
    fs::remove_all(ailleurs, ec);
}

// The second argument selects whether the file on disk is renamed as well. With true, both the
// file and the object's path change; with false, only the path does, which is why README need not
// exist.
TEST_F(FichierTest, ChangeExtensionRenamesAndFollows)
{
    Ecrit("photo.bmp", "P");
    CFichier f(Chemin("photo.bmp"));
    EXPECT_TRUE(f.ChangeExtension("jpg", true));
    EXPECT_EQ(f.Donne_NomComplet(), Chemin("photo.jpg"));
    EXPECT_TRUE(fs::exists(Chemin("photo.jpg")));

    CFichier sansPoint(Chemin("README"));
    EXPECT_TRUE(sansPoint.ChangeExtension("bmp", false));
    // README has no dot, so its title is empty and the new name is just "." followed by the
    // extension.
    EXPECT_EQ(sansPoint.Donne_NomComplet(), Chemin(".bmp"));
}

// The disk rename decides: when a.jpg is already there, the object must keep a.bmp, or it would
// point to another file's data.
TEST_F(FichierTest, ChangeExtensionKeepsPathWhenRenameFails)
{
    Ecrit("a.bmp", "A");
    Ecrit("a.jpg", "J");
    CFichier f(Chemin("a.bmp"));
    EXPECT_FALSE(f.ChangeExtension("jpg", true));
    EXPECT_EQ(f.Donne_NomComplet(), Chemin("a.bmp"));
    EXPECT_EQ(Lit(Chemin("a.jpg")), "J");
}

// The flag asks for the missing folders to be made. Without it the same path is only checked, so
// "Logs" fails first and passes once the call with true has created both levels. Backslashes and
// slashes both separate folders.
TEST_F(FichierTest, RelativeFolderCheckAndCreation)
{
    DossierCourant ici(Chemin());
    EXPECT_TRUE(CFichier::VerifiePathRelatifVersFichier("x.log", false));
    EXPECT_FALSE(CFichier::VerifiePathRelatifVersFichier("Logs\\x.log", false));
    EXPECT_TRUE(CFichier::VerifiePathRelatifVersFichier("Logs\\Sub\\x.log", true));
    EXPECT_TRUE(fs::is_directory(Chemin("Logs/Sub")));
    EXPECT_TRUE(CFichier::VerifiePathRelatifVersFichier("Logs/x.log", false));
}

} // namespace

// Each separator or reserved character becomes one underscore, so the length stays the same.
// Spaces, dots, ampersands and parentheses are left alone, and an empty name stays empty.
TEST(NomFichierPortableTest, SeparatorsAndReservedCharactersBecomeUnderscores)
{
    const std::pair<const char*, const char*> cas[] = {
        {"Check 135 Film/Frame", "Check 135 Film_Frame"},
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"Valid Lamp (R&D) 1.2", "Valid Lamp (R&D) 1.2"},
        {"", ""},
    };
    for (const auto& [nom, attendu] : cas)
        EXPECT_EQ(NomFichierPortable(nom), attendu) << nom;
}
