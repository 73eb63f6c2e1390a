/*
 * Exercises CRepertoire as a path and as a folder on disk: splitting and joining names, then
 * creating, copying, deleting, renaming and finding free names in a temporary tree. The results
 * are read back from the disk and not only taken from the return values. Copies go on past a file
 * that fails and then return false, so a false result can leave part of the target written.
 * Entries a walk does not enter are listed by the source object, and symbolic links are followed
 * only when they lead to a file inside the tree.
 */
#include "toolbase/Repertoire.h"

#include "ArbreTemporaire.h"

#include <algorithm>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{

class RepertoireTest : public ArbreTemporaire
{
  protected:
    // The list holds full paths, so the relative name is completed before the search.
    bool Ignore(const CRepertoire& r, const std::string& relatif) const
    {
        const auto& l = r.Donne_EntreesIgnorees();
        return std::find(l.begin(), l.end(), Chemin(relatif)) != l.end();
    }
};

TEST_F(RepertoireTest, TrailingSeparatorLosesExactlyOne)
{
    EXPECT_EQ(CRepertoire(Chemin("a") + "/").Donne_NomComplet(), Chemin("a"));
    EXPECT_EQ(CRepertoire(Chemin("a") + "\\").Donne_NomComplet(), Chemin("a"));
    // Two separators leave one behind: only the last character is dropped.
    EXPECT_EQ(CRepertoire(Chemin("a") + "//").Donne_NomComplet(), Chemin("a") + "/");
}

TEST_F(RepertoireTest, RootIsItsOwnDrive)
{
    CRepertoire racine("/");
    EXPECT_EQ(racine.Donne_NomComplet(), "/");
    ASSERT_NE(racine.Donne_pLecteur(), nullptr);
    EXPECT_EQ(racine.Donne_pLecteur()->Donne_NomLecteur(), "/");
    // The root reports 0 as its change date, whereas an ordinary folder must give a real one.
    EXPECT_EQ(racine.Donne_DateHeureChange(), 0);
    EXPECT_TRUE(racine.EstValide());

    CRepertoire dossier(Dossier("d"));
    EXPECT_NE(dossier.Donne_DateHeureChange(), 0);
    EXPECT_EQ(dossier.Donne_pLecteur()->Donne_NomLecteur(), CLecteur::PointMontagePour(Chemin()));
}

TEST_F(RepertoireTest, AppendParentAndSimpleName)
{
    CRepertoire r(Chemin("Data"));
    // An empty string or a lone separator adds nothing.
    EXPECT_EQ((r += "").Donne_NomComplet(), Chemin("Data"));
    EXPECT_EQ((r += "\\").Donne_NomComplet(), Chemin("Data"));
    EXPECT_EQ((r += "Images").Donne_NomComplet(), Chemin("Data/Images"));
    // The leading separator is not doubled and the backslash becomes a slash, so one call adds two
    // components.
    r += "/Out\\Photo+2";
    EXPECT_EQ(r.Donne_NomComplet(), Chemin("Data/Images/Out/Photo+2"));
    EXPECT_EQ(r.Donne_NomSimple(true), "Photo+2");
    // With false the name is cut at the plus sign, the mark that also precedes the number in
    // unique folder names.
    EXPECT_EQ(r.Donne_NomSimple(false), "Photo");
    EXPECT_TRUE(r.RepertoireParent());
    EXPECT_EQ(r.Donne_NomComplet(), Chemin("Data/Images/Out"));

    CRepertoire court("/top");
    EXPECT_TRUE(court.RepertoireParent());
    EXPECT_EQ(court.Donne_NomComplet(), "/");
    // The root has no parent, so the call fails; a loop that climbs upwards can stop on this.
    EXPECT_FALSE(court.RepertoireParent());
}

struct CasSousRepertoire
{
    // Used as the test's name, so it must be unique and hold no spaces or punctuation.
    const char* nom;
    const char* chemin;
    const char* base;
    const char* attendu;
};

