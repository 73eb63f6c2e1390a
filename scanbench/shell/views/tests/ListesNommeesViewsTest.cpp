/*
 * Checks the functions that copy a named list from the store into a combo box or a list box. The
 * fixture fills one list with two items and leaves another empty, and each widget starts with a
 * stale entry where replacement matters.
 */
#include "shell/ListesNommeesViews.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace
{

class ListesNommeesViewsTest : public ::testing::Test
{
  protected:
    ListesNommeesViewsTest()
    {
        store.AjouteListe("MODELS");
        store.AjouteItem("MODELS", "TQ4400_Pro", 1);
        store.AjouteItem("MODELS", "TQ4400_Lab", 16);
        store.AjouteListe("VIDE");
    }

    CListesNommees store;
};

TEST_F(ListesNommeesViewsTest, ComboGetsTheNamesInOrderWithTheirValues)
{
    QComboBox combo;
    combo.addItem("stale");
    ASSERT_TRUE(RemplitComboBox(store, "MODELS", combo));
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "TQ4400_Lab");
    // The value travels as item data beside the name; in the list box it sits under Qt::UserRole.
    EXPECT_EQ(combo.itemData(1).toInt(), 16);
}

TEST_F(ListesNommeesViewsTest, ListBoxFromAnEmptyListIsEmptied)
{
    QListWidget box;
    box.addItem("stale");
    // An existing but empty list counts as success and still clears the widget, unlike an unknown
    // name.
    EXPECT_TRUE(RemplitListBox(store, "VIDE", box));
    EXPECT_EQ(box.count(), 0);
    ASSERT_TRUE(RemplitListBox(store, "MODELS", box));
    EXPECT_EQ(box.item(0)->text(), "TQ4400_Pro");
    EXPECT_EQ(box.item(0)->data(Qt::UserRole).toInt(), 1);
}

TEST_F(ListesNommeesViewsTest, MissingListAnswersFalse)
{
    QListWidget box;
    QComboBox combo;
    EXPECT_FALSE(RemplitListBox(store, "NONE", box));
    // Names are compared with their case, so "models" does not find "MODELS".
    EXPECT_FALSE(RemplitComboBox(store, "models", combo));
}

} // namespace
