#pragma once

#include "toolbase/Repertoire.h"

#include <string>

// One entry met by a folder walk: a real folder or a regular file.
struct CRepertoire::SEntree
{
    std::string nom;
    std::string chemin;
    bool dossier = false;
};
