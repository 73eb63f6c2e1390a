/*
 * Sorts CDist items by index or by value, setting CDist::m_bTriParValeur to match before each
 * sort, and prints them one per line.
 */
#include "toolbase/LDist.h"

void LDist::TriParIndex()
{
    CDist::m_bTriParValeur = false;
    sort(CDist::AvantParIndex);
}

void LDist::TriParValeur()
{
    CDist::m_bTriParValeur = true;
    sort(CDist::AvantParValeur);
}

void LDist::dump(FILE* file, const char* title) const
{
    if (!file)
        return;
    std::fprintf(file, "%s\n", title ? title : "");
    for (const CDist& d : *this)
        std::fprintf(file, "i=%d,v=%d\n", d.m_Index, d.m_Valeur);
}
