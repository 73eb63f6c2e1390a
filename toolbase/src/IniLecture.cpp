/*
 * Passes each constructor on to Constructeur with eIniLecture and OPTION_BASE, using null for
 * whatever was not given.
 */
#include "toolbase/IniLecture.h"

CIniLecture::CIniLecture()
{
    Constructeur(nullptr, nullptr, eIniLecture, OPTION_BASE);
}

CIniLecture::CIniLecture(const char* file)
{
    Constructeur(file, nullptr, eIniLecture, OPTION_BASE);
}

CIniLecture::CIniLecture(const char* file, const char* section)
{
    Constructeur(file, section, eIniLecture, OPTION_BASE);
}
