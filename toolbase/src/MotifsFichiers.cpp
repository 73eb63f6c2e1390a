/*
 * Compares, splits and builds file names, masks and paths through free functions that share no
 * state. IdentiteFichier asks the file system and CheminAbsolu needs the working folder; the
 * others work on text alone. EstDansArbre compares characters, so its two paths must already be
 * absolute and normal, as CheminAbsolu leaves them. FormateIndex parses a printf-like pattern
 * itself and hands snprintf one checked conversion, never the whole pattern.
 */
#include "MotifsFichiers.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>

namespace motifs_fichiers
{

std::string DernierComposant(const std::string& chemin)
{
    const auto pos = chemin.rfind('/');
    return pos == std::string::npos ? chemin : chemin.substr(pos + 1);
}

bool CorrespondMotif(const std::string& motif, const std::string& nom)
{
    // fnmatch would want a real dot for "*.*", so a name such as "README" has to be accepted here.
    if (motif == "*.*" || motif == "*")
        return true;
    // With FNM_NOESCAPE a backslash in the mask is an ordinary character.
    return ::fnmatch(motif.c_str(), nom.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

std::vector<std::string> DecoupeMasques(const std::string& masques)
{
    std::vector<std::string> liste;
    std::size_t debut = 0;
    // For "a||b" the parts start at 0, 2 and 3; the one at 2 is empty and dropped. The last part
    // sets fin to the size, so debut passes it and the loop ends.
    while (debut <= masques.size())
    {
        auto fin = masques.find('|', debut);
        if (fin == std::string::npos)
            fin = masques.size();
        if (fin > debut)
            liste.push_back(masques.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return liste;
}

namespace
{

// A width or precision that a file name can hold: a wider number never fits in one, and formatting it
// would only cost time and memory.
bool TientDansUnNom(const std::string& chiffres)
{
    // The digit count is tested first, so stoi sees at most three digits and cannot overflow. An
    // absent width or precision fits.
    return chiffres.size() <= 3 && (chiffres.empty() || std::stoi(chiffres) <= NAME_MAX);
}

// The number written whole, however wide the conversion asks it to be.
std::string FormateNombre(const std::string& conversion, long long n)
{
    const int longueur = std::snprintf(nullptr, 0, conversion.c_str(), n);
    if (longueur <= 0)
        return {};
    std::string nombre(static_cast<std::size_t>(longueur), '\0');
    // The first call counts without the terminator, hence the + 1; the string already has room for
    // it.
    std::snprintf(nombre.data(), nombre.size() + 1, conversion.c_str(), n);
    return nombre;
}

} // namespace

// Copies ordinary text and replaces the first valid conversion by n: "img%03d.png" with 7 gives
// "img007.png". On false, resultat still holds the text built so far.
bool FormateIndex(const std::string& format, long long n, std::string& resultat)
{
    resultat.clear();
    bool place = false;
    bool tropLarge = false;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
        {
            resultat += format[i];
            continue;
        }
        // Only "%[flags][width][.precision][length]d|i|u|x|X|o" takes the number, once.
        std::size_t j = i + 1;
        // strchr also finds the terminator of its list, so a NUL inside the pattern needs its own
        // test.
        while (j < format.size() && std::strchr("-+ 0#", format[j]) && format[j] != '\0')
            ++j;
        const std::size_t debutLargeur = j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        const std::string largeur = format.substr(debutLargeur, j - debutLargeur);
        std::string precision;
        if (j < format.size() && format[j] == '.')
        {
            const std::size_t debutPrecision = ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                ++j;
            precision = format.substr(debutPrecision, j - debutPrecision);
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h'))
            ++j;
        const bool entier = j < format.size() && std::strchr("diuxXo", format[j]) && format[j] != '\0';
        // Only the '%' is written and the characters after it follow as plain text on later turns.
        // "%%" is consumed as a pair, so "50%% %d" with 3 gives "50% 3".
        if (!entier || place || j - i > 12)
        {
            resultat += '%';
            if (i + 1 < format.size() && format[i + 1] == '%')
                ++i;
            continue;
        }
        place = true;
        if (!TientDansUnNom(largeur) || !TientDansUnNom(precision))
        {
            // Kept as text: the pattern is refused, and any name it still gives is the same for every number.
            tropLarge = true;
            resultat += format.substr(i, j + 1 - i);
            i = j;
            continue;
        }
        std::string conversion = format.substr(i, j - i);
        // n is a long long, so the length given in the pattern is replaced by "ll": "%hd" becomes
        // "%lld".
        while (!conversion.empty() && (conversion.back() == 'l' || conversion.back() == 'h'))
            conversion.pop_back();
        conversion += "ll";
        conversion += format[j];
        resultat += FormateNombre(conversion, n);
        i = j;
    }
    return place && !tropLarge;
}

std::string Joint(const std::string& dossier, const std::string& nom)
{
    if (!dossier.empty() && dossier.back() == '/')
        return dossier + nom;
    return dossier + "/" + nom;
}

std::string CheminAbsolu(const std::string& chemin)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(chemin.empty() ? "." : chemin, ec);
    if (ec)
        p = chemin;
    std::string s = p.lexically_normal().string();
    // lexically_normal keeps a final '/', which would break the prefix test of EstDansArbre. The
    // root keeps its own.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool EstDansArbre(const std::string& base, const std::string& chemin)
{
    // The root already ends with the separator that the general test looks for after the base.
    if (base == "/")
        return !chemin.empty() && chemin[0] == '/';
    // The character after the prefix must be '/', so "/a/bc" is not below "/a/b".
    return chemin == base || (chemin.size() > base.size() && chemin.compare(0, base.size(), base) == 0 &&
                              chemin[base.size()] == '/');
}

bool IdentiteFichier(const std::string& chemin, Identite& identite)
{
    struct stat info
    {
    };
    if (::stat(chemin.c_str(), &info) != 0)
        return false;
    // Two paths to one file give the same pair, hard links included. On failure identite is left
    // untouched.
    identite = {info.st_dev, info.st_ino};
    return true;
}

} // namespace motifs_fichiers
