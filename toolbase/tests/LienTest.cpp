/*
 * Shortcuts are saved to desktop entry files in a temporary tree and loaded into a second object,
 * so what is compared has passed through the file. Other cases cover loads and saves that must
 * fail, and copies that share one shortcut. The last test turns to the OLE context, whose open
 * state is static and so outlives any object.
 */
#include "toolbase/Lien.h"
#include "toolbase/ObjetOLE.h"

#include "ArbreTemporaire.h"

#include <gmock/gmock.h>

namespace
{

class LienTest : public ArbreTemporaire
{
};

TEST_F(LienTest, SavedShortcutLoadsBackWithEveryField)
{
    // The inner block ends the saving object's life before the file is read, so the file must be
    // complete by then.
    const std::string fichier = Chemin("Scanbench.desktop");
    {
        CLien lien("/opt/tq4400/bin/scan bench");
        lien.Affecte_Arguments("Login=Service Language=FR 100%");
        lien.Affecte_CheminTravail("/opt/tq4400");
        lien.Affecte_Description("Service \"monitor\"\nsecond line");
        lien.Affecte_Icone("/opt/tq4400/scanbench.png", 2);
        lien.Affecte_Accelerateur(0x0653);
        lien.Affecte_CommandeShow(3);
        EXPECT_TRUE(lien.SauvegarderVers(fichier.c_str()));
    }
    const std::string texte = Lit(fichier);
    EXPECT_THAT(texte, ::testing::StartsWith("[Desktop Entry]\n"));
    // A percent sign starts a field code in an Exec line, so "100%" is stored as "100%%" and must
    // load back as "100%". The target is quoted because of its space.
    EXPECT_THAT(
        texte, ::testing::HasSubstr("Exec=\"/opt/tq4400/bin/scan bench\" Login=Service Language=FR 100%%\n"));
    // The line feed is stored as a backslash and an n, which keeps the comment on one line of the
    // file.
    EXPECT_THAT(texte, ::testing::HasSubstr("Comment=Service \"monitor\"\\nsecond line\n"));

    CLien lu(nullptr);
    EXPECT_EQ(lu.Donne_Chemin(), "");
    EXPECT_TRUE(lu.ChargerDepuis(fichier.c_str()));
    EXPECT_EQ(lu.Donne_Chemin(), "/opt/tq4400/bin/scan bench");
    EXPECT_EQ(lu.Donne_Arguments(), "Login=Service Language=FR 100%");
    EXPECT_EQ(lu.Donne_CheminTravail(), "/opt/tq4400");
    EXPECT_EQ(lu.Donne_Description(), "Service \"monitor\"\nsecond line");
    int index = 0;
    EXPECT_EQ(lu.Donne_Icone(&index), "/opt/tq4400/scanbench.png");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(lu.Donne_Accelerateur(), 0x0653);
    EXPECT_EQ(lu.Donne_CommandeShow(), 3);
}

TEST_F(LienTest, TargetWithShellCharactersRoundTrips)
{
    const std::string fichier = Chemin("odd.desktop");
    // Inside a quoted Exec argument, the double quote, dollar, backquote and backslash need
    // escaping. The spaces would split the target into arguments if it were not quoted.
    const char* cible = "/tmp/a \"b\" $HOME `x` \\ c";
    CLien lien(cible);
    ASSERT_TRUE(lien.SauvegarderVers(fichier.c_str()));
    CLien lu(nullptr);
    ASSERT_TRUE(lu.ChargerDepuis(fichier.c_str()));
    EXPECT_EQ(lu.Donne_Chemin(), cible);
    EXPECT_EQ(lu.Donne_Arguments(), "");
}

TEST_F(LienTest, NonShortcutFileLeavesShortcutUnchanged)
{
    // The Exec line alone is not enough: without a [Desktop Entry] group the load fails, and the
    // target set before it must survive.
    Ecrit("bad.desktop", "[Other]\nExec=/bin/false\n");
    CLien lien("/bin/true");
    EXPECT_FALSE(lien.ChargerDepuis(Chemin("bad.desktop").c_str()));
    EXPECT_FALSE(lien.ChargerDepuis(Chemin("none.desktop").c_str()));
    EXPECT_EQ(lien.Donne_Chemin(), "/bin/true");
}

TEST_F(LienTest, CopiesShareOneShortcut)
{
    auto original = std::make_unique<CLien>("/bin/a");
    auto copie = std::make_unique<CLien>(*original);
    // A change made through the copy shows in the original. Destroying the copy first then proves
    // that the shared shortcut lives on while one holder remains.
    copie->Affecte_Chemin("/bin/b");
    EXPECT_EQ(original->Donne_Chemin(), "/bin/b");
    copie.reset();
    EXPECT_EQ(original->Donne_Chemin(), "/bin/b");
    original.reset();
}

TEST_F(LienTest, SaveIntoMissingFolderFails)
{
    CLien lien("/bin/a");
    EXPECT_FALSE(lien.SauvegarderVers(Chemin("no/such/x.desktop").c_str()));
}

TEST(ObjetOLETest, ContextOpensOnceAndCloses)
{
    // The context is static, so it is closed first to start from a known state.
    CObjetOLE::FermeContexteOLE();
    EXPECT_FALSE(CObjetOLE::Donne_bContexteOuvert());
    EXPECT_TRUE(CObjetOLE::OuvreContexteOLE());
    // A second open also succeeds but is not counted: the single close below is enough to shut the
    // context.
    EXPECT_TRUE(CObjetOLE::OuvreContexteOLE());
    EXPECT_TRUE(CObjetOLE::Donne_bContexteOuvert());
    CObjetOLE objet;
    CObjetOLE copie(objet);
    EXPECT_TRUE(CObjetOLE::Donne_bContexteOuvert()) << "objects touch no context";
    EXPECT_TRUE(CObjetOLE::FermeContexteOLE());
    EXPECT_FALSE(CObjetOLE::Donne_bContexteOuvert());
}

} // namespace
