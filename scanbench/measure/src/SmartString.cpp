/*
 * Checks that m_Text holds just the characters its kind allows, with the test chosen by m_Kind.
 * Empty text passes the character tests, and accented letters fail because the ranges are plain
 * ASCII.
 */
#include "measure/SmartString.h"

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
        break;
    }
    // A length of 0 means that the length is not checked, and other kinds accept whatever text
    // they hold.
    return valid && (length == 0 || m_Text.size() == length);
}

bool CSmartString::IsDigits() const
{
    return std::all_of(m_Text.begin(), m_Text.end(), Chiffre);
}

bool CSmartString::IsLetters() const
{
    return std::all_of(m_Text.begin(), m_Text.end(), [](char c) { return Lettre(c) || c == '0'; });
}

bool CSmartString::IsAlphanumeric() const
{
    return std::all_of(m_Text.begin(), m_Text.end(), [](char c) { return Lettre(c) || Chiffre(c); });
}
