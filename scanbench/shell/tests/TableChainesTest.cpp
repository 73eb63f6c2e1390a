/*
 * Checks the string table's lookup by id, and that its ids are neither repeated nor shared with a
 * page's caption.
 */
#include "shell/TableChaines.h"

#include "shell/TablePages.h"

#include <gtest/gtest.h>

#include <set>

TEST(StringTable, AnIdResolvesToItsTextAndAnUnknownIdSaysSo)
{
    EXPECT_EQ(ChargeChaine(55),
              "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)");
    EXPECT_EQ(ChargeChaine(34), "Status && Log");
    EXPECT_EQ(ChargeChaine(0), "Failed to load string resource 0");
    // The largest id must be printed unsigned, not as -1.
    EXPECT_EQ(ChargeChaine(4294967295u), "Failed to load string resource 4294967295");
    EXPECT_FALSE(TrouveChaine(54).has_value());
}

TEST(StringTable, NoIdOfTheTableIsACaptionsId)
{
    // Insert reports false for an id already there; the captions are looked up once the set is
    // full.
    std::set<unsigned> ids;
    for (std::size_t i = 0; i < NB_CHAINES; ++i)
        EXPECT_TRUE(ids.insert(TABLE_CHAINES[i].id).second) << TABLE_CHAINES[i].id;
    for (const SDescriptionPage& page : TablePages())
        EXPECT_EQ(ids.count(static_cast<unsigned>(page.nIdLegende)), 0u) << page.nIdLegende;
}
