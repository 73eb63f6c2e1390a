/*
 * Checks a store of named lists whose entries pair a name with an integer. The store is filled
 * either by Charge from a text file with bracketed sections, or by hand through AjouteListe and
 * AjouteItem. The fixture writes one sample file and loads it before each of its tests, so the
 * parameterised cases read the same three lists. Lookups report success by their return value and
 * hand the result back through a reference, which most tests set beforehand to a value they do not
 * expect, so that an output left untouched shows up.
 */
#include "shell/ListesNommees.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Sections in file order; "VIDE" has no key.
const char* const kConstantes = "; named lists\r\n"
                                "[ETATS]\r\n"
                                "Arret=0\r\n"
                                "Marche=0x10\r\n"
                                "Pause=12\r\n"
                                "Texte=abc\r\n"
                                "[VIDE]\r\n"
                                "[MODELS]\r\n"
                                "TQ4400_Pro=1\r\n"
                                "TQ4400_Lab=0X1F\r\n";

class ListesNommeesTest : public ::testing::Test
{
  protected:
    // A failed load is a fatal failure here, and GoogleTest then skips the test body, so no test
    // reads a half-filled store.
    void SetUp() override { ASSERT_TRUE(store.Charge(folder.write("scanbench.cst", kConstantes))); }

    testsupport::TempFolder folder;
    CListesNommees store;
};

TEST_F(ListesNommeesTest, EverySectionIsAListInFileOrder)
{
    // The empty section still counts: ETATS, VIDE and MODELS make 3, and VIDE keeps its place at
    // index 1.
    ASSERT_EQ(store.Donne_NbListes(), 3);
    const char* names[] = {"ETATS", "VIDE", "MODELS"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.Donne_Liste(i)->Donne_Nom(), names[i]);
    EXPECT_EQ(store.Donne_Liste(3), nullptr);
    EXPECT_EQ(store.Donne_Liste(-1), nullptr) << "a negative index is a huge unsigned one";
    EXPECT_EQ(store.Donne_NbItems("VIDE"), 0);
}

// The value is compared even when found is false. A stored 0 and a missing item both give 0, so
// the return value alone tells them apart.
struct ListValueCase
{
    const char* list;
    int index;
    bool found;
    int value;
};

class ListeValeurTest : public ListesNommeesTest, public ::testing::WithParamInterface<ListValueCase>
{
};

TEST_P(ListeValeurTest, ValuesByIndex)
{
    const ListValueCase& c = GetParam();
    int value = 1234;
    EXPECT_EQ(store.Donne_ValeurItem(c.list, c.index, value), c.found);
    EXPECT_EQ(value, c.value) << "the value is 0 when nothing is found";
}

// Values may be decimal or hexadecimal, with either case of the x: "0x10" gives 16 and "0X1F"
// gives 31. List names must match in case, so "etats" finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListeValeurTest,
    ::testing::Values(ListValueCase{"ETATS", 0, true, 0}, ListValueCase{"ETATS", 1, true, 16},
                      ListValueCase{"ETATS", 2, true, 12},
                      ListValueCase{"ETATS", 3, true, 0},  // not a number: the reader's 0
                      ListValueCase{"ETATS", 4, false, 0}, // the count itself is out of range
                      ListValueCase{"ETATS", -1, false, 0}, ListValueCase{"MODELS", 1, true, 31},
                      ListValueCase{"VIDE", 0, false, 0}, ListValueCase{"etats", 0, false, 0},
                      ListValueCase{"NONE", 0, false, 0}));

struct IndexCase
{
    const char* list;
    const char* item;
    int index;
};

class ListeIndexTest : public ListesNommeesTest, public ::testing::WithParamInterface<IndexCase>
{
};

