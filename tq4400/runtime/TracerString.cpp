/*
 * Builds text by appending to a buffer that starts inside the object and moves to the heap once
 * outgrown. Appends go through Reserve before they write and leave a terminator after the text, so
 * the length stays below the capacity. Formatted appends size the buffer from an estimate, made by
 * walking the format beside its arguments, and then go by the length vsnprintf reports. Nothing
 * here locks: threads sharing an object must do so themselves.
 */
#include "runtime/TracerString.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

CTracerString::CTracerString() : m_pTexte(m_Interne)
{
    m_Interne[0] = '\0';
}

CTracerString::CTracerString(const char* format, ...) : CTracerString()
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

CTracerString::~CTracerString()
{
    if (m_pTexte != m_Interne)
        delete[] m_pTexte;
}

void CTracerString::Reserve(std::size_t length)
{
    if (length <= m_nCapacite)
        return;
    std::size_t capacity = m_nCapacite;
    // Fourfold steps from the current capacity: a need of 5000 bytes goes from 1024 through 4096
    // to 16384.
    while (capacity < length)
        capacity *= 4;
    char* buffer = new char[capacity];
    // The extra byte carries the terminator; the old block may be freed only after this copy.
    std::memcpy(buffer, m_pTexte, m_nLongueur + 1);
    if (m_pTexte != m_Interne)
        delete[] m_pTexte;
    m_pTexte = buffer;
    m_nCapacite = capacity;
}

void CTracerString::Affecte(const char* text)
{
    m_nLongueur = 0;
    m_pTexte[0] = '\0';
    if (text)
        AjouteTexte(text, std::strlen(text));
}

void CTracerString::AjouteTexte(const char* text, std::size_t length)
{
    if (!text || length == 0)
        return;
    Reserve(m_nLongueur + length + 1);
    std::memcpy(m_pTexte + m_nLongueur, text, length);
    m_nLongueur += length;
    m_pTexte[m_nLongueur] = '\0';
}

void CTracerString::Vide()
{
    m_nLongueur = 0;
    m_pTexte[0] = '\0';
}

void CTracerString::Echange(CTracerString& other)
{
    if (this == &other)
        return;
    // Inline text (at most INLINE_CAPACITY bytes) is copied; heap text keeps its block.
    char interne[INLINE_CAPACITY];
    // Saved before anything is overwritten: this object's inline bytes or its pointer are about to
    // receive the other's text.
    char* const tas = EstSurTas() ? m_pTexte : nullptr;
    const std::size_t longueur = m_nLongueur;
    const std::size_t capacite = m_nCapacite;
    if (!tas)
        std::memcpy(interne, m_Interne, longueur + 1);

    // Inline text cannot change hands by pointer, which would lead into the other object, so its
    // bytes are copied and m_pTexte set to this object's own array.
    if (other.EstSurTas())
        m_pTexte = other.m_pTexte;
    else
    {
        std::memcpy(m_Interne, other.m_Interne, other.m_nLongueur + 1);
        m_pTexte = m_Interne;
    }
    m_nLongueur = other.m_nLongueur;
    m_nCapacite = other.m_nCapacite;

    if (tas)
        other.m_pTexte = tas;
    else
    {
        std::memcpy(other.m_Interne, interne, longueur + 1);
        other.m_pTexte = other.m_Interne;
    }
    other.m_nLongueur = longueur;
    other.m_nCapacite = capacite;
}