class SousRepertoireTest : public ::testing::TestWithParam<CasSousRepertoire>
{
};

TEST_P(SousRepertoireTest, ExtractsOnlyWholeComponents)
{
    CRepertoire r(GetParam().chemin);
    CRepertoire base(GetParam().base);
    // An empty answer covers both the same folder and one that is not below the base, so it cannot
    // tell them apart.
    EXPECT_EQ(r.ExtraitSousRepertoire(base), GetParam().attendu);
}

// In the sibling case /a/b is a prefix of the text /a/bc/d but not one of its parent folders. The
// root case matters because this base already ends in a separator: skipping its length plus one
// would lose the a.
INSTANTIATE_TEST_SUITE_P(Chemins, SousRepertoireTest,
                         ::testing::Values(CasSousRepertoire{"Below", "/a/b/c", "/a", "b/c"},
                                           CasSousRepertoire{"Same", "/a/b", "/a/b", ""},
                                           CasSousRepertoire{"SiblingWithSamePrefix", "/a/bc/d", "/a/b", ""},
                                           CasSousRepertoire{"Elsewhere", "/x/y", "/a", ""},
                                           CasSousRepertoire{"BelowRoot", "/a/b", "/", "a/b"}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RepertoireTest, CreatesMissingParentsInOrder)
{
    CRepertoire r(Chemin("a/b/c"));
    EXPECT_FALSE(r.EstValide());
    EXPECT_TRUE(r.CreeRepertoire());
    EXPECT_TRUE(fs::is_directory(Chemin("a/b/c")));
    // A folder that already exists counts as success.
    EXPECT_TRUE(r.CreeRepertoire());
}

TEST_F(RepertoireTest, CreationFailsUnderAFile)
{
    Ecrit("f", "file");
    CRepertoire r(Chemin("f/sub"));
    EXPECT_FALSE(r.CreeRepertoire());
}

TEST_F(RepertoireTest, CopyFilesKeepsExistingTargetsWithoutOverwrite)
{
    Ecrit("src/a.txt", "new a");
    Ecrit("src/b.txt", "new b");
    Ecrit("dst/a.txt", "old a");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    // The last argument allows overwriting. Without it the existing a.txt is kept, and leaving it
    // alone does not count as a failure.
    EXPECT_TRUE(source.CopieFichiers(cible, "*.*", false, false));
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "old a");
    EXPECT_EQ(Lit(Chemin("dst/b.txt")), "new b");
    EXPECT_TRUE(source.CopieFichiers(cible, "*.*", false, true));
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "new a");
}

TEST_F(RepertoireTest, RecursiveCopyFilesKeepsSubFolders)
{
    Ecrit("src/a.jpg", "A");
    Ecrit("src/sub/deep/b.jpg", "B");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    // The target does not exist yet; it is created along with the sub-folders that lead to each
    // file.
    EXPECT_TRUE(source.CopieFichiers(cible, "*.*", true, true));
    EXPECT_EQ(Lit(Chemin("dst/a.jpg")), "A");
    EXPECT_EQ(Lit(Chemin("dst/sub/deep/b.jpg")), "B");
}

TEST_F(RepertoireTest, RecursiveCopyIntoAFolderOfTheTreeNeverOverwritesItsFiles)
{
    // Several names, so some file of the root comes before the inner folder
    // whatever order the file system lists them in.
    constexpr int NOMBRE = 8;
    for (int n = 0; n < NOMBRE; ++n)
    {
        Ecrit("src/p" + std::to_string(n) + ".jpg", "outer");
        Ecrit("src/in/p" + std::to_string(n) + ".jpg", "inner");
    }
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("src/in"));
    // Overwriting is allowed, yet the root's files must not replace those in src/in, which are
    // part of the tree being copied. Those copies are refused, hence the false result.
    EXPECT_FALSE(source.CopieFichiers(cible, "*.*", true, true));
    for (int n = 0; n < NOMBRE; ++n)
    {
        EXPECT_EQ(Lit(Chemin("src/in/p" + std::to_string(n) + ".jpg")), "inner") << n;
        // The inner files keep their relative path, so src/in/p0.jpg goes to src/in/in/p0.jpg. It
        // must hold the inner text, which shows that it was read before anything could alter it.
        EXPECT_EQ(Lit(Chemin("src/in/in/p" + std::to_string(n) + ".jpg")), "inner") << n;
        EXPECT_EQ(Lit(Chemin("src/p" + std::to_string(n) + ".jpg")), "outer") << n;
    }
}

