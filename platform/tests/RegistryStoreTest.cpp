/*
 * Checks a registry kept in an ini file, through both RegistryStore and the Win32 Reg* calls. The
 * fixture points the store's static path into a temporary folder before each test and clears it
 * afterwards, so no test sees keys written by another. Values go in through one interface and are
 * checked through typed getters, key listings, the raw file text or Win32 return codes. Within a
 * test the order matters: later expectations build on the keys, values and handles that earlier
 * lines left behind.
 */
#include "platform/registry_store.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using platform::RegistryStore;

// The root name comes first, then subkeys parted by backslashes. The Win32 test gives the same
// path without its root, which it passes as a handle instead.
const char* const kOrb = "HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb";

class RegistryStoreTest : public ::testing::Test
{
  protected:
    // Nothing here creates cfg, so the first successful write has to make the folder as well as
    // the file.
    void SetUp() override { RegistryStore::set_path(folder.path() / "cfg" / "registry.ini"); }
    // The path is static and would outlive the fixture. It is cleared while the folder member
    // still exists, since members are destroyed after TearDown.
    void TearDown() override { RegistryStore::set_path(std::nullopt); }

    testsupport::TempFolder folder;
};

TEST_F(RegistryStoreTest, DefaultPathFollowsEnvironment)
{
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    {
        // nullopt stands for an unset variable; the inner block ends this setting before the next
        // one is made. Without the variable, the path is XDG_CONFIG_HOME plus tq4400/registry.ini.
        testsupport::ScopedEnv registry("TQ4400_REGISTRY", std::nullopt);
        EXPECT_EQ(RegistryStore::default_path(), std::filesystem::path("/cfg/tq4400/registry.ini"));
    }
    // This variable wins although XDG_CONFIG_HOME is still set, and it names the file itself:
    // nothing is appended to it.
    testsupport::ScopedEnv registry("TQ4400_REGISTRY", "/x/reg.ini");
    EXPECT_EQ(RegistryStore::default_path(), std::filesystem::path("/x/reg.ini"));
}

TEST_F(RegistryStoreTest, StringsAndDwordsRoundTripInTheIniFile)
{
    RegistryStore store = RegistryStore::current();
    // The outer blanks are part of the value and must survive the ini file, so a reader that trims
    // would fail below.
    EXPECT_TRUE(store.setString(kOrb, "WorkingDir", " D:\\Orb "));
    EXPECT_TRUE(store.setDword(kOrb, "Steps", 201));
    // An empty name addresses the key's default value, which the file writes as @ in place of a
    // quoted name.
    EXPECT_TRUE(store.setString(kOrb, "", "default"));
    // Key paths and value names are matched without regard to case, at every level of the path.
    EXPECT_EQ(store.getString("hkey_local_machine\\software\\merix\\DARIRID\\MerixOrb", "workingdir"),
              " D:\\Orb ");
    EXPECT_EQ(store.getDword(kOrb, "STEPS"), 201u);
    EXPECT_FALSE(store.getDword(kOrb, "WorkingDir").has_value()) << "type mismatch";
    EXPECT_FALSE(store.getString(kOrb, "Steps").has_value());
    // Names come back in the order they were first written and with that spelling, whatever case
    // the lookups above used.
    EXPECT_EQ(store.valueNames(kOrb), (std::vector<std::string>{"WorkingDir", "Steps", ""}));
    std::string text = testsupport::read_file((folder.path() / "cfg" / "registry.ini").string());
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb]"), std::string::npos);
    // Dwords are written as eight hexadecimal digits: 201 is 12 * 16 + 9, hence c9.
    EXPECT_NE(text.find("Steps=dword:000000c9"), std::string::npos);
    EXPECT_NE(text.find("@=\"default\""), std::string::npos);
}

TEST_F(RegistryStoreTest, KeysExistListAndDeleteLikeTheRegistry)
{
    RegistryStore store = RegistryStore::current();
    EXPECT_FALSE(store.keyExists("HKEY_CURRENT_USER\\Software\\A"));
    EXPECT_TRUE(store.createKey("HKEY_CURRENT_USER\\Software\\A\\B"));
    EXPECT_TRUE(store.createKey("HKEY_CURRENT_USER\\Software\\A\\C"));
    EXPECT_TRUE(store.keyExists("HKEY_CURRENT_USER\\Software\\A")) << "parents exist through their children";
    EXPECT_EQ(store.subkeys("HKEY_CURRENT_USER\\Software\\a"), (std::vector<std::string>{"B", "C"}));
    // Deleting is not recursive: B and C must go before A can.
    EXPECT_FALSE(store.deleteKey("HKEY_CURRENT_USER\\Software\\A")) << "still has subkeys";
    EXPECT_TRUE(store.deleteKey("HKEY_CURRENT_USER\\Software\\A\\B"));
    EXPECT_EQ(store.subkeys("HKEY_CURRENT_USER\\Software\\A"), (std::vector<std::string>{"C"}));
    // Deleting a key that is already gone reports failure instead of passing silently.
    EXPECT_FALSE(store.deleteKey("HKEY_CURRENT_USER\\Software\\A\\B"));
    EXPECT_FALSE(store.deleteKey("HKEY_CURRENT_USER"));
}

