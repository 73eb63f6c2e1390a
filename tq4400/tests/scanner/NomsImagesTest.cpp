/*
 * Checks that noms_images::CheminNormal gives one string for different spellings of a path,
 * following links in the folders but not one that stands in the place of the file name.
 */
#include "scanner/NomsImages.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(NomsImages, PathsToOneFileHaveOneSpellingAndALinkInTheNamesPlaceIsNotFollowed)
{
    testsupport::TempFolder racine("orthographes");
    const fs::path r = racine.path();
    fs::create_directories(r / "0");
    fs::create_directories(r / "loin" / "sous");
    // The link leads two levels down, so going up from it reaches "loin", whereas cutting the text
    // would give the root.
    fs::create_directory_symlink(r / "loin" / "sous", r / "lien");
    fs::create_symlink(r / "0" / "cible.jpg", r / "nom.jpg");
    // Both sides of a comparison go through CheminNormal, so the spelling of the temporary folder
    // itself does not matter.
    const auto normal = [](const fs::path& p) { return noms_images::CheminNormal(p.string()); };
    struct Cas
    {
        const char* quoi;
        fs::path chemin;
        fs::path autre;
        bool meme;
    };
    // No scan.jpg or cible.jpg is created, so these paths must be normalised without the file
    // being there.
    for (const Cas& c : {
             Cas{"a folder that exists, then ..", r / "0/../scan.jpg", r / "scan.jpg", true},
             Cas{"a folder missing, then ..", r / "7/../scan.jpg", r / "scan.jpg", true},
             Cas{"doubled separators and .", r / ".//0/./scan.jpg", r / "0/scan.jpg", true},
             Cas{"relative and absolute", fs::relative(r / "0/scan.jpg"), r / "0/scan.jpg", true},
             // The system goes up from the link's target, not from the folder that holds the link.
             Cas{"a linked folder, then ..", r / "lien/../scan.jpg", r / "loin/scan.jpg", true},
             Cas{"a linked folder is not its parent", r / "lien/../scan.jpg", r / "scan.jpg", false},
             Cas{"a link in the name's place", r / "nom.jpg", r / "0/cible.jpg", false},
         })
        EXPECT_EQ(normal(c.chemin) == normal(c.autre), c.meme)
            << c.quoi << ": " << normal(c.chemin) << " " << normal(c.autre);
}
