/*
 * Checks a text against a character kind and cuts it into tokens. CountTokens() must run first: it
 * stores the separators and the count that Donne_Token() relies on. Changing the text calls for a
 * new count.
 */
#include "shell/SmartString.h"

#include <algorithm>

namespace
{

bool Chiffre(char c)
{
    return c >= '0' && c <= '9';
}

bool Lettre(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool CSmartString::IsValid(unsigned length) const
{
    bool valid = true;
    switch (m_Kind)
    {
    case KindDigits:
        valid = IsDigits();
        break;
    case KindLetters:
        valid = IsLetters();
        break;
    case KindAlphanumeric:
        valid = IsAlphanumeric();
        break;
    default:
        // A kind not listed above accepts any characters, leaving just the length check.
        break;
    }
    // Length 0 means any length. An empty text passes the character tests, so only a non-zero
    // length refuses it.
    return valid && (length == 0 || m_Text.size() == length);
}

bool CSmartString::IsDigits() const
{
    return std::all_of(m_Text.begin(), m_Text.end(), Chiffre);
}

bool CSmartString::IsLetters() const
{
    // '0' counts as a letter here, so a text padded by CompleteZeros() still passes.
    return std::all_of(m_Text.begin(), m_Text.end(), [](char c) { return Lettre(c) || c == '0'; });
}

bool CSmartString::IsAlphanumeric() const
{
    return std::all_of(m_Text.begin(), m_Text.end(), [](char c) { return Lettre(c) || Chiffre(c); });
}

CSmartString& CSmartString::operator=(const CSmartString& other)
{
    // The validation kind goes with the text, but the token count and separators stay those of the
    // target.
    m_Text = other.m_Text;
    m_Kind = other.m_Kind;
    return *this;
}

int CSmartString::CountTokens(const char* separators)
{
    // "a;b;" with ";" counts 2 and "a;;b" counts 3, the middle token being empty.
    m_NombreTokens = m_Text.empty() ? 0 : 1;
    m_Separateurs = separators ? separators : "";
    if (m_Separateurs.empty())
        return m_NombreTokens;
    // A trailing separator opens no token.
    for (std::size_t pos = m_Text.find_first_of(m_Separateurs);
         pos != std::string::npos && pos + 1 < m_Text.size();
         pos = m_Text.find_first_of(m_Separateurs, pos + 1))
        ++m_NombreTokens;
    return m_NombreTokens;
}

std::string CSmartString::Donne_Token(int index) const
{
    if (index < 0 || index >= m_NombreTokens)
        return {};
    std::size_t begin = 0;
    for (int i = 0; i < index && !m_Separateurs.empty(); ++i)
    {
        const std::size_t pos = m_Text.find_first_of(m_Separateurs, begin);
        // Reached when the text has fewer separators than at the last count.
        if (pos == std::string::npos)
            return {};
        begin = pos + 1;
    }
    const std::size_t end =
        m_Separateurs.empty() ? std::string::npos : m_Text.find_first_of(m_Separateurs, begin);
    return m_Text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

int CSmartString::CountSeparatorsBefore(const char* sub) const
{
    const std::size_t at = sub ? m_Text.find(sub) : std::string::npos;
    // A null or absent sub gives -1, which sets it apart from 0, found before any separator.
    if (at == std::string::npos)
        return -1;
    return int(std::count_if(m_Text.begin(), m_Text.begin() + std::ptrdiff_t(at),
                             [this](char c) { return EstSeparateur(c); }));
}
