#include "toolbase/FonctionsChaines.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace
{

constexpr unsigned long MASQUE_32_BITS = 0xFFFFFFFFul;
constexpr unsigned long KIO = 1024ul;
constexpr unsigned long MIO = 1048576ul;
constexpr unsigned long GIO = 1073741824ul;

std::string deuxDecimales(double valeur)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valeur, std::chars_format::fixed, 2);
    return std::string(buffer, r.ptr);
}

// Decodes one UTF-8 sequence; a byte that starts no valid sequence stands for
// itself (Latin-1), so text from older single-byte files still converts.
char32_t lireUtf8(const unsigned char*& p)
{
    const unsigned char c = *p;
    int suite = 0;
    char32_t cp = c;
    if (c >= 0xC2 && c <= 0xDF)
    {
        suite = 1;
        cp = c & 0x1F;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        suite = 2;
        cp = c & 0x0F;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        suite = 3;
        cp = c & 0x07;
    }
    for (int i = 1; i <= suite; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
        {
            ++p;
            return c;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    const bool tropCourt = (suite == 2 && cp < 0x800) || (suite == 3 && (cp < 0x10000 || cp > 0x10FFFF));
    const bool substitut = cp >= 0xD800 && cp <= 0xDFFF;
    if (suite > 0 && (tropCourt || substitut))
    {
        ++p;
        return c;
    }
    p += suite + 1;
    return cp;
}

int encoderUtf8(char32_t cp, char* sortie)
{
    if (cp < 0x80)
    {
        sortie[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        sortie[0] = static_cast<char>(0xC0 | (cp >> 6));
        sortie[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        sortie[0] = static_cast<char>(0xE0 | (cp >> 12));
        sortie[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        sortie[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    sortie[0] = static_cast<char>(0xF0 | (cp >> 18));
    sortie[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    sortie[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    sortie[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

bool ToHexa(const char* text, unsigned long& value)
{
    value = 0;
    if (!text)
        return true;
    for (const char* p = text; *p; ++p)
    {
        value = (value << 4) & MASQUE_32_BITS;
        const int c = std::toupper(static_cast<unsigned char>(*p));
        if (c >= '0' && c <= '9')
            value += static_cast<unsigned long>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value += static_cast<unsigned long>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

int FindAfterPos(const std::string& text, const char* what, int pos)
{
    if (pos < 0 || !what || static_cast<std::size_t>(pos) >= text.size())
        return -1;
    const auto trouve = text.find(what, static_cast<std::size_t>(pos));
    return trouve == std::string::npos ? -1 : static_cast<int>(trouve);
}

void ReplaceInString(std::string& text, char from, char to)
{
    if (from == to)
        return;
    for (char& c : text)
        if (c == from)
            c = to;
}

void ChaineTCharVersChar(const char* source, char* destination)
{
    if (!source || !destination)
        return;
    std::memmove(destination, source, std::strlen(source) + 1);
}

void ChaineCharVersTChar(const char* source, char* destination)
{
    ChaineTCharVersChar(source, destination);
}

void ChaineTCharVersWChar(const char* source, unsigned short* destination)
{
    if (!source || !destination)
        return;
    // Never more 16-bit units than UTF-8 bytes, so strlen + 1 always suffices.
    auto p = reinterpret_cast<const unsigned char*>(source);
    unsigned short* sortie = destination;
    while (*p)
    {
        const char32_t cp = lireUtf8(p);
        if (cp >= 0x10000)
        {
            const char32_t v = cp - 0x10000;
            *sortie++ = static_cast<unsigned short>(0xD800 + (v >> 10));
            *sortie++ = static_cast<unsigned short>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            *sortie++ = static_cast<unsigned short>(cp);
        }
    }
    *sortie = 0;
}

void ChaineWCharVersTChar(const unsigned short* source, char* destination)
{
    if (!source || !destination)
        return;
    std::size_t longueur = 0;
    while (source[longueur])
        ++longueur;
    const std::size_t capacite = longueur; // bytes before the terminator
    std::size_t ecrits = 0;
    for (std::size_t i = 0; i < longueur; ++i)
    {
        char32_t cp = source[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < longueur && source[i + 1] >= 0xDC00 &&
            source[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (source[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD;
        }
        char octets[4];
        const int n = encoderUtf8(cp, octets);
        if (ecrits + static_cast<std::size_t>(n) > capacite)
            break;
        std::memcpy(destination + ecrits, octets, static_cast<std::size_t>(n));
        ecrits += static_cast<std::size_t>(n);
    }
    destination[ecrits] = '\0';
}

std::string Donne_LibelleTaille(unsigned long size, const char* unit)
{
    const std::string u = unit ? unit : "";
    if (size >= GIO)
        return deuxDecimales(static_cast<double>(size) / GIO) + " G" + u;
    if (size >= MIO)
        return deuxDecimales(static_cast<double>(size) / MIO) + " M" + u;
    if (size < KIO)
        return std::to_string(size) + " " + u;
    return std::to_string(size / KIO) + " K" + u;
}

std::string ExtraitArgument(std::string text, std::string name)
{
    const auto debutNom = text.find(name);
    if (debutNom == std::string::npos)
        return {};
    // Skip the equals sign and the opening quote.
    const auto debut = debutNom + name.size() + 2;
    if (debut > text.size())
        return {};
    const auto fin = text.find('"', debut);
    if (fin == std::string::npos)
        return {};
    return text.substr(debut, fin - debut);
}
