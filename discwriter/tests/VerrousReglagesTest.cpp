/*
 * Burns a settings folder and checks that the lock files left by the profile writer are missing
 * from the disc while everything else is there. The locks are made by real profile_write calls,
 * one in the burnt folder and one in a subfolder, so the exclusion is tested at both depths. Files
 * with similar names are added as counterexamples that must be burnt.
 */
#include "GraveurPseudoDisque.h"

#include "platform/profile.h"

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace
{

using VerrousReglagesTest = GraveurPseudoDisqueTest;

TEST_F(VerrousReglagesTest, TheProgramsSettingsLocksStayOffTheDiscAndTheFolderItselfIsBurntWhole)
{
    const std::string source = dossier.folder("Scanner_01-02-0003");
    dossier.folder("Scanner_01-02-0003/Parametres");
    // Settings the program wrote: each write leaves its lock beside the file.
    const std::string diag = dossier.file("Scanner_01-02-0003/Diag.ini");
    const std::string reglages = dossier.file("Scanner_01-02-0003/Parametres/SaveCD.ini");
    ASSERT_TRUE(platform::profile_write(diag, "CCD", "Result", "OK"));
    ASSERT_TRUE(platform::profile_write(reglages, "PARAMETRES", "SPEED", "4"));
    // Without locks on the source side, their absence from the disc would prove nothing.
    ASSERT_TRUE(fs::exists(platform::profile_lock_path(diag)));
    ASSERT_TRUE(fs::exists(platform::profile_lock_path(reglages)));
    // The folder's own files whose names only look like a lock: not hidden, holding data, or no name.
    dossier.write("Scanner_01-02-0003/Run.lock", "");
    // Hidden and ending in .lock like a real one; its content is what keeps it on the disc.
    dossier.write("Scanner_01-02-0003/.notes.lock", "notes");
    dossier.write("Scanner_01-02-0003/.lock", "");

    const Gravure gravure = Grave({source});
    ASSERT_TRUE(gravure.succes) << gravure.messageErreur;
    const burntest::DiscImage disque = burntest::read_disc_image(image);
    ASSERT_TRUE(disque.read);
    // Comparing the whole map catches a lock that slipped in as well as a file wrongly left out,
    // and checks the bytes too.
    EXPECT_EQ(disque.files, (std::map<std::string, std::string>{
                                {"/Scanner_01-02-0003/Diag.ini", "[CCD]\nResult=OK\n"},
                                {"/Scanner_01-02-0003/Parametres/SaveCD.ini", "[PARAMETRES]\nSPEED=4\n"},
                                {"/Scanner_01-02-0003/Run.lock", ""},
                                {"/Scanner_01-02-0003/.notes.lock", "notes"},
                                {"/Scanner_01-02-0003/.lock", ""},
                            }));
}

} // namespace
