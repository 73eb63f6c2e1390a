// The shared library keeps its own trace log from its load to its unload, under the data root.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "tq4400/ZScan.h"

namespace
{

namespace fs = std::filesystem;

// Every log file the library wrote under the root, read whole.
std::string Journaux(const fs::path& racine)
{
    std::string texte;
    if (!fs::is_directory(racine / "Logs"))
        return texte;
    for (const auto& entree : fs::directory_iterator(racine / "Logs"))
        if (entree.path().filename().string().rfind("Tq4400dll", 0) == 0)
            texte += testsupport::read_file(entree.path());
    return texte;
}

} // namespace

TEST(Tq4400DllApp, TheLibrarysLogRunsFromItsLoadToItsUnloadWithTheBuiltVersion)
{
    testsupport::TempRoot racine("tq_dll");
    // The tracer settings, as the driver's data folder ships them.
    const fs::path reglages = racine.path() / "Tq4400" / "Parametres" / "TracerDll.ini";
    fs::create_directories(reglages.parent_path());
    platform::profile_write(reglages.string(), "Tracer", "Show_Debug", "1");
    platform::profile_flush(reglages.string());

    void* bibliotheque = ::dlopen(TQ4400_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bibliotheque, nullptr) << ::dlerror();
    std::string journal = Journaux(racine.path());
    EXPECT_NE(journal.find("La DLL tq4400 a été chargée"), std::string::npos) << journal;
    EXPECT_NE(journal.find("#     Version             4.0.12.0                            #"),
              std::string::npos)
        << journal;

    // The interface traces through the library's tracer.
    using Enumere = decltype(&ZSCAN_enumerate_scanners);
    const auto enumere = reinterpret_cast<Enumere>(::dlsym(bibliotheque, "ZSCAN_enumerate_scanners"));
    ASSERT_NE(enumere, nullptr);
    EXPECT_EQ(enumere(1, nullptr, nullptr), ZSCAN_ERR_NULL_POINTER);

    EXPECT_EQ(::dlclose(bibliotheque), 0);
    journal = Journaux(racine.path());
    EXPECT_NE(journal.find("ZSCAN_enumerate_scanners(IN): maxcount 1 info 0 scanner_count 0"),
              std::string::npos)
        << journal;
    EXPECT_NE(journal.find("La DLL tq4400 a été déchargée"), std::string::npos) << journal;
}