TEST_F(RepertoireTest, CopyTreeRecreatesEmptyFolders)
{
    Ecrit("src/a.txt", "A");
    Ecrit("src/one/b.txt", "B");
    Dossier("src/empty/inner");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    EXPECT_TRUE(source.CopieRepertoire(cible, "*.*", true));
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "A");
    EXPECT_EQ(Lit(Chemin("dst/one/b.txt")), "B");
    // No file lies below empty, so this folder can appear only if the copy creates folders for
    // their own sake.
    EXPECT_TRUE(fs::is_directory(Chemin("dst/empty/inner")));
}

TEST_F(RepertoireTest, CopyTreeReportsAnyFailedFile)
{
    Ecrit("src/ok.txt", "A");
    Ecrit("src/sub/blocked.txt", "B");
    Dossier("dst/sub/blocked.txt"); // a folder where the file should go
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    // The failure happens one level down and must still reach the caller, while the file that
    // could be copied stays in place.
    EXPECT_FALSE(source.CopieRepertoire(cible, "*.*", true));
    EXPECT_EQ(Lit(Chemin("dst/ok.txt")), "A");
}

TEST_F(RepertoireTest, CopyOfAMissingFolderFailsAndMakesNoTarget)
{
    CRepertoire source(Chemin("gone"));
    CRepertoire cible(Chemin("dst"));
    EXPECT_FALSE(source.CopieRepertoire(cible, "*.*", true));
    EXPECT_FALSE(source.CopieFichiers(cible, "*.*", true, true));
    // The source has to be checked before the target is created, otherwise a failed copy would
    // leave an empty folder.
    EXPECT_FALSE(fs::exists(Chemin("dst")));
}

TEST_F(RepertoireTest, CopyTreeReportsUnreadableFolder)
{
    Ecrit("src/a.txt", "A");
    Ecrit("src/locked/b.txt", "B");
    ::chmod(Chemin("src/locked").c_str(), 0);
    // A privileged user can read the folder in spite of its mode, and the copy would then succeed.
    // The mode is put back before skipping, and again at the end, so that the temporary tree can
    // be removed.
    if (::access(Chemin("src/locked").c_str(), R_OK) == 0)
    {
        ::chmod(Chemin("src/locked").c_str(), 0755);
        GTEST_SKIP() << "running with rights that read a mode 000 folder";
    }
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    EXPECT_FALSE(source.CopieRepertoire(cible, "*.*", true));
    // The source object names the folder it could not read, so the caller can tell what is missing
    // from the copy.
    EXPECT_TRUE(Ignore(source, "src/locked"));
    ::chmod(Chemin("src/locked").c_str(), 0755);
}

TEST_F(RepertoireTest, RecursiveCopyFilesReportsUnreadableFolder)
{
    Ecrit("src/a.txt", "A");
    Ecrit("src/locked/b.txt", "B");
    ::chmod(Chemin("src/locked").c_str(), 0);
    if (::access(Chemin("src/locked").c_str(), R_OK) == 0)
    {
        ::chmod(Chemin("src/locked").c_str(), 0755);
        GTEST_SKIP() << "running with rights that read a mode 000 folder";
    }
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    // One unreadable folder makes the result false but does not stop the rest: a.txt is still
    // copied.
    EXPECT_FALSE(source.CopieFichiers(cible, "*.*", true, true));
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "A");
    EXPECT_TRUE(Ignore(source, "src/locked"));
    ::chmod(Chemin("src/locked").c_str(), 0755);
}

