// A host sees only the driver's flat entry points: no C++ symbol of the driver, nor of a template it
// instantiates, leaks out of the shared library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

struct Symbole
{
    char type;
    std::string nom;
};

// "value type name" lines of `nm -D --defined-only`; false when nm did not run through.
bool SymbolesDefinis(const std::string& bibliotheque, std::vector<Symbole>& symboles)
{
    FILE* sortie = ::popen(("nm -D --defined-only '" + bibliotheque + "' 2>/dev/null").c_str(), "r");
    if (!sortie)
        return false;
    char ligne[1024];
    while (std::fgets(ligne, sizeof ligne, sortie))
    {
        std::istringstream mots(ligne);
        std::string valeur, type, nom;
        if (mots >> valeur >> type >> nom)
            symboles.push_back({type[0], nom});
    }
    const int etat = ::pclose(sortie);
    return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

} // namespace

TEST(Exports, TheSharedLibraryExportsNoCppSymbol)
{
    const std::string bibliotheque = TQ4400_LIBRARY;
    ASSERT_TRUE(std::filesystem::is_regular_file(bibliotheque)) << bibliotheque;
    std::vector<Symbole> symboles;
    ASSERT_TRUE(SymbolesDefinis(bibliotheque, symboles)) << "nm -D --defined-only " << bibliotheque;
    for (const Symbole& s : symboles)
    {
        EXPECT_NE(s.nom.rfind("_Z", 0), 0u) << "C++ symbol exported: " << s.nom;
        // Any function a host can find is one of the interface's.
        if (s.type == 'T' || s.type == 'W')
        {
            EXPECT_EQ(s.nom.rfind("ZSCAN_", 0), 0u) << "function exported: " << s.nom;
        }
    }
}
