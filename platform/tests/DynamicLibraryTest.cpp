/*
 * Checks how Windows library names are turned into shared objects, found and loaded. Names are
 * first mapped without loading anything; then the probe library, which lies beside the test
 * program, is loaded through DynamicLibrary and through the Win32 calls. The parameterized
 * LoadFromTest copies the probe into a fresh folder, spoils one thing, and expects loadFrom to
 * refuse all but the unspoilt case.
 */
#include "platform/dynamic_library.h"
#include "platform/paths.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace
{

struct NameCase
{
    const char* name;
    const char* given;
    const char* file; // null: refused
};

class LibraryNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(LibraryNameTest, MapsWindowsNames)
{
    const auto& c = GetParam();
    auto file = platform::DynamicLibrary::file_name_for(c.given);
    if (!c.file)
    {
        EXPECT_FALSE(file.has_value());
        return;
    }
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, c.file);
}

// A .dll ending is dropped in either case and the rest keeps its letters, so XSPK.DLL gives
// libXSPK.so. A name that is already a shared object's passes unchanged. Either kind of slash is
// refused, and so is .dll alone, which leaves no name to build on.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryNameTest,
                         ::testing::Values(NameCase{"Dll", "spk.dll", "libspk.so"},
                                           NameCase{"UpperCaseDll", "XSPK.DLL", "libXSPK.so"},
                                           NameCase{"BareName", "fseg", "libfseg.so"},
                                           NameCase{"SharedObject", "libm.so.6", "libm.so.6"},
                                           NameCase{"SlashRefused", "../evil.dll", nullptr},
                                           NameCase{"BackslashRefused", "C:\\x\\spk.dll", nullptr},
                                           NameCase{"EmptyRefused", "", nullptr},
                                           NameCase{"OnlyExtensionRefused", ".dll", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicLibraryTest, LoadsTestLibraryFromProgramFolder)
{
    platform::DynamicLibrary library("tqprobe.dll");
    ASSERT_TRUE(library.loaded()) << library.error();
    auto answer = library.function<int (*)()>("tq_probe_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // For a variable, symbol gives its address, so it is cast to a pointer and then read.
    EXPECT_EQ(*static_cast<int*>(library.symbol("tq_probe_counter")), 7);
    EXPECT_EQ(library.symbol("no_such_symbol"), nullptr);
    EXPECT_NE(library.loadedAs().find('/'), std::string::npos) << "found beside the program";
    library.unload();
    EXPECT_FALSE(library.loaded());
    // After unload a lookup must give null and not reach into the closed library. The answer
    // pointer taken above is dead by now too.
    EXPECT_EQ(library.symbol("tq_probe_answer"), nullptr);
}

TEST(DynamicLibraryTest, FallsBackToLibraryPath)
{
    // Nothing of this name is expected beside the program, so the system's loader finds it.
    // loadedAs is then the bare name, where a library found beside the program has a path with a
    // slash.
    platform::DynamicLibrary library("libstdc++.so.6");
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(library.loadedAs(), "libstdc++.so.6");
}

TEST(DynamicLibraryTest, RefusesPathAndReportsMissing)
{
    platform::DynamicLibrary refused("./tqprobe.dll");
    EXPECT_FALSE(refused.loaded());
    EXPECT_NE(refused.error().find("refused"), std::string::npos);
    platform::DynamicLibrary missing("tq_no_such_library.dll");
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.error().empty());
}

TEST(DynamicLibraryTest, Win32CallsCheckTheirHandles)
{
    HMODULE module = LoadLibraryA("tqprobe.dll");
    ASSERT_NE(module, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "tq_probe_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(FreeLibrary(module));
    // The first call gave the module up, so the same handle is now unknown and must be refused,
    // here and in GetProcAddress.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "tq_probe_answer"), nullptr);
    EXPECT_EQ(LoadLibraryA("/tmp/x.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

// One value for each way to ask for the library; Bon is the one that must load. The others change
// the name, the folder, the rights or the place of the file, one thing at a time, so a refusal has
// a single cause.
enum class Lieu
{
    Bon,
    NomAvecDossier,
    DossierRelatif,
    FichierEcritureGroupe,
    FichierEcritureAutres,
    DossierEcritureGroupe,
    DossierEcritureAutres,
    SeulementSurLeChemin,
    LienVersAilleurs,
};

struct PlugInCase
{
    const char* name;
    Lieu lieu;
};

class LoadFromTest : public ::testing::TestWithParam<PlugInCase>
{
};

// The probe library copied into a folder of its own, then spoilt as the case says.
TEST_P(LoadFromTest, LoadsOnlyFromATrustedFolder)
{
    testsupport::TempFolder temp("plugins");
    const std::filesystem::path dossier = temp.folder("plugins");
    const std::filesystem::path ailleurs = temp.folder("elsewhere");
    ::chmod(dossier.c_str(), 0755);
    ::chmod(ailleurs.c_str(), 0755);
    // The mapped name of tqprobe.dll, so that loadFrom finds the copy under the Windows name.
    const auto sonde = platform::program_folder() / "libtqprobe.so";
    const auto fichier = dossier / "libtqprobe.so";
    std::filesystem::copy_file(sonde, fichier);
    ::chmod(fichier.c_str(), 0755);

    std::filesystem::path chargerDe = dossier;
    std::string nom = "tqprobe.dll";
    switch (GetParam().lieu)
    {
    case Lieu::Bon:
        break;
    // Folder and name still lead to the copy when joined, so the refusal comes from the slash in
    // the name and not from a file that is not there.
    case Lieu::NomAvecDossier:
        nom = "plugins/tqprobe.dll";
        chargerDe = temp.path();
        break;
    // The same existing folder, only spelled from the current directory.
    case Lieu::DossierRelatif:
        chargerDe = std::filesystem::relative(dossier);
        break;
    case Lieu::FichierEcritureGroupe:
        ::chmod(fichier.c_str(), 0775);
        break;
    // 0757 gives write to others but not to the group, and 0775 above the reverse, so each right
    // is tested by itself.
    case Lieu::FichierEcritureAutres:
        ::chmod(fichier.c_str(), 0757);
        break;
    case Lieu::DossierEcritureGroupe:
        ::chmod(dossier.c_str(), 0775);
        break;
    case Lieu::DossierEcritureAutres:
        ::chmod(dossier.c_str(), 0757);
        break;
    // This library can be loaded by its bare name, as FallsBackToLibraryPath shows, but it is not
    // in the folder: loadFrom must not fall back to the system's search.
    case Lieu::SeulementSurLeChemin:
        nom = "libstdc++.so.6";
        break;
    // The file behind the link is a proper copy in a folder with 0755 rights; the one thing wrong
    // is that it lies outside the folder asked for.
    case Lieu::LienVersAilleurs:
        std::filesystem::remove(fichier);
        std::filesystem::copy_file(sonde, ailleurs / "libtqprobe.so");
        std::filesystem::create_symlink(ailleurs / "libtqprobe.so", fichier);
        break;
    }

    platform::DynamicLibrary library;
    const bool charge = library.loadFrom(chargerDe, nom);
    if (GetParam().lieu != Lieu::Bon)
    {
        EXPECT_FALSE(charge);
        EXPECT_FALSE(library.loaded());
        EXPECT_FALSE(library.error().empty());
        return;
    }
    ASSERT_TRUE(charge) << library.error();
    // The full path with links resolved, which tells exactly which file was loaded.
    EXPECT_EQ(library.loadedAs(), std::filesystem::canonical(fichier).string());
    auto answer = library.function<int (*)()>("tq_probe_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFromTest,
                         ::testing::Values(PlugInCase{"Good", Lieu::Bon},
                                           PlugInCase{"NameWithFolder", Lieu::NomAvecDossier},
                                           PlugInCase{"RelativeFolder", Lieu::DossierRelatif},
                                           PlugInCase{"GroupWritableFile", Lieu::FichierEcritureGroupe},
                                           PlugInCase{"OtherWritableFile", Lieu::FichierEcritureAutres},
                                           PlugInCase{"GroupWritableFolder", Lieu::DossierEcritureGroupe},
                                           PlugInCase{"OtherWritableFolder", Lieu::DossierEcritureAutres},
                                           PlugInCase{"OnlyOnLibraryPath", Lieu::SeulementSurLeChemin},
                                           PlugInCase{"LinkOutOfFolder", Lieu::LienVersAilleurs}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DynamicLibraryTest, LibraryFolderHoldsThePlatformLibrary)
{
    EXPECT_TRUE(std::filesystem::exists(platform::library_folder() / "libplatform.so"));
}

} // namespace