TEST_F(RepertoireTest, CopyTreeIntoItselfIsRefused)
{
    Ecrit("src/a.txt", "A");
    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("src/inner"));
    // CopieFichiers copies what it can into such a target, but CopieRepertoire refuses at once,
    // before the inner folder is made. Otherwise the walk could meet its own output.
    EXPECT_FALSE(source.CopieRepertoire(cible, "*.*", true));
    EXPECT_FALSE(fs::exists(Chemin("src/inner")));
}

TEST_F(RepertoireTest, WalksSkipAndReportSymlinkLoopsAndLinksOut)
{
    Ecrit("outside/secret.txt", "S");
    Ecrit("src/a.txt", "A");
    Ecrit("src/sub/b.txt", "B");
    // Five kinds of link: a folder link back to an ancestor, a folder link and a file link that
    // leave the tree, a file link that stays inside it, and a link that points to itself and so
    // never resolves.
    fs::create_directory_symlink(Chemin("src"), Chemin("src/sub/loop"));
    fs::create_directory_symlink(Chemin("outside"), Chemin("src/away"));
    fs::create_symlink(Chemin("outside/secret.txt"), Chemin("src/secret.txt"));
    fs::create_symlink(Chemin("src/a.txt"), Chemin("src/sub/alias.txt"));
    fs::create_symlink("self", Chemin("src/self"));

    CRepertoire source(Chemin("src"));
    CRepertoire cible(Chemin("dst"));
    // Skipped links are reported but do not make the copy fail, unlike an unreadable folder.
    EXPECT_TRUE(source.CopieRepertoire(cible, "*.*", true));
    EXPECT_EQ(Lit(Chemin("dst/a.txt")), "A");
    EXPECT_EQ(Lit(Chemin("dst/sub/b.txt")), "B");
    EXPECT_EQ(Lit(Chemin("dst/sub/alias.txt")), "A") << "a link to a file of the tree is copied";
    EXPECT_FALSE(fs::exists(Chemin("dst/sub/loop")));
    EXPECT_FALSE(fs::exists(Chemin("dst/away")));
    EXPECT_FALSE(fs::exists(Chemin("dst/secret.txt")));
    EXPECT_TRUE(Ignore(source, "src/sub/loop"));
    EXPECT_TRUE(Ignore(source, "src/away"));
    EXPECT_TRUE(Ignore(source, "src/secret.txt"));
    EXPECT_TRUE(Ignore(source, "src/self"));

    EXPECT_TRUE(source.RechercheFichiers("*.*", true, e_Tri_NomComplet));
    // The three are a.txt, sub/b.txt and sub/alias.txt; the link inside the tree counts as a file
    // of its own.
    EXPECT_EQ(source.Donne_NbElementsTrouves(), 3);
    EXPECT_TRUE(Ignore(source, "src/sub/loop"));
}

TEST_F(RepertoireTest, DeletionRemovesLinksNotTheirTargets)
{
    Ecrit("outside/keep.txt", "K");
    Ecrit("victim/a.txt", "A");
    fs::create_directory_symlink(Chemin("outside"), Chemin("victim/link"));
    fs::create_directory_symlink(Chemin("victim"), Chemin("victim/loop"));
    CRepertoire r(Chemin("victim"));
    // Both links are removed as entries and never entered. Following the first would delete
    // keep.txt outside the folder, and following the second would lead back to the folder being
    // deleted.
    EXPECT_TRUE(r.EffaceRepertoire());
    EXPECT_FALSE(fs::exists(Chemin("victim")));
    EXPECT_EQ(Lit(Chemin("outside/keep.txt")), "K");
}

