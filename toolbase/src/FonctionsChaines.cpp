/*
 * Gathers small text helpers: printf-style formatting into a std::string, hexadecimal reading,
 * search and replacement, conversion between UTF-8 and 16-bit text, size labels and extraction of
 * a quoted argument. They keep no state between calls. The conversions write into buffers supplied
 * by the caller, who must provide the room.
 */
#include "toolbase/FonctionsChaines.h"

#include "DeuxDecimales.h"

#include "platform/utf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

constexpr unsigned long MASQUE_32_BITS = 0xFFFFFFFFul;
constexpr unsigned long KIO = 1024ul;
constexpr unsigned long MIO = 1048576ul;
constexpr unsigned long GIO = 1073741824ul;

} // namespace

std::string FormateTexteV(const char* format, va_list arguments)
{
    va_list mesure;
    // Two passes are made, one to measure and one to write. The first consumes its argument list,
    // hence the copy.
    va_copy(mesure, arguments);
    const int longueur = std::vsnprintf(nullptr, 0, format, mesure);
    va_end(mesure);
    // A formatting error, reported as a negative length, gives an empty text just like an empty
    // result.
    if (longueur <= 0)
        return {};
    // One more byte than the text, for the terminating zero vsnprintf writes; the resize then
    // removes it.
    std::string texte(static_cast<std::size_t>(longueur) + 1, '\0');
    std::vsnprintf(texte.data(), texte.size(), format, arguments);
    texte.resize(static_cast<std::size_t>(longueur));
    return texte;
}

std::string FormateTexte(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string texte = FormateTexteV(format, arguments);
    va_end(arguments);
    return texte;
}

bool ToHexa(const char* text, unsigned long& value)
{
    value = 0;
    // Null or empty text reads as 0 and counts as success.
    if (!text)
        return true;
    for (const char* p = text; *p; ++p)
    {
        // Keeps the last eight digits: "123456789" gives 0x23456789. When a later character is not
        // a digit the function returns false, and value holds what was read so far, already
        // shifted.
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
    // A start at or past the end finds nothing, even for an empty search text.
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
    // Copies the terminating zero too. memmove allows source and destination to overlap, and the
    // destination needs strlen + 1 bytes.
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
    unsigned short* sortie = destination;
    for (const char16_t unite : platform::utf8_to_utf16(source))
        *sortie++ = unite;
    *sortie = 0;
}

void ChaineWCharVersTChar(const unsigned short* source, char* destination)
{
    if (!source || !destination)
        return;
    std::u16string texte;
    for (const unsigned short* p = source; *p; ++p)
        texte += static_cast<char16_t>(*p);
    // The buffer holds as many bytes as the source had units: whole characters up to there.
    std::string octets = platform::utf16_to_utf8(texte);
    // UTF-8 may need more bytes than there were units. A lone "é" is one unit but two bytes, so
    // the limit is 1, that byte position falls inside the character, and the result is empty. The
    // destination needs one byte more than the number of units, for the final zero.
    std::size_t ecrits = std::min(octets.size(), texte.size());
    while (ecrits < octets.size() && ecrits > 0 &&
           (static_cast<unsigned char>(octets[ecrits]) & 0xC0) == 0x80)
        --ecrits;
    std::memcpy(destination, octets.data(), ecrits);
    destination[ecrits] = '\0';
}

std::string Donne_LibelleTaille(unsigned long size, const char* unit)
{
    const std::string u = unit ? unit : "";
    // G and M labels carry two decimals while K is rounded down: 1572864 gives "1.50 M", 2047
    // gives "1 K" and 1023 stays "1023 ", each followed by the unit.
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
    // In width="12" with the name width, the value starts at 0 + 5 + 2 = 7 and ends at the quote
    // at 9, giving 12. The first occurrence of the name is used, and the two characters after it
    // are skipped unread. A missing argument and an empty one both give an empty text.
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
