/*
 * Checks the two helpers behind choosing a firmware file: one turns a typed path into a path under
 * a root, the other words the reason a download failed.
 */
#include "pages/FichierFirmware.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

TEST(FichierFirmwareTest, ARelativePathIsTakenUnderTheRootAndAnAbsoluteOneKept)
{
    // Leading "./" and ".\" parts are dropped, even when repeated, backslashes become slashes, and
    // a root ending in a slash does not give two. An empty entry stays empty instead of turning
    // into the root.
    const struct
    {
        const char* typed;
        const char* root;
        const char* path;
    } cases[] = {
        {"HEX/cpu.hex", "/data", "/data/HEX/cpu.hex"},
        {"./HEX/cpu.hex", "/data", "/data/HEX/cpu.hex"},
        {".\\HEX\\cpu.hex", "/data/", "/data/HEX/cpu.hex"},
        {"././cpu.hex", "/data", "/data/cpu.hex"},
        {"/elsewhere/cpu.hex", "/data", "/elsewhere/cpu.hex"},
        {"HEX/cpu.hex", "", "HEX/cpu.hex"},
        {"", "/data", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheminSousRacine(c.typed, c.root), c.path) << c.typed << " under " << c.root;
}

// The file is judged before the scanner: what the operator can mend on disk is named first.
TEST(FichierFirmwareTest, AFailedDownloadNamesWhatIsWrongWithTheFileFirst)
{
    const testsupport::TempFolder folder("firmware");
    const std::string good = folder.write("good.hex", ":0400000001020304F2\n:00000001FF\n");
    // The data record is whole and its checksum F2 is right, so only the end record is wanting.
    const std::string truncated = folder.write("short.hex", ":0400000001020304F2\n");
    const std::string inner = folder.folder("HEX");
    const struct
    {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.file("missing.hex"), "File not found: " + folder.file("missing.hex")},
        {inner, "Not a file: " + inner},
        {truncated,
         "Not a valid HEX file: " + truncated + " (line 1: no end-of-file record (file truncated?))"},
        {good, "No scanner"},
    };
    // The scanner is null in each case, yet only the good file gets as far as "No scanner".
    for (const auto& c : cases)
        EXPECT_EQ(RaisonEchecChargement(c.path, nullptr), c.reason);
}

} // namespace
