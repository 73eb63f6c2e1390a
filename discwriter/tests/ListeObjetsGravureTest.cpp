/*
 * Checks the order-keeping walk of CListeObjets and the ownership that CListeObjetsGravure adds on
 * top of it. Premier restarts a walk and Suivant advances it, both returning null when there is
 * nothing left, so the tests call Premier before relying on Suivant. The second test hands heap
 * objects to the list and leaves their deletion to it.
 */
#include "discwriter/ListeObjetsGravure.h"

#include "toolbase/Fichier.h"
#include "toolbase/Repertoire.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(ListeObjetsTest, WalksInTheOrderAdded)
{
    CListeObjets<int> list;
    EXPECT_EQ(list.Premier(), nullptr);
    EXPECT_EQ(list.Suivant(), nullptr);
    for (int i : {3, 1, 2})
        list.Ajoute(i);
    std::vector<int> walked;
    for (int* value = list.Premier(); value; value = list.Suivant())
        walked.push_back(*value);
    EXPECT_EQ(walked, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(list.Suivant(), nullptr) << "the walk stays at its end";
    EXPECT_EQ(*list.Premier(), 3) << "and starts over from the first";
    list.Vide();
    EXPECT_EQ(list.Premier(), nullptr);
}

TEST(ListeObjetsGravureTest, OwnsAndDeletesItsFoldersAndFiles)
{
    testsupport::TempFolder temp;
    temp.write("diag/Scanner_1.dia", "x");
    CListeObjetsGravure list;
    auto* folder = new CRepertoire(temp.path().string());
    list.AjouteRepertoire(folder);
    auto* diag = new CRepertoire(temp.folder("diag"));
    // Added between the two folders so that the second record holds a file and no folder. The
    // CFichier is built from *diag before diag itself is handed over.
    list.AjouteFichier(new CFichier(*diag, "Scanner_1.dia"));
    list.AjouteRepertoire(diag);
    ASSERT_EQ(list.Donne_NbObjets(), 3u);

    SObjetAGraver* first = list.Premier();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pRepertoire, folder);
    EXPECT_EQ(first->pFichier, nullptr) << "records start zero-filled";
    SObjetAGraver* second = list.Suivant();
    EXPECT_EQ(second->pRepertoire, nullptr);
    ASSERT_NE(second->pFichier, nullptr);
    EXPECT_TRUE(second->pFichier->EstValide());

    // The raw pointers above are not used past this call, as the list is expected to have deleted
    // what they point to.
    list.Vide();
    EXPECT_EQ(list.Donne_NbObjets(), 0u);
    EXPECT_EQ(list.Premier(), nullptr);
    // The sanitizer build reports any object the list failed to delete.
}

} // namespace
