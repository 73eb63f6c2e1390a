/*
 * Puts access rights on real temporary folders and files through CModificateurPermissions, then
 * reads the resulting POSIX ACLs back with libacl and compares their text. Rights are first
 * collected in the object with AjoutePermissions and reach the disk only when AppliquePermissions
 * or its registry variant is called. The cases built on the fixture need a filesystem with ACL
 * support and are skipped without it. The plain cases look only at the list held in memory, so
 * they run anywhere.
 */
#include "toolbase/ModificateurPermissions.h"

#include "platform/registry_store.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace
{

// A temporary folder on a filesystem that keeps POSIX ACLs.
class PermissionsFixture : public ::testing::Test
{
  protected:
    // A skip raised here keeps the test body from running. Only ENOTSUP skips; after any other
    // error the test goes on and its own checks decide.
    void SetUp() override
    {
        acl_t probe = acl_get_file(m_dir.c_str(), ACL_TYPE_ACCESS);
        if (probe == nullptr && errno == ENOTSUP)
            GTEST_SKIP() << "the temporary filesystem has no ACL support";
        if (probe != nullptr)
            acl_free(probe);
    }

    // Gives the ACL as one comma-separated line with numeric ids, so expected entries can be built
    // from a uid or gid. An unreadable ACL gives an empty string, in which a search for an absent
    // entry would succeed; such a search therefore needs a search for a present entry beside it.
    static std::string AclText(const std::filesystem::path& path, acl_type_t type)
    {
        acl_t acl = acl_get_file(path.c_str(), type);
        if (acl == nullptr)
            return {};
        char* text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
        std::string out = text ? text : "";
        // The text belongs to libacl and is released with acl_free, which is why it is copied into
        // the string first.
        acl_free(text);
        acl_free(acl);
        return out;
    }

    testsupport::TempFolder m_folder{"permtest"};
    // Initialised from m_folder, so it must stay declared after it.
    std::filesystem::path m_dir = m_folder.path();
};

// Takes the first of these groups that exists, or 0 when none does. The administrators test passes
// only if the class settles on the same group, so the order of the names matters.
gid_t AdminGroup()
{
    for (const char* name : {"sudo", "wheel", "admin", "adm"})
        if (const group* g = ::getgrnam(name))
            return g->gr_gid;
    return 0;
}

TEST_F(PermissionsFixture, AdministratorsGetFullControlInheritedByChildren)
{
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions(SID_ADMINISTRATEURS, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(perms.AppliquePermissions(m_dir.c_str()));

    const std::string admin = "group:" + std::to_string(AdminGroup()) + ":rwx";
    EXPECT_NE(AclText(m_dir, ACL_TYPE_ACCESS).find(admin), std::string::npos)
        << AclText(m_dir, ACL_TYPE_ACCESS);
    EXPECT_NE(AclText(m_dir, ACL_TYPE_DEFAULT).find(admin), std::string::npos);

    // The children are made after the rights are applied, because a default ACL is handed down
    // only when an entry is created.
    std::ofstream(m_dir / "child.txt") << "x";
    std::filesystem::create_directory(m_dir / "sub");
    // For the file only the presence of the group entry is asked, not its rights. The sub-folder
    // must also carry the default entry, so that the rights pass on to deeper levels.
    EXPECT_NE(AclText(m_dir / "child.txt", ACL_TYPE_ACCESS).find("group:" + std::to_string(AdminGroup())),
              std::string::npos);
    EXPECT_NE(AclText(m_dir / "sub", ACL_TYPE_DEFAULT).find(admin), std::string::npos);
}

TEST_F(PermissionsFixture, ReadRightsGiveReadAndExecuteOnly)
{
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions(SID_CREATEUR_PROPRIETAIRE, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(perms.AjoutePermissions(SID_UTILISATEURS, PERM_LECTURE_EXECUTION));
    ASSERT_TRUE(perms.AppliquePermissions(m_dir.c_str()));
    const std::string text = AclText(m_dir, ACL_TYPE_ACCESS);
    EXPECT_NE(text.find("user::rwx"), std::string::npos) << text;
    EXPECT_NE(text.find("other::---"), std::string::npos) << text;
    // This search accepts any entry that holds r-x. The entry for others cannot be the one that
    // matches, since it has just been required to be empty.
    EXPECT_NE(text.find(":r-x"), std::string::npos) << text;
}

TEST_F(PermissionsFixture, OwnersOwnAccountGetsItsRightsThroughTheOwnerEntry)
{
    // A named entry for the owning user is never consulted by the access check.
    const passwd* owner = ::getpwuid(::geteuid());
    ASSERT_NE(owner, nullptr);
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions(owner->pw_name, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(perms.AjoutePermissions(SID_UTILISATEURS, PERM_LECTURE_EXECUTION));
    std::ofstream(m_dir / "file.txt") << "x";
    // A folder and a plain file are both tried: in either access ACL the account's rights must sit
    // in the unnamed owner entry, with no entry carrying its uid.
    for (const auto& path : {m_dir, m_dir / "file.txt"})
    {
        ASSERT_TRUE(perms.AppliquePermissions(path.c_str()));
        const std::string text = AclText(path, ACL_TYPE_ACCESS);
        EXPECT_NE(text.find("user::rwx"), std::string::npos) << text;
        EXPECT_EQ(text.find("user:" + std::to_string(::geteuid()) + ":"), std::string::npos) << text;
    }
    // Files made later by others still name the account.
    EXPECT_NE(AclText(m_dir, ACL_TYPE_DEFAULT).find("user:" + std::to_string(::geteuid()) + ":rwx"),
              std::string::npos);
}

TEST_F(PermissionsFixture, ReadBackListCarriesAccountsAndGenericAllOnly)
{
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions("root", PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(perms.AjoutePermissions(SID_TOUT_LE_MONDE, PERM_LECTURE_EXECUTION));
    ASSERT_TRUE(perms.AppliquePermissions(m_dir.c_str()));

    // A second object is used so that its list can come only from the ACL on disk.
    CModificateurPermissions read;
    ASSERT_TRUE(read.RecuperePermissions(m_dir.c_str()));
    bool everyone = false, rootFull = false;
    // Everyone was given read and execute but must come back with mask 0, while root keeps
    // GENERIC_ALL. With several entries named Everyone the last one would decide; for root one
    // full entry is enough.
    for (const auto& entry : read.Donne_Liste())
    {
        if (entry.nom == "Everyone")
            everyone = entry.masque == 0;
        if (entry.nom == "root" && entry.masque == CModificateurPermissions::GENERIC_ALL)
            rootFull = true;
    }
    EXPECT_TRUE(everyone);
    EXPECT_TRUE(rootFull);
}

TEST_F(PermissionsFixture, MissingPathFailsToApplyAndToRead)
{
    CModificateurPermissions perms;
    // The list holds a valid entry, so the two refusals below come from the path and not from an
    // empty list.
    ASSERT_TRUE(perms.AjoutePermissions(SID_UTILISATEURS, PERM_LECTURE_EXECUTION));
    EXPECT_FALSE(perms.AppliquePermissions((m_dir / "absent").c_str()));
    EXPECT_FALSE(perms.RecuperePermissions((m_dir / "absent").c_str()));
}

TEST(Permissions, UnknownAccountsAndIdentitiesAddNothing)
{
    CModificateurPermissions perms;
    EXPECT_FALSE(perms.AjoutePermissions("no-such-account-xyz", PERM_CONTROLE_TOTAL));
    // The numbers are cast so that they can be passed without an enumerator. Each must be refused,
    // and a refused call must leave the list empty.
    for (int identity : {105, 107, 99, 109})
        EXPECT_FALSE(perms.AjoutePermissions(static_cast<e_TypeSid>(identity), PERM_CONTROLE_TOTAL))
            << identity;
    EXPECT_TRUE(perms.Donne_Liste().empty());
}

TEST(Permissions, RightsMapToTheirAccessMasks)
{
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions(SID_SYSTEME_LOCAL, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(perms.AjoutePermissions(SID_OUVERTURE_ANONYME, static_cast<e_PermissionsSysteme>(7)));
    // Entries stay in the order they were added: index 0 is the local system entry and index 1 the
    // anonymous one.
    EXPECT_EQ(perms.Donne_Liste()[0].masque, 0x30000000u);
    EXPECT_EQ(perms.Donne_Liste()[0].sid.Texte(), "S-1-5-18");
    EXPECT_TRUE(perms.Donne_Liste()[0].parAutorite);
    EXPECT_EQ(perms.Donne_Liste()[1].masque, 0xA0000000u);
    EXPECT_EQ(perms.Donne_Liste()[1].sid.Texte(), "S-1-5-7");
}

TEST(Permissions, EqualityComparesPrefixAndMaskInOneDirection)
{
    CModificateurPermissions empty, admins, root, users;
    ASSERT_TRUE(admins.AjoutePermissions(SID_ADMINISTRATEURS, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(users.AjoutePermissions(SID_UTILISATEURS, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(root.AjoutePermissions("root", PERM_CONTROLE_TOTAL));
    // The left list drives the comparison: with no entries on the left there is nothing to
    // mismatch, whereas the entry in admins finds no partner in an empty right list. Swapping the
    // operands can therefore change the answer.
    EXPECT_TRUE(empty == admins);
    EXPECT_FALSE(admins == empty);
    // S-1-5-32-544 and S-1-5-32-545 share every sub-authority but the last.
    EXPECT_TRUE(admins == users);
    EXPECT_FALSE(admins == root);

    CModificateurPermissions copy(root);
    EXPECT_TRUE(copy == root);
    EXPECT_EQ(copy.Donne_Liste().size(), 1u);
}

} // namespace

namespace
{

// A registry key has no ACL of its own here; rights asked for a key land on the file that holds
// the store, provided the key exists.
TEST_F(PermissionsFixture, RegistryKeysAreGuardedByTheStoreFile)
{
    const auto store = m_dir / "registry.ini";
    // The path is shared by the whole process, so it is reset at the end, before the temporary
    // folder goes away.
    platform::RegistryStore::set_path(store);
    CModificateurPermissions perms;
    ASSERT_TRUE(perms.AjoutePermissions(SID_CREATEUR_PROPRIETAIRE, PERM_CONTROLE_TOTAL));
    EXPECT_FALSE(perms.AppliquePermissionsBaseRegistre("HKEY_LOCAL_MACHINE\\Software\\Missing"));
    ASSERT_TRUE(platform::RegistryStore::current().createKey("HKEY_LOCAL_MACHINE\\Software\\Merix"));
    EXPECT_TRUE(perms.AppliquePermissionsBaseRegistre("HKEY_LOCAL_MACHINE\\Software\\Merix"));
    EXPECT_NE(AclText(store, ACL_TYPE_ACCESS).find("user::rwx"), std::string::npos);
    EXPECT_NE(AclText(store, ACL_TYPE_ACCESS).find("other::---"), std::string::npos);

    // The store is rewritten on every change; the rights given to it stay.
    CModificateurPermissions users;
    ASSERT_TRUE(users.AjoutePermissions(SID_CREATEUR_PROPRIETAIRE, PERM_CONTROLE_TOTAL));
    ASSERT_TRUE(users.AjoutePermissions(SID_UTILISATEURS, PERM_LECTURE_EXECUTION));
    ASSERT_TRUE(users.AppliquePermissionsBaseRegistre("HKEY_LOCAL_MACHINE\\Software\\Merix"));
    // Taken before the value is written. Comparing the whole text afterwards shows a lost, added
    // or altered entry, for instance when a rewrite puts a new file in place without carrying the
    // ACL over.
    const std::string before = AclText(store, ACL_TYPE_ACCESS);
    ASSERT_TRUE(
        platform::RegistryStore::current().setString("HKEY_LOCAL_MACHINE\\Software\\Merix", "Mode", "1"));
    EXPECT_EQ(AclText(store, ACL_TYPE_ACCESS), before);
    platform::RegistryStore::set_path(std::nullopt);
}

} // namespace
