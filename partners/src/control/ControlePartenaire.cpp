/*
 * Reads the control file and turns its entries into forced answers, a hang switch and a call log.
 * Every lookup goes through valeur, which has lit parse the whole file again, so nothing is cached
 * between calls. The number helpers format values for the log lines.
 */
#include "ControlePartenaire.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <unistd.h>

namespace controle
{
namespace
{

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// Also strips a carriage return, so files with Windows line ends work; blank text gives an empty
// string.
std::string rogne(const std::string& text)
{
    const auto debut = text.find_first_not_of(" \t\r");
    if (debut == std::string::npos)
        return {};
    const auto fin = text.find_last_not_of(" \t\r");
    return text.substr(debut, fin - debut + 1);
}

// A file that cannot be opened gives no lines and so an empty map, the same as an unset variable.
Sections lit()
{
    Sections sections;
    const char* chemin = std::getenv(VARIABLE);
    if (!chemin || !*chemin)
        return sections;
    std::ifstream fichier(chemin);
    std::string ligne;
    std::string section;
    while (std::getline(fichier, ligne))
    {
        ligne = rogne(ligne);
        if (ligne.empty() || ligne[0] == ';' || ligne[0] == '#')
            continue;
        // A one-character line cannot match both brackets, so the length minus 2 never wraps.
        if (ligne.front() == '[' && ligne.back() == ']')
        {
            section = rogne(ligne.substr(1, ligne.size() - 2));
            continue;
        }
        // Only the first equals sign splits, so a value may contain more. A repeated key keeps its
        // last value.
        const auto egal = ligne.find('=');
        if (egal != std::string::npos)
            sections[section][rogne(ligne.substr(0, egal))] = rogne(ligne.substr(egal + 1));
    }
    return sections;
}

std::optional<std::string> valeur(const std::string& section, const std::string& key)
{
    const Sections sections = lit();
    const auto s = sections.find(section);
    if (s == sections.end())
        return std::nullopt;
    const auto k = s->second.find(key);
    if (k == s->second.end())
        return std::nullopt;
    return k->second;
}

} // namespace

std::optional<int> reponseForcee(std::string_view entryPoint)
{
    const auto texte = valeur("Results", std::string(entryPoint));
    if (!texte || texte->empty())
        return std::nullopt;
    char* fin = nullptr;
    // Base 0 accepts 16, 0x10 and 020 alike. Trailing text, as in "12abc", means no forced answer.
    const long nombre = std::strtol(texte->c_str(), &fin, 0);
    if (*fin != '\0')
        return std::nullopt;
    return static_cast<int>(nombre);
}

bool rendererBloque()
{
    const auto texte = valeur("Renderer", "Hang");
    return texte && *texte == "1";
}

// Failures to open or write are ignored, so logging cannot change a call's answer.
void journal(const std::string& line)
{
    const auto chemin = valeur("Log", "File");
    if (!chemin || chemin->empty())
        return;
    // One write per line with O_APPEND: lines of concurrent calls never interleave.
    const int fd = ::open(chemin->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string texte = line + "\n";
    [[maybe_unused]] const auto ecrit = ::write(fd, texte.data(), texte.size());
    ::close(fd);
}

// Fifteen digits write 0.1 as "0.1"; seventeen would give 0.10000000000000001.
std::string nombre(double value)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.15g", value);
    return texte;
}

std::string nombres(std::initializer_list<double> values)
{
    std::string texte;
    for (double v : values)
    {
        // The text is empty only before the first value, so {1, 0.5} gives "1 0.5".
        if (!texte.empty())
            texte += ' ';
        texte += nombre(v);
    }
    return texte;
}

} // namespace controle
