/*
 * Builds a folder name from a filtered prefix, an optional date and a four-digit index or the word
 * Garbage, then creates that folder under a parent. The setters and Suivant end with Compose, so
 * m_Nom follows the prefix, mode and index they share. CreeRepertoire steps through names with
 * Suivant until one is new, and the index it reaches stays for the next call. The prefix and mode
 * are saved to a settings section, the index is not.
 */
#include "shell/FolderNameBuilder.h"

#include "toolbase/Ini.h"

#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>

namespace
{

constexpr std::string_view CARACTERES_INTERDITS = "\\/:*?\"<>|.";
constexpr const char* FORMAT_DATE = "%Y-%m-%d";
constexpr const char* FORMAT_DATE_HEURE = "%Y-%m-%d_%H-%M-%S";
constexpr const char* CLE_PREFIXE = "Prefix";
constexpr const char* CLE_SUFFIXE = "Suffix";

enum class Creation
{
    Creee,
    Existe,
    Echec,
};

// One level only: the parent must exist, and "already there" is told apart from failures.
Creation CreeUnNiveau(const std::filesystem::path& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return Creation::Creee;
    // errno must be read before another call can change it. EEXIST also covers a plain file of
    // that name, so its index is skipped too.
    return errno == EEXIST ? Creation::Existe : Creation::Echec;
}

std::string FormateDate(const std::string& format)
{
    if (format.empty())
        return {};
    const std::tm now = platform::local_time();
    char text[64] = {};
    // A result that does not fit gives length 0 and so an empty date; the longer format needs 19
    // characters.
    const std::size_t length = std::strftime(text, sizeof text, format.c_str(), &now);
    return std::string(text, length);
}

} // namespace

CFolderNameBuilder::CFolderNameBuilder(int suffixMode, const char* prefix)
{
    Affecte_Prefixe(prefix);
    Affecte_Suffixe(suffixMode);
}

// Forbidden characters are dropped, not replaced: "a/b.c" becomes "abc". Null gives an empty
// prefix.
std::string CFolderNameBuilder::FiltrePrefixe(const char* prefix)
{
    std::string filtered;
    for (const char* c = prefix ? prefix : ""; *c; ++c)
        if (CARACTERES_INTERDITS.find(*c) == std::string_view::npos)
            filtered += *c;
    return filtered;
}

void CFolderNameBuilder::Affecte_Prefixe(const char* prefix)
{
    std::string filtered = FiltrePrefixe(prefix);
    // Filtered texts are compared, so giving the same prefix again keeps the numbering.
    if (filtered != m_Prefixe)
    {
        m_Index = 0;
        m_Prefixe = std::move(filtered);
    }
    Compose();
}

void CFolderNameBuilder::Affecte_Suffixe(int mode)
{
    if (mode != m_Suffixe)
        m_Index = 0;
    switch (mode)
    {
    case SuffixeDateIndex:
        m_FormatDate = FORMAT_DATE;
        break;
    case SuffixeDateHeure:
        m_FormatDate = FORMAT_DATE_HEURE;
        break;
    case SuffixeGarbage:
        m_FormatDate.clear();
        break;
    default:
        // An unknown mode, for instance from a settings file, is stored as SuffixeIndex, so
        // Compose meets known modes only.
        mode = SuffixeIndex;
        m_FormatDate.clear();
        break;
    }
    m_Suffixe = mode;
    Compose();
}

void CFolderNameBuilder::Suivant()
{
    if (m_Suffixe != SuffixeGarbage)
    {
        if (++m_Index > INDEX_MAX)
        {
            // A full series starts again at 0 under a longer prefix. '#' is not a forbidden
            // character, so it survives saving and reading back.
            m_Index = 0;
            m_Prefixe += "#";
        }
    }
    Compose();
}

void CFolderNameBuilder::Compose()
{
    // Underscores go only between parts that exist: index 7 gives "Scan_0007" after the prefix
    // "Scan", but "0007" with no prefix.
    m_Nom = m_Prefixe;
    const std::string date = FormateDate(m_FormatDate);
    if (!m_Nom.empty() && !date.empty())
        m_Nom += "_";
    m_Nom += date;
    if (m_Suffixe == SuffixeIndex || m_Suffixe == SuffixeDateIndex)
    {
        if (!m_Nom.empty())
            m_Nom += "_";
        char index[16];
        std::snprintf(index, sizeof index, "%04d", m_Index);
        m_Nom += index;
    }
    else if (m_Suffixe == SuffixeGarbage)
    {
        if (!m_Nom.empty())
            m_Nom += "_";
        m_Nom += "Garbage";
    }
}

std::string CFolderNameBuilder::CreeRepertoire()
{
    // Composed again so that the date is that of the creation, not of the last setting.
    Compose();
    for (;;)
    {
        const std::filesystem::path path = std::filesystem::path(m_DossierParent) / m_Nom;
        switch (CreeUnNiveau(path))
        {
        case Creation::Creee:
            return m_Nom;
        case Creation::Echec:
            return {};
        case Creation::Existe:
            // Suivant cannot change this name, so going on would loop forever; an existing folder
            // is reused and a plain file of that name is a failure.
            if (m_Suffixe == SuffixeGarbage)
                return std::filesystem::is_directory(path) ? m_Nom : std::string();
            Suivant();
            break;
        }
    }
}

void CFolderNameBuilder::Lecture_INI(const char* file, const char* section)
{
    CIni ini;
    std::string prefix;
    int mode = SUFFIXE_DEFAUT;
    ini.Donne(prefix, CLE_PREFIXE, PREFIXE_DEFAUT, section, file);
    ini.Donne(&mode, CLE_SUFFIXE, SUFFIXE_DEFAUT, section, file);
    // The setters filter the prefix and correct the mode, whatever the file holds.
    Affecte_Prefixe(prefix.c_str());
    Affecte_Suffixe(mode);
}

void CFolderNameBuilder::Sauvegarde_INI(const char* file, const char* section) const
{
    CIni ini;
    ini.Affecte(m_Prefixe.c_str(), CLE_PREFIXE, section, file);
    ini.Affecte(m_Suffixe, CLE_SUFFIXE, section, file);
}
