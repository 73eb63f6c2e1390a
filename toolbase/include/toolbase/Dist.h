#pragma once

#include <atomic>

// An (index, value) pair whose order follows the class-wide sort key.
class CDist
{
  public:
    CDist() = default;
    CDist(int index, int valeur) : m_Index(index), m_Valeur(valeur) {}

    // By index: ascending index. By value: the larger value comes first.
    bool operator<(const CDist& autre) const;
    bool operator>(const CDist& autre) const;
    // Values only.
    bool operator==(const CDist& autre) const { return m_Valeur == autre.m_Valeur; }
    bool operator!=(const CDist& autre) const { return !(*this == autre); }

    int m_Index = 0;
    int m_Valeur = 0;

    // false: sort by index; true: sort by value.
    static inline std::atomic<bool> m_bTriParValeur{false};

    static bool AvantParIndex(const CDist& a, const CDist& b) { return a.m_Index < b.m_Index; }
    static bool AvantParValeur(const CDist& a, const CDist& b) { return a.m_Valeur > b.m_Valeur; }
};
