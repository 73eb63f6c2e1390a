/*
 * Checks a catalogue file by comparing its MD5 digest with the one kept in the settings file, and
 * gives each verdict its message, which is empty for a conforming catalogue.
 */
#include "shell/ControleCatalogue.h"

#include "shell/FileException.h"
#include "shell/Md5.h"

#include "toolbase/IniLecture.h"

EtatCatalogue ControleCatalogue(const std::string& catalogue, const std::string& settingsFile)
{
    std::string digest;
    try
    {
        CMd5 md5;
        digest = md5.DigestFichier(catalogue);
    }
    catch (const CFileException&)
    {
        // A file error during the digest ends here as Absent, before the settings file is read.
        return EtatCatalogue::Absent;
    }
    std::string attendu;
    CIniLecture ini(settingsFile.c_str(), "CST_CHECKSUM");
    ini.Echange(attendu, "", "SCANBENCH_DIAG");
    return digest == attendu ? EtatCatalogue::Conforme : EtatCatalogue::Different;
}

const char* MessageCatalogue(EtatCatalogue etat)
{
    switch (etat)
    {
    case EtatCatalogue::Absent:
        return "No scanbench_diag.cst file";
    case EtatCatalogue::Different:
        return "Bad scanbench_diag.cst file";
    case EtatCatalogue::Conforme:
        break;
    }
    return "";
}