struct RefusedKeyCase
{
    const char* name;
    const char* key;
};

class RegistryRefusedKeyTest : public RegistryStoreTest, public ::testing::WithParamInterface<RefusedKeyCase>
{
};

TEST_P(RegistryRefusedKeyTest, RefusesKeysItCannotStore)
{
    RegistryStore store = RegistryStore::current();
    EXPECT_FALSE(store.createKey(GetParam().key));
    EXPECT_FALSE(store.setString(GetParam().key, "v", "x"));
    // A refused write must not leave even an empty file. This works as a check because the
    // fixture's folder is new for each case.
    EXPECT_FALSE(std::filesystem::exists(store.file()));
}

// Keys become bracketed section lines in the file, so a closing bracket or a line break inside a
// key would break the line it is stored on. The name field only supplies the suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryRefusedKeyTest,
                         ::testing::Values(RefusedKeyCase{"UnknownRoot", "HKEY_NOWHERE\\Software"},
                                           RefusedKeyCase{"NoRoot", "Software\\X"},
                                           RefusedKeyCase{"Bracket", "HKEY_CURRENT_USER\\a]b"},
                                           RefusedKeyCase{"LineBreak", "HKEY_CURRENT_USER\\a\nb"},
                                           RefusedKeyCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryStoreTest, Win32CallsFollowTheirRules)
{
    HKEY key = nullptr;
    // Opening never creates: the key is missing until RegCreateKeyExA below makes it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Merix\\DariRid\\MerixOrb", 0, KEY_READ, &key),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Merix\\DariRid\\MerixOrb", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              0);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    const char scale[] = "1.25";
    // sizeof counts the terminating zero, so five bytes are stored for the four characters of
    // 1.25.
    EXPECT_EQ(RegSetValueExA(key, "NeutralButtonScale", 0, REG_SZ, reinterpret_cast<const BYTE*>(scale),
                             sizeof scale),
              0);
    DWORD steps = 201;
    EXPECT_EQ(RegSetValueExA(key, "Steps", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&steps), sizeof steps),
              0);
    // A REG_DWORD must come with exactly four bytes. The refused value is not stored either: the
    // enumeration below finds nothing at index 2.
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&steps), 2),
              static_cast<LONG>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegCloseKey(key), 0);

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Merix\\DariRid\\MerixOrb", 0, KEY_READ, &key), 0);
    DWORD type = 0, size = 0;
    // With a null data pointer the call only reports type and size, so a caller can size its
    // buffer first.
    EXPECT_EQ(RegQueryValueExA(key, "NeutralButtonScale", nullptr, &type, nullptr, &size), 0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 5u);
    char text[8] = {};
    // Three bytes cannot hold the five stored. The call fails and puts the needed size in place of
    // the capacity.
    size = 3;
    EXPECT_EQ(
        RegQueryValueExA(key, "NeutralButtonScale", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(size, 5u);
    // size is capacity on the way in and length on the way out, so it has to be set again before
    // each read.
    size = sizeof text;
    EXPECT_EQ(
        RegQueryValueExA(key, "NeutralButtonScale", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), 0);
    EXPECT_STREQ(text, "1.25");
    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegQueryValueExA(key, "Steps", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size), 0);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(number, 201u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND));

    char name[32];
    DWORD nameSize = sizeof name;
    // Values are numbered from 0 in the order they were set: NeutralButtonScale is 0 and Steps is
    // 1.
    EXPECT_EQ(RegEnumValueA(key, 1, name, &nameSize, nullptr, &type, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "Steps");
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(RegDeleteValueA(key, "Steps"), 0);
    EXPECT_EQ(RegDeleteValueA(key, "Steps"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(key), 0);
    // The variable still holds the old handle value; closing it again or querying through it must
    // be recognised as stale.
    EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegQueryValueExA(key, "Steps", nullptr, &type, nullptr, &size),
              static_cast<LONG>(ERROR_INVALID_HANDLE));

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Merix", 0, KEY_READ, &parent), 0);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "DariRid");
    // The returned length leaves out the terminating zero: DariRid has seven characters.
    EXPECT_EQ(nameSize, 7u);
    // The path is relative to the open parent and may span several levels; only its last key is
    // deleted.
    EXPECT_EQ(RegDeleteKeyA(parent, "DariRid\\MerixOrb"), 0);
    // DariRid was never created by itself. It existed through MerixOrb, so it disappears from the
    // listing along with its child.
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              static_cast<LONG>(ERROR_NO_MORE_ITEMS));
    RegCloseKey(parent);
}

} // namespace
