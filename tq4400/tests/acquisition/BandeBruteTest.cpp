#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "acquisition/BandeBrute.h"

namespace
{

// Appends blocks of the given byte sizes, each holding the bytes' own running count.
std::vector<std::uint8_t> Lit(CBandeBrute& bande, const std::vector<std::uint32_t>& blocs)
{
    std::vector<std::uint8_t> attendu;
    for (const std::uint32_t taille : blocs)
    {
        std::vector<std::uint8_t> bloc(taille);
        std::iota(bloc.begin(), bloc.end(), static_cast<std::uint8_t>(attendu.size()));
        std::memcpy(bande.Place(taille), bloc.data(), taille);
        bande.Ajoute(taille);
        attendu.insert(attendu.end(), bloc.begin(), bloc.end());
    }
    return attendu;
}

} // namespace

// The blocks of a pass lie one after the other in the strip's one block: a pass its window holds
// allocates once, and one that brings more grows the block without losing what was read.
TEST(BandeBrute, TheBlocksOfAPassLieOneAfterTheOtherInOneBlock)
{
    struct SCas
    {
        const char* nom;
        std::size_t fenetre;
        std::vector<std::uint32_t> blocs;
        std::uint64_t allocations;
    };
    const SCas cas[] = {
        {"window held", 4096, {1024, 1024, 1024, 1024}, 1},
        {"short pass", 4096, {1024, 512}, 1},
        {"longer than its window", 1024, {1024, 1024, 1024, 1024}, 3},
        {"no window", 0, {100, 100}, 2},
    };
    for (const SCas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        CBandeBrute bande;
        bande.Prepare(c.fenetre);
        const std::vector<std::uint8_t> attendu = Lit(bande, c.blocs);
        EXPECT_EQ(bande.Donne_NbMots(), attendu.size() / 4);
        ASSERT_NE(bande.Donne_Mots(), nullptr);
        EXPECT_EQ(std::memcmp(bande.Donne_Mots(), attendu.data(), attendu.size()), 0);
        EXPECT_EQ(bande.Donne_NbAllocations(), c.allocations);
    }
}

// A pass read again from its start (the block re-armed) keeps the block; the words handed over leave
// with it, and a pass that read nothing still hands over a block of one word.
TEST(BandeBrute, APassReadAgainKeepsItsBlockAndTheWordsHandedOverLeaveWithIt)
{
    CBandeBrute bande;
    bande.Prepare(2048);
    Lit(bande, {2048});
    const std::uint32_t* bloc = bande.Donne_Mots();
    bande.Prepare(2048);
    EXPECT_EQ(bande.Donne_NbMots(), 0u);
    Lit(bande, {1000, 1000});
    EXPECT_EQ(bande.Donne_Mots(), bloc);
    EXPECT_EQ(bande.Donne_NbMots(), 500u);
    EXPECT_EQ(bande.Donne_NbAllocations(), 1u);

    const MotsPropres cedes(bande.Cede());
    EXPECT_EQ(cedes.get(), bloc);
    EXPECT_EQ(bande.Donne_Mots(), nullptr);
    EXPECT_EQ(bande.Donne_NbMots(), 0u);

    CBandeBrute vide;
    const MotsPropres seul(vide.Cede());
    EXPECT_NE(seul.get(), nullptr);
}