TEST_F(RepertoireTest, DeletingAFolderLinkRemovesOnlyTheLink)
{
    Ecrit("real/keep.txt", "K");
    fs::create_directory_symlink(Chemin("real"), Chemin("alias"));
    CRepertoire lien(Chemin("alias"));
    // Emptying the folder through the link would delete the files of the real one, so it is
    // refused; deleting the link itself is allowed.
    EXPECT_FALSE(lien.EffaceContenuRepertoire());
    EXPECT_TRUE(lien.EffaceRepertoire());
    // symlink_status looks at the link itself. A plain exists follows it and would also report a
    // dangling link as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Chemin("alias"))));
    EXPECT_EQ(Lit(Chemin("real/keep.txt")), "K");
}

TEST_F(RepertoireTest, ContentDeletionTakesReadOnlyFilesAndKeepsFolder)
{
    Ecrit("d/ro.txt", "R");
    Ecrit("d/sub/x.txt", "X");
    ::chmod(Chemin("d/ro.txt").c_str(), 0444);
    CRepertoire r(Chemin("d"));
    // The file's read-only mode must not stop the deletion, and the folder itself has to remain,
    // empty.
    EXPECT_TRUE(r.EffaceContenuRepertoire());
    EXPECT_TRUE(fs::is_directory(Chemin("d")));
    EXPECT_TRUE(fs::is_empty(Chemin("d")));
    EXPECT_FALSE(CRepertoire(Chemin("missing")).EffaceRepertoire());
}

TEST_F(RepertoireTest, RenameAndMoveNeverReplace)
{
    Ecrit("a/x.txt", "X");
    Ecrit("b/y.txt", "Y");
    CRepertoire a(Chemin("a"));
    CRepertoire b(Chemin("b"));
    // A target that exists is refused, even when it is the folder itself, so a move can neither
    // merge two folders nor replace one.
    EXPECT_FALSE(a.Rename(a));
    EXPECT_FALSE(a.Rename(b));
    EXPECT_FALSE(a.DeplaceRepertoire(b));
    CRepertoire c(Chemin("c"));
    EXPECT_TRUE(a.DeplaceRepertoire(c));
    EXPECT_EQ(Lit(Chemin("c/x.txt")), "X");
    // The object keeps its old path after the move and now names a folder that is no longer there;
    // use the target object to go on.
    EXPECT_EQ(a.Donne_NomComplet(), Chemin("a"));
}

TEST_F(RepertoireTest, FreeNumberedNames)
{
    Ecrit("d/img0.bmp");
    Dossier("d/Scan+0");
    Dossier("d/Scan+1");
    CRepertoire r(Chemin("d"));
    // Numbers are tried from 0 upwards: img0.bmp is taken, so 1 is the first free one. With %03d
    // the first name is img000.bmp, a different name, and so it is free at once.
    EXPECT_EQ(r.RechercheProchainFichierLibre("img%d.bmp"), "img1.bmp");
    EXPECT_EQ(r.RechercheProchainFichierLibre("img%03d.bmp"), "img000.bmp");
    // A doubled percent sign gives a single one, while %s stays as it is because no text argument
    // exists to fill it.
    EXPECT_EQ(r.RechercheProchainFichierLibre("100%%_%d.bmp"), "100%_0.bmp");
    EXPECT_EQ(r.RechercheProchainFichierLibre("%s%d.bmp"), "%s0.bmp") << "only the integer is formatted";
    // Without a number every attempt would give the same name, so the answer is empty. A pattern
    // holding a separator is refused in the same way.
    EXPECT_EQ(r.RechercheProchainFichierLibre("fixed.bmp"), "") << "no number to vary";
    EXPECT_EQ(r.RechercheProchainFichierLibre("../img%d.bmp"), "") << "names stay in the folder";
    EXPECT_EQ(r.RechercheProchainFichierLibre("..\\img%d.bmp"), "");
    // Scan+0 and Scan+1 exist, so the next free number is 2.
    EXPECT_EQ(r.Donne_NomUniqueDansRepertoire("Scan"), "Scan+2");
}

} // namespace
