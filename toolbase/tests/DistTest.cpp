/*
 * Checks an index and value pair and the list built on it. Ordering depends on a class-wide flag
 * that the sorts also set, so each test that changes it must leave it on index order for the next
 * one.
 */
#include "toolbase/LDist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Plain pairs make the index count in comparisons, since CDist equality looks at the value alone.
std::vector<std::pair<int, int>> elements(const LDist& liste)
{
    std::vector<std::pair<int, int>> v;
    for (const CDist& d : liste)
        v.emplace_back(d.m_Index, d.m_Valeur);
    return v;
}

TEST(DistTest, EqualityComparesValuesOnly)
{
    EXPECT_TRUE(CDist(1, 5) == CDist(2, 5));
    EXPECT_TRUE(CDist(1, 5) != CDist(1, 6));
}

TEST(DistTest, OrderFollowsClassWideKey)
{
    CDist::m_bTriParValeur = false;
    EXPECT_TRUE(CDist(1, 9) < CDist(2, 5));
    EXPECT_TRUE(CDist(2, 5) > CDist(1, 9));
    CDist::m_bTriParValeur = true;
    // By value the larger comes first, so 9 ranks before 5 despite its higher index. Equal values
    // rank neither way.
    EXPECT_TRUE(CDist(2, 9) < CDist(1, 5));
    EXPECT_FALSE(CDist(1, 5) < CDist(3, 5));
    CDist::m_bTriParValeur = false;
}

TEST(LDistTest, SortsByValueLargestFirstThenBackByIndex)
{
    LDist liste{CDist(1, 5), CDist(2, 9), CDist(3, 5)};
    liste.TriParValeur();
    // Entries 1 and 3 tie at 5 and keep their earlier order.
    EXPECT_EQ(elements(liste), (std::vector<std::pair<int, int>>{{2, 9}, {1, 5}, {3, 5}}));
    EXPECT_TRUE(CDist::m_bTriParValeur);
    liste.TriParIndex();
    EXPECT_EQ(elements(liste), (std::vector<std::pair<int, int>>{{1, 5}, {2, 9}, {3, 5}}));
    EXPECT_FALSE(CDist::m_bTriParValeur);
}

TEST(LDistTest, CopyIsIndependent)
{
    LDist a{CDist(1, 1)};
    LDist b(a);
    b.push_back(CDist(2, 2));
    EXPECT_EQ(a.size(), 1u);
    a = b;
    EXPECT_EQ(a.size(), 2u);
}

TEST(LDistTest, DumpWritesTitleAndPairs)
{
    LDist liste{CDist(1, 5), CDist(-2, 9)};
    char* buffer = nullptr;
    std::size_t taille = 0;
    FILE* f = open_memstream(&buffer, &taille);
    ASSERT_NE(f, nullptr);
    liste.dump(f, "Titre");
    // Closing the stream brings buffer and size up to date. The buffer then belongs to the caller,
    // who frees it.
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, taille), "Titre\ni=1,v=5\ni=-2,v=9\n");
    std::free(buffer);
    // A null file must be accepted without a crash.
    liste.dump(nullptr, "x");
}

} // namespace
