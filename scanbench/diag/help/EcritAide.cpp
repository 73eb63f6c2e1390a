// Writes the diagnostic tests' help pages into a folder, at build time.
// usage: diag_help_pages <constants file> <folder>
#include "diag/PagesAide.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: diag_help_pages <constants file> <folder>\n");
        return 2;
    }
    std::string erreur;
    if (!EcritPagesAide(argv[2], argv[1], erreur))
    {
        std::fprintf(stderr, "diag_help_pages: %s\n", erreur.c_str());
        return 1;
    }
    return 0;
}
