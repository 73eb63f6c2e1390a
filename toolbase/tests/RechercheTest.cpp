/*
 * Runs the file and folder searches of CRepertoire over small trees built on disk and checks what
 * was found, in which order and with what return value. A search replaces the object's result
 * list, which is then read by index; the list holds either files or folders, and the accessor for
 * the other kind gives null. Total size, checksum and skipped entries are read from the same
 * object after the search. The table of image extensions is reached through static methods, so it
 * outlives the objects that use it.
 */
#include "toolbase/Repertoire.h"

#include "ArbreTemporaire.h"

#include <gmock/gmock.h>

#include <chrono>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class RechercheTest : public ArbreTemporaire
{
  protected:
    // Call it only after a file search: on a list of folders the accessor gives null and the call
    // through it would crash.
    std::vector<std::string> Noms(CRepertoire& r)
    {
        std::vector<std::string> noms;
        for (int i = 0; i < r.Donne_NbElementsTrouves(); ++i)
            noms.push_back(r.Donne_pFichierTrouve(i)->Donne_NomFichier());
        return noms;
    }
    std::vector<std::string> Dossiers(CRepertoire& r)
    {
        std::vector<std::string> noms;
        // Cuts the root and its separator from the full name: with a root of /tmp/t, seven
        // characters go and /tmp/t/a/b leaves a/b.
        for (int i = 0; i < r.Donne_NbElementsTrouves(); ++i)
            noms.push_back(r.Donne_pRepertoireTrouve(i)->Donne_NomComplet().substr(Chemin().size() + 1));
        return noms;
    }
    // Times are counted from a point one day back, so files get distinct, past dates whatever the
    // speed of the test.
    void Date(const std::string& relatif, int secondes)
    {
        fs::last_write_time(Chemin(relatif), fs::file_time_type::clock::now() - std::chrono::hours(24) +
                                                 std::chrono::seconds(secondes));
    }
};

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

TEST_F(RechercheTest, NameMaskReachesOnlyMatchingSubFolders)
{
    Ecrit("a.jpg");
    Ecrit("Photos/b.jpg");
    Ecrit("x.jpg.d/c.jpg");
    Ecrit("notes.txt");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.RechercheFichiers("*.jpg", true, e_Tri_Nom));
    // The mask also selects the folders to enter. Photos does not match *.jpg, and neither does
    // x.jpg.d, because the mask must fit the end of the name. With *.* even a name without a dot
    // matches, so all four files are found.
    EXPECT_THAT(Noms(r), ElementsAre("a.jpg"));
    EXPECT_TRUE(r.RechercheFichiers("*.*", true, e_Tri_Nom));
    EXPECT_THAT(Noms(r), ElementsAre("a.jpg", "b.jpg", "c.jpg", "notes.txt"));
    EXPECT_FALSE(r.RechercheFichiers("*.png", true, e_Tri_Nom));
    EXPECT_EQ(r.Donne_NbElementsTrouves(), 0);
}

TEST_F(RechercheTest, MasksIgnoreCaseSoEachMaskTakesTheFile)
{
    Ecrit("A.JPG");
    Ecrit("b.jpg");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.RechercheFichiers("*.jpg|*.JPG", false, e_Tri_Nom));
    // The two masks are searched one after the other and ignore case, so each takes both files.
    // Nothing removes duplicates: two masks times two files gives four entries.
    EXPECT_THAT(Noms(r), ElementsAre("A.JPG", "A.JPG", "b.jpg", "b.jpg"));
}

TEST_F(RechercheTest, ExtensionListTakesOnlyFilesWithADot)
{
    Ecrit("a.jpg", "12345");
    Ecrit("README", "1234567890");
    Ecrit("sub/b.tif", "123");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.RechercheFichiersRecursifs("*.*", e_Tri_Nom));
    EXPECT_THAT(Noms(r), ElementsAre("a.jpg", "b.tif"));
    // Only dotted names count in the search: 5 + 3 bytes. The total below takes README too, 5 + 10
    // + 3 with sub-folders and 5 + 10 without.
    EXPECT_EQ(r.Donne_TailleTotaleRecherche(), 8u);
    EXPECT_EQ(r.Donne_TailleTotale(true), 18u) << "the total counts files without a dot";
    EXPECT_EQ(r.Donne_TailleTotale(false), 15u);
}

struct CasExtension
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* nom;
    const char* liste;
    const char* extension;
    bool attendu;
};

class ExtensionTest : public ::testing::TestWithParam<CasExtension>
{
};

TEST_P(ExtensionTest, MatchesWholeNamesIgnoringCase)
{
    EXPECT_EQ(CRepertoire::ExisteExtension(GetParam().liste, GetParam().extension), GetParam().attendu);
}

