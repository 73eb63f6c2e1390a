/*
 * Checks who owns the bytes a CBufferOctets points at: blocks it allocated are replaced or
 * released by it, data attached with Affecte is merely borrowed, and Libere(false) forgets the
 * pointer and size without freeing. Each test reads the size and pointer back after a step.
 * Whether a block was really freed, or wrongly freed, shows up through a leak checker or sanitizer
 * rather than through an expectation.
 */
#include "scanner/BufferOctets.h"

#include <gtest/gtest.h>

#include <array>

TEST(BufferOctets, ConstructedEmptyHoldsNothing)
{
    CBufferOctets vide(0);
    EXPECT_EQ(vide.Donne_Taille(), 0u);
    EXPECT_EQ(vide.Donne_Donnees(), nullptr);
    // The static forms accept a null buffer and answer as an empty one does.
    EXPECT_EQ(CBufferOctets::Donne_Taille(nullptr), 0u);
    EXPECT_EQ(CBufferOctets::Donne_Donnees(nullptr), nullptr);
}

TEST(BufferOctets, AllocatesAndReallocatesWithoutLeaking)
{
    CBufferOctets buffer(16);
    ASSERT_NE(buffer.Donne_Donnees(), nullptr);
    EXPECT_EQ(CBufferOctets::Donne_Taille(&buffer), 16u);
    buffer.Donne_Donnees()[15] = 7;
    buffer.Alloue(4096); // the leak checker sees the first block go
    EXPECT_EQ(buffer.Donne_Taille(), 4096u);
    buffer.Donne_Donnees()[4095] = 9; // the whole block is the buffer's
    buffer.Alloue(0);
    EXPECT_EQ(buffer.Donne_Donnees(), nullptr);
}

TEST(BufferOctets, OutsideDataIsNeverFreed)
{
    std::array<std::uint8_t, 8> dehors{1, 2, 3, 4, 5, 6, 7, 8};
    {
        CBufferOctets buffer(32);
        buffer.Affecte(8, dehors.data());
        EXPECT_EQ(buffer.Donne_Donnees(), dehors.data());
        EXPECT_EQ(buffer.Donne_Taille(), 8u);
    } // freeing stack data here would stop the sanitizer
    CBufferOctets oublie;
    oublie.Affecte(8, dehors.data());
    oublie.Libere(false);
    EXPECT_EQ(oublie.Donne_Donnees(), nullptr);
    EXPECT_EQ(oublie.Donne_Taille(), 0u);
    EXPECT_EQ(dehors[7], 8);
}

TEST(BufferOctets, ReleasingWithoutFreeingHandsTheBlockToTheCaller)
{
    CBufferOctets buffer(4);
    std::uint8_t* garde = buffer.Donne_Donnees();
    buffer.Libere(false);
    EXPECT_EQ(buffer.Donne_Donnees(), nullptr);
    garde[3] = 1; // still the caller's
    // Libere(false) left the block allocated, so the test has to release it, with the array form.
    delete[] garde;
}