TEST_P(ListeIndexTest, IndexesByName)
{
    const IndexCase& c = GetParam();
    int index = 99;
    // An index of -1 in the table stands for "not found", so the expected return value is derived
    // from it instead of having a field of its own.
    EXPECT_EQ(store.Donne_IndexItem(c.list, c.item, index), c.index != -1);
    EXPECT_EQ(index, c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListeIndexTest,
                         ::testing::Values(IndexCase{"ETATS", "Marche", 1}, IndexCase{"ETATS", "marche", -1},
                                           IndexCase{"VIDE", "Arret", -1},
                                           IndexCase{"MODELS", "TQ4400_Lab", 1},
                                           IndexCase{"NONE", "Arret", -1}));

// A search by name stops at the first match. Both items therefore land in list 0, although list 1
// was added last, and "Arret" resolves to index 0. Here the second item adds to the count but
// cannot be reached through its name.
TEST(ListesNommeesStoreTest, LaterListsAndItemsOfOneNameAreNeverFoundByName)
{
    CListesNommees store;
    store.AjouteListe("ETATS");
    store.AjouteListe("ETATS");
    store.AjouteItem("ETATS", "Arret", 1);
    store.AjouteItem("ETATS", "Arret", 2);
    ASSERT_EQ(store.Donne_NbListes(), 2);
    EXPECT_EQ(store.Donne_Liste(0)->Donne_NbItems(), 2) << "items go to the first list of the name";
    EXPECT_EQ(store.Donne_Liste(1)->Donne_NbItems(), 0);
    int index = -5;
    EXPECT_TRUE(store.Donne_IndexItem("ETATS", "Arret", index));
    EXPECT_EQ(index, 0);
}

// The size goes in as the capacity the method may use and comes out as sizeAfter, so each case
// states both.
struct NameCase
{
    const char* list;
    int index;
    int size;
    bool copied;
    const char* text;
    int sizeAfter;
};

class ListeNomTest : public ListesNommeesTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(ListeNomTest, NameIntoACallersBuffer)
{
    const NameCase& c = GetParam();
    char buffer[64];
    // The buffer holds no terminator until the call writes one. The empty text expected on failure
    // thus proves that the method ends the string even when it returns false.
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    int size = c.size;
    EXPECT_EQ(store.Donne_NomItem(c.list, c.index, buffer, size), c.copied);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(size, c.sizeAfter);
}

// "Marche" has 6 characters and needs 7 bytes with its terminator. The size reported back is 6,
// without the terminator, so a caller that retries must pass one more than it was told. When the
// list or the item does not exist, the size stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListeNomTest,
    ::testing::Values(NameCase{"ETATS", 1, 64, true, "Marche", 64},
                      NameCase{"ETATS", 1, 7, true, "Marche", 7}, // name and terminator just fit
                      NameCase{"ETATS", 1, 6, false, "", 6},      // exactly the name's length: too small
                      NameCase{"ETATS", 1, 2, false, "", 6},      // the needed length is reported
                      NameCase{"ETATS", 9, 64, false, "", 64}, NameCase{"NONE", 0, 64, false, "", 64}));

TEST(ListesNommeesStoreTest, ExistsBeforeItsFirstList)
{
    CListesNommees store;
    int value = 5;
    int index = 5;
    char buffer[8] = "x";
    int size = sizeof buffer;
    EXPECT_EQ(store.Donne_NbListes(), 0);
    EXPECT_FALSE(store.Donne_ValeurItem("ETATS", 0, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(store.Donne_IndexItem("ETATS", "Arret", index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(store.Donne_NomItem("ETATS", 0, buffer, size));
    EXPECT_EQ(store.Donne_NbItems("ETATS"), 0);

    // The first item is dropped because its list does not exist yet. Once the list is there, index
    // 0 holds 3 and not the earlier 0, which shows that nothing was kept back for later.
    store.AjouteItem("ETATS", "Arret", 0);
    EXPECT_EQ(store.Donne_NbListes(), 0) << "an item without its list goes nowhere";
    store.AjouteListe("ETATS");
    store.AjouteItem("ETATS", "Arret", 3);
    EXPECT_TRUE(store.Donne_ValeurItem("ETATS", 0, value));
    EXPECT_EQ(value, 3);
}

TEST(ListesNommeesStoreTest, LongListingsAreNeverCut)
{
    // Far more than the 4096 bytes a fixed listing buffer would hold.
    std::string text = "[LONGUE]\n";
    for (int i = 0; i < 600; ++i)
        text += "ITEM_AVEC_UN_NOM_ASSEZ_LONG_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Both kinds of name overrun 4096 bytes on their own: 600 keys of at least 29 characters make
    // over 17000, and 300 section names of at least 27 make over 8000. With LONGUE in front, 301
    // lists are expected.
    for (int s = 0; s < 300; ++s)
        text += "[SECTION_AU_NOM_ASSEZ_LONG_" + std::to_string(s) + "]\n";
    testsupport::TempFolder folder;
    CListesNommees store;
    ASSERT_TRUE(store.Charge(folder.write("scanbench.cst", text)));
    EXPECT_EQ(store.Donne_NbListes(), 301);
    ASSERT_EQ(store.Donne_NbItems("LONGUE"), 600);
    int value = 0;
    EXPECT_TRUE(store.Donne_ValeurItem("LONGUE", 599, value));
    EXPECT_EQ(value, 599);
}

// Charge returns false both for a readable file without sections and for a missing one, and the
// store stays empty after either.
TEST(ListesNommeesStoreTest, FileWithoutSectionsLoadsNothing)
{
    testsupport::TempFolder folder;
    CListesNommees store;
    EXPECT_FALSE(store.Charge(folder.write("scanbench.cst", "; only a comment\n")));
    EXPECT_FALSE(store.Charge(folder.file("missing.cst")));
    EXPECT_EQ(store.Donne_NbListes(), 0);
}

} // namespace
