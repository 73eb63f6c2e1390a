/*
 * Compares two CDist by value or by index; the left operand's flag chooses, so > follows the right
 * operand's flag.
 */
#include "toolbase/Dist.h"

bool CDist::operator<(const CDist& autre) const
{
    return m_bTriParValeur ? AvantParValeur(*this, autre) : AvantParIndex(*this, autre);
}

bool CDist::operator>(const CDist& autre) const
{
    return autre < *this;
}
