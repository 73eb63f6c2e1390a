// Writes the diagnostic tests' help pages of every language ("En", "Fr") under a help folder, at build time.
// usage: diag_help_pages <constants file> <help folder>
#include "diag/PagesAide.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: diag_help_pages <constants file> <help folder>\n");
        return 2;
    }
    std::string erreur;
    if (!EcritPagesAideLangues(argv[2], argv[1], erreur))
    {
        std::fprintf(stderr, "diag_help_pages: %s\n", erreur.c_str());
        return 1;
    }
    return 0;
}