void CTracerString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CTracerString::AppendFormatV(const char* format, va_list args)
{
    if (!format)
        return;
    // Walking a va_list uses it up, so the estimate and each formatting get their own copy.
    va_list estimate;
    va_copy(estimate, args);
    Reserve(m_nLongueur + EstimeLongueurFormat(format, estimate));
    va_end(estimate);

    // The estimate is only a hint: the real length decides, and a short
    // estimate costs a second formatting, never an overrun.
    va_list first;
    va_copy(first, args);
    const int written = std::vsnprintf(m_pTexte + m_nLongueur, m_nCapacite - m_nLongueur, format, first);
    va_end(first);
    if (written < 0)
    {
        // A failed formatting may have left partial bytes; ending the text at the old length drops
        // them.
        m_pTexte[m_nLongueur] = '\0';
        return;
    }
    const std::size_t needed = static_cast<std::size_t>(written);
    // vsnprintf does not count the terminator: 10 characters into 10 free bytes are cut short,
    // hence the >= and the + 1.
    if (needed >= m_nCapacite - m_nLongueur)
    {
        Reserve(m_nLongueur + needed + 1);
        va_list second;
        va_copy(second, args);
        std::vsnprintf(m_pTexte + m_nLongueur, m_nCapacite - m_nLongueur, format, second);
        va_end(second);
    }
    m_nLongueur += needed;
}

void CTracerString::AjouteCaractere(char c)
{
    // A stored null would end the C string before m_nLongueur.
    if (c == '\0')
        return;
    Reserve(m_nLongueur + 2);
    m_pTexte[m_nLongueur++] = c;
    m_pTexte[m_nLongueur] = '\0';
}

char CTracerString::Caractere(std::size_t position) const
{
    return position < m_nLongueur ? m_pTexte[position] : '\0';
}