// The list may be separated by spaces, semicolons or commas, and its items may be written as
// patterns. PG and JPGX check both ways of matching only part of a name.
INSTANTIATE_TEST_SUITE_P(Listes, ExtensionTest,
                         ::testing::Values(CasExtension{"Listed", "JPG BMP TIF", "jpg", true},
                                           CasExtension{"LastOfList", "JPG BMP TIF", "Tif", true},
                                           CasExtension{"PartOfAName", "JPG BMP TIF", "PG", false},
                                           CasExtension{"LongerThanAName", "JPG", "JPGX", false},
                                           CasExtension{"Everything", "*.*", "anything", true},
                                           CasExtension{"EmptyExtension", "JPG", "", false},
                                           CasExtension{"PatternForm", "*.jpg;*.png", "PNG", true},
                                           CasExtension{"CommaList", "jpg,bmp", "bmp", true}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RechercheTest, ImageTableLoadsFromSettingsSection)
{
    CRepertoire r(Chemin());
    Ecrit("pics/a.jpg");
    Ecrit("pics/b.bmp");
    Ecrit("pics/c.tif");
    CRepertoire pics(Chemin("pics"));
    // This needs a table that nothing has filled yet in the process, so no earlier test may load
    // it.
    EXPECT_FALSE(pics.RechercheImages(false, e_Tri_Nom)) << "no image before the table is loaded";

    // Only extensions set to 1 are to count as images. TIF is listed but set to 0, and VERYLONGEXT
    // is refused in spite of its 1.
    Ecrit("ext.ini", "[Images]\r\nJPG=1\r\nBMP=1\r\nTIF=0\r\nVERYLONGEXT=1\r\n");
    CRepertoire::InitialiserExtensionsImages(Chemin("ext.ini").c_str(), "Images");
    EXPECT_TRUE(pics.RechercheImages(false, e_Tri_Nom));
    EXPECT_THAT(Noms(pics), ElementsAre("a.jpg", "b.bmp"));
    CFichier tif(Chemin("pics/c.tif"));
    CFichier jpg(Chemin("pics/a.jpg"));
    EXPECT_FALSE(CRepertoire::EstFichierImage(&tif));
    EXPECT_TRUE(CRepertoire::EstFichierImage(&jpg));
    EXPECT_FALSE(CRepertoire::ExisteExtensionImages("VERYLONGEXT"));

    // Loading from a missing file must not empty the table filled above.
    CRepertoire::InitialiserExtensionsImages(Chemin("missing.ini").c_str(), "Images");
    EXPECT_TRUE(CRepertoire::ExisteExtensionImages("jpg")) << "a missing file keeps the table";
}

TEST_F(RechercheTest, SizeOrderKeepsArrivalOrderForEqualSizes)
{
    Ecrit("big", std::string(20, 'x'));
    Ecrit("small", std::string(10, 'x'));
    Ecrit("same1", std::string(15, 'x'));
    Ecrit("same2", std::string(15, 'x'));
    CRepertoire r(Chemin());
    ASSERT_TRUE(r.RechercheFichiers("*", false, e_Tri_Aucun));
    // The file system decides the order in which equal files arrive, so it is recorded from an
    // unsorted search and used to build the expected result. The sizes 10, 15, 15 and 20 then
    // leave only the tie to settle.
    std::vector<std::string> arrivee = Noms(r);
    std::vector<std::string> egaux;
    for (const auto& n : arrivee)
        if (n.rfind("same", 0) == 0)
            egaux.push_back(n);
    ASSERT_TRUE(r.RechercheFichiers("*", false, e_Tri_Taille));
    EXPECT_THAT(Noms(r), ElementsAre("small", egaux[0], egaux[1], "big"));
}

TEST_F(RechercheTest, DateOrderPutsOldestFirst)
{
    Ecrit("new");
    Ecrit("old");
    Ecrit("mid");
    Date("new", 300);
    Date("old", 100);
    Date("mid", 200);
    CRepertoire r(Chemin());
    ASSERT_TRUE(r.RechercheFichiers("*", false, e_Tri_Date));
    EXPECT_THAT(Noms(r), ElementsAre("old", "mid", "new"));
}

TEST_F(RechercheTest, UnknownOrderAppends)
{
    Ecrit("b");
    Ecrit("a");
    CRepertoire r(Chemin());
    // A value outside the known orders must not lose results. Only the count is checked, since the
    // order depends on the file system.
    EXPECT_TRUE(r.RechercheFichiers("*", false, static_cast<e_Masque_Tri>(77)));
    EXPECT_EQ(r.Donne_NbElementsTrouves(), 2);
}

TEST_F(RechercheTest, FolderSearchKeepsFoldersHoldingWantedFiles)
{
    Ecrit("withjpg/deep/x.jpg");
    Ecrit("withtxt/y.txt");
    Dossier("empty");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.RechercheRepertoiresContenantFichiers("JPG", "*.*", false, e_Tri_Nom));
    // The wanted file lies one level down, in deep, yet withjpg is kept: the false argument limits
    // which folders are listed, not how far their content is searched.
    EXPECT_THAT(Dossiers(r), ElementsAre("withjpg"));
    // The return value does not say whether the list holds anything; callers must read the count.
    EXPECT_TRUE(r.RechercheRepertoiresContenantFichiers("PNG", "*.*", false, e_Tri_Nom))
        << "true once a first-level folder matched the mask";
    EXPECT_EQ(r.Donne_NbElementsTrouves(), 0);
    EXPECT_TRUE(r.RechercheRepertoires("*.*", true, e_Tri_NomComplet));
    EXPECT_THAT(Dossiers(r), ElementsAre("empty", "withjpg", "withjpg/deep", "withtxt"));
    EXPECT_EQ(r.Donne_pFichierTrouve(0), nullptr) << "a folder list holds no files";
}

