/*
 * Keeps a fixed-size table of extensions and flags, filled by Charge from a settings section and
 * searched by EstImage, with one mutex guarding both.
 */
#include "TableExtensionsImages.h"

#include "toolbase/Ini.h"
#include "toolbase/Repertoire.h"

#include <array>
#include <mutex>
#include <strings.h>

namespace table_extensions_images
{

namespace
{

struct SEntree
{
    std::string nom;
    int flag = 0;
};

struct STable
{
    std::mutex verrou;
    std::array<SEntree, CRepertoire::NB_EXTENSIONS_IMAGES> entrees;
};

STable& table()
{
    static STable t;
    return t;
}

} // namespace

void Charge(const char* iniFile, const char* section)
{
    // With a null argument or a failed field search the table stays as it was.
    if (!iniFile || !section)
        return;
    CIni ini(iniFile, section);
    if (!ini.RechercheChamps(section, iniFile))
        return;
    STable& t = table();
    std::lock_guard<std::mutex> garde(t.verrou);
    std::size_t entree = 0;
    // entree advances only for accepted names, so skipped keys leave no gaps; keys beyond the
    // table's capacity are ignored.
    for (int i = 0; i < ini.Donne_NbChamps() && entree < t.entrees.size(); ++i)
    {
        const std::string cle = ini.Donne_Champs(i);
        // A longer name could only be stored cut, as another extension.
        if (cle.empty() || cle.size() > CRepertoire::LONGUEUR_MAX_EXTENSION)
            continue;
        int flag = 0;
        ini.Donne(&flag, cle.c_str(), 0, section, iniFile);
        t.entrees[entree].nom = cle;
        t.entrees[entree].flag = flag;
        ++entree;
    }
}

bool EstImage(const std::string& extension)
{
    STable& t = table();
    std::lock_guard<std::mutex> garde(t.verrou);
    for (const SEntree& e : t.entrees)
        if (!e.nom.empty() && ::strcasecmp(e.nom.c_str(), extension.c_str()) == 0)
            return e.flag != 0;
    return false;
}

} // namespace table_extensions_images