namespace
{

// Argument sizes a length modifier selects; they decide which type va_arg must take.
enum class Taille
{
    Normale,
    Courte,
    Long,
    LongLong,
    LongDouble,
    Large,
};

bool EstDans(char c, const char* set)
{
    // strchr also finds the set's own terminator; without the first test a format ending in '%'
    // would be walked past its end.
    return c != '\0' && std::strchr(set, c) != nullptr;
}

int LitNombre(const char*& p)
{
    int value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Stops growing at nine digits, at most 999999999, so the int cannot overflow; further
        // digits are still skipped.
        if (value < 100000000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

// A precision lets the text end without a terminator: never read past it.
std::size_t Longueur(const char* text, long precision)
{
    return precision >= 0 ? ::strnlen(text, static_cast<std::size_t>(precision)) : std::strlen(text);
}

std::size_t Longueur(const wchar_t* text, long precision)
{
    // The precision of a wide text counts output bytes, and each character gives at least one, so
    // looking at that many characters is enough.
    return precision >= 0 ? ::wcsnlen(text, static_cast<std::size_t>(precision)) : std::wcslen(text);
}

// One conversion after its '%': moves p past it, steps over its arguments and
// returns its estimate. known is cleared when no type character ends it.
std::size_t EstimeLongueurConversion(const char*& p, va_list& args, bool& known)
{
    known = true;
    if (*p == '%')
    {
        ++p;
        return 1;
    }
    while (EstDans(*p, "-+0 #"))
        ++p;

    long width = -1;
    if (*p == '*')
    {
        const int star = va_arg(args, int);
        width = star < 0 ? -static_cast<long>(star) : star;
        ++p;
    }
    else if (*p >= '0' && *p <= '9')
        width = LitNombre(p);

    // Minus one means no precision; a lone '.' reads as 0, and a negative star counts as none in
    // the tests below.
    long precision = -1;
    if (*p == '.')
    {
        ++p;
        if (*p == '*')
        {
            precision = va_arg(args, int);
            ++p;
        }
        else
            precision = LitNombre(p);
    }

    std::string_view sizes;
    const char* sizeStart = p;
    for (int n = 0; n < 4 && EstDans(*p, "hlLI64wjzt"); ++n)
        ++p;
    sizes = std::string_view(sizeStart, static_cast<std::size_t>(p - sizeStart));

    Taille size = Taille::Normale;
    // The order matters: "ll" also contains 'l', so it is looked for first, or %lld would be taken
    // as a long.
    if (sizes.find("I64") != std::string_view::npos || sizes.find("ll") != std::string_view::npos ||
        sizes.find('j') != std::string_view::npos)
        size = Taille::LongLong;
    else if (sizes.find('L') != std::string_view::npos)
        size = Taille::LongDouble;
    else if (sizes.find('l') != std::string_view::npos || sizes.find('z') != std::string_view::npos ||
             sizes.find('t') != std::string_view::npos)
        size = Taille::Long;
    else if (sizes.find('w') != std::string_view::npos)
        size = Taille::Large;
    else if (sizes.find('h') != std::string_view::npos)
        size = Taille::Courte;

    const char type = *p;
    if (!EstDans(type, "cCdiouxXeEfgGnpsSaA"))
    {
        // p stays on the unread character, so the caller can still count the rest of the format.
        known = false;
        return 0;
    }
    ++p;

    std::size_t estimate = 0;
    switch (type)
    {
    case 'c':
    case 'C':
        (void)va_arg(args, int);
        estimate = 1;
        break;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        // %hd and %hhd fall to the last branch, since shorter integers arrive promoted to int.
        if (size == Taille::LongLong)
            (void)va_arg(args, long long);
        else if (size == Taille::Long)
            (void)va_arg(args, long);
        else
            (void)va_arg(args, int);
        // 23 holds the longest 64-bit octal, 22 digits, with its '#' prefix.
        estimate = (type == 'x' || type == 'X') ? 19 : 23;
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (size == Taille::LongDouble)
            (void)va_arg(args, long double);
        else
            (void)va_arg(args, double);
        // Too little for %f of 1e300, which prints 308 characters; the second formatting makes up
        // for it.
        estimate = 28;
        break;
    case 'n':
        (void)va_arg(args, void*);
        estimate = 0;
        break;
    case 'p':
        (void)va_arg(args, void*);
        estimate = 18;
        break;
    case 's':
    case 'S':
        if (type == 'S' || size == Taille::Long || size == Taille::Large)
        {
            const wchar_t* text = va_arg(args, const wchar_t*);
            // A wide character may need several bytes once converted.
            estimate = text ? Longueur(text, precision) * MB_LEN_MAX : 6;
        }
        else
        {
            const char* text = va_arg(args, const char*);
            estimate = text ? Longueur(text, precision) : 6;
        }
        break;
    }

    // For a text the precision is a ceiling: ten wide characters at 16 bytes each make 160, but
    // %.20ls brings that down to 20.
    if ((type == 's' || type == 'S') && precision >= 0 && static_cast<std::size_t>(precision) < estimate)
        estimate = static_cast<std::size_t>(precision);
    // For a number it is a floor: %.40d raises 23 to 40.
    if (EstDans(type, "diouxXeEfgGaA") && precision > 0 && static_cast<std::size_t>(precision) > estimate)
        estimate = static_cast<std::size_t>(precision);
    if (type != 'n' && width > 0 && static_cast<std::size_t>(width) > estimate)
        estimate = static_cast<std::size_t>(width);
    return estimate;
}

} // namespace

std::size_t CTracerString::EstimeLongueurFormat(const char* format, va_list args)
{
    if (!format)
        return 0;
    va_list walk;
    // A va_list parameter may have decayed to a pointer, which cannot bind to the helper's
    // reference; the local copy can, and it spares the caller's arguments.
    va_copy(walk, args);
    // Starts at 1 for the terminator: "n=%d" gives 1 + 2 + 23 = 26.
    std::size_t estimate = 1;
    for (const char* p = format; *p != '\0';)
    {
        if (*p == '%')
        {
            ++p;
            bool known = true;
            estimate += EstimeLongueurConversion(p, walk, known);
            // Past a conversion we cannot read (a flag or an argument number of the C library),
            // the arguments' places are unknown: reading on could take a number for a text.
            if (!known)
            {
                estimate += std::strlen(p);
                break;
            }
        }
        else
        {
            ++estimate;
            ++p;
        }
    }
    va_end(walk);
    return estimate;
}