TEST_F(RechercheTest, NamedFolderFoundAtEveryDepthIgnoringCase)
{
    Dossier("Images");
    Dossier("a/IMAGES");
    Dossier("a/b/images");
    Dossier("a/b/other");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.RechercheRepertoire("images", e_Tri_NomComplet));
    EXPECT_THAT(Dossiers(r), ElementsAre("Images", "a/IMAGES", "a/b/images"));
    EXPECT_FALSE(r.RechercheRepertoire("none", e_Tri_NomComplet));
}

TEST_F(RechercheTest, ExistenceWalk)
{
    Ecrit("sub/x.jpg");
    CRepertoire r(Chemin());
    EXPECT_TRUE(r.ExisteFichiers(true, "jpg"));
    EXPECT_FALSE(r.ExisteFichiers(false, "jpg"));
    // With *.* the answer is true without a file being present: here the folder itself holds only
    // sub, and on the next line the folder does not even exist.
    EXPECT_TRUE(r.ExisteFichiers(false, "*.*"));
    EXPECT_TRUE(CRepertoire(Chemin("missing")).ExisteFichiers(true, "*.*"));
}

TEST_F(RechercheTest, ChecksumIsStableAndFollowsSizes)
{
    Ecrit("a.jpg", "1234");
    Ecrit("sub/b.jpg", "12");
    CRepertoire r(Chemin());
    ASSERT_TRUE(r.RechercheFichiers("*.*", true, e_Tri_Aucun));
    const auto premier = r.Donne_CheckSumRecherche();
    ASSERT_TRUE(r.RechercheFichiers("*.*", true, e_Tri_Nom));
    // The same files in another order must give the same checksum.
    EXPECT_EQ(r.Donne_CheckSumRecherche(), premier);
    Ecrit("sub/b.jpg", "123");
    // The search is run again so that the list sees b.jpg at its new size, 3 bytes instead of 2.
    ASSERT_TRUE(r.RechercheFichiers("*.*", true, e_Tri_Aucun));
    EXPECT_NE(r.Donne_CheckSumRecherche(), premier);
}

TEST_F(RechercheTest, IndexOutsideListGivesNull)
{
    Ecrit("a");
    CRepertoire r(Chemin());
    ASSERT_TRUE(r.RechercheFichiers("*", false, e_Tri_Aucun));
    // The list has one entry, so -1 and 1 are the nearest indexes outside it.
    EXPECT_EQ(r.Donne_pFichierTrouve(-1), nullptr);
    EXPECT_EQ(r.Donne_pFichierTrouve(1), nullptr);
    EXPECT_NE(r.Donne_pFichierTrouve(0), nullptr);
    EXPECT_EQ(r.Donne_pRepertoireTrouve(0), nullptr);
}

TEST_F(RechercheTest, SpecialFilesAreSkippedAndReported)
{
    Ecrit("a.txt");
    // Opening a pipe that has no writer would block, so a walk has to recognise it by its type. It
    // is left out of the results and reported by its full path.
    ASSERT_EQ(::mkfifo(Chemin("pipe").c_str(), 0644), 0);
    CRepertoire r(Chemin());
    ASSERT_TRUE(r.RechercheFichiers("*", false, e_Tri_Nom));
    EXPECT_THAT(Noms(r), ElementsAre("a.txt"));
    EXPECT_THAT(r.Donne_EntreesIgnorees(), ElementsAre(Chemin("pipe")));
}

} // namespace
