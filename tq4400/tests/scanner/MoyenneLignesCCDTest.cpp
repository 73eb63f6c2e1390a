#include "scanner/MoyenneLignesCCD.h"
#include "scanner/BufferOctets.h"

#include "ScannerTestSupport.h"

#include <algframe/ALGImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{

// A buffer of lines whose word at (line, pixel) is given by the function.
class LignesCCD
{
  public:
    LignesCCD(int nbLignes, int nbPixels, const std::function<std::uint32_t(int, int)>& mot)
        : m_Buffer(static_cast<std::uint32_t>(4 * nbLignes * nbPixels))
    {
        for (int l = 0; l < nbLignes; ++l)
            for (int p = 0; p < nbPixels; ++p)
            {
                const std::uint32_t w = mot(l, p);
                std::memcpy(m_Buffer.Donne_Donnees() + 4 * (l * nbPixels + p), &w, 4);
            }
    }
    const CBufferOctets* Buffer() const { return &m_Buffer; }

  private:
    CBufferOctets m_Buffer;
};

} // namespace

TEST(MoyenneLignesCCD, SkippedLinesStayOutAndMeansAreTruncated)
{
    // Lines 0-9 hold the top codes; lines 10-29 hold their index in red, 0-19 then.
    LignesCCD lignes(30, 4,
                     [](int l, int p) {
                         return l < 10
                                    ? 0xFFFFFFFFu
                                    : alg::packWord(static_cast<std::uint32_t>(l - 10), 3u * (l % 2), 1u + p);
                     });
    CMoyenneLignesCCD moyenne;
    ASSERT_TRUE(moyenne.CalculeMoyenne(4, lignes.Buffer(), 10));
    EXPECT_EQ(moyenne.Donne_NbPixels(), 4);
    for (int p = 0; p < 4; ++p)
    {
        EXPECT_EQ(moyenne.Donne_Valeur(p, 0), 9u); // 190 / 20 = 9.5
        EXPECT_EQ(moyenne.Donne_Valeur(p, 1), 1u); // 30 / 20 = 1.5
        EXPECT_EQ(moyenne.Donne_Valeur(p, 2), 1u + p);
    }
}

TEST(MoyenneLignesCCD, EachChannelReadsOnlyItsOwnBits)
{
    struct Cas
    {
        std::uint32_t mot;
        std::uint32_t attendu[3];
    };
    for (const Cas& cas :
         {Cas{0xFFC00000u, {1023, 0, 0}}, Cas{0x003FF000u, {0, 1023, 0}}, Cas{0x00000FFFu, {0, 0, 4095}}})
    {
        LignesCCD lignes(2, 1, [&](int, int) { return cas.mot; });
        CMoyenneLignesCCD moyenne;
        ASSERT_TRUE(moyenne.CalculeMoyenne(1, lignes.Buffer(), 0));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(moyenne.Donne_Valeur(0, c), cas.attendu[c]) << std::hex << cas.mot << " canal " << c;
    }
}

TEST(MoyenneLignesCCD, SmoothingWindowCoversHalfBeforeAndHalfMinusOneAfter)
{
    // Channel 0 of pixel j is 10 j, so a mean over [a, b) is 5 (a + b - 1).
    LignesCCD lignes(1, 20, [](int, int p) { return alg::packWord(10u * p, 0, 0); });
    CMoyenneLignesCCD source;
    ASSERT_TRUE(source.CalculeMoyenne(20, lignes.Buffer(), 0));

    CMoyenneLignesCCD copie;
    ASSERT_TRUE(copie.Lisse(source, 1));
    for (int p = 0; p < 20; ++p)
        EXPECT_EQ(copie.Donne_Valeur(p, 0), 10u * p);

    CMoyenneLignesCCD lisse;
    ASSERT_TRUE(lisse.Lisse(source, 10));
    EXPECT_EQ(lisse.Donne_Valeur(0, 0), 20u);   // pixels 0..4
    EXPECT_EQ(lisse.Donne_Valeur(10, 0), 95u);  // pixels 5..14
    EXPECT_EQ(lisse.Donne_Valeur(19, 0), 165u); // pixels 14..19
}

TEST(MoyenneLignesCCD, AnObjectIsFilledOnlyOnce)
{
    CurrentTestTracer tracer;
    LignesCCD lignes(3, 2, [](int, int) { return 1u; });
    CMoyenneLignesCCD moyenne;
    ASSERT_TRUE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 1));
    EXPECT_FALSE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 1));
    EXPECT_FALSE(moyenne.Lisse(moyenne, 2));
    CMoyenneLignesCCD vide;
    EXPECT_FALSE(vide.Alloue(0));
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(ContientTrace(textes, "#ERR ScanCalib CMoyenneLignesCCD.Alloue(2) failed : m_NbPixels != 0)"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "CMoyenneLignesCCD.Alloue(0) failed : NbPixels == 0)"));
}

TEST(MoyenneLignesCCD, RefusesABufferWithNoLineLeftAfterTheSkip)
{
    LignesCCD lignes(10, 2, [](int, int) { return 1u; });
    CMoyenneLignesCCD moyenne;
    EXPECT_FALSE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 10));
    EXPECT_FALSE(moyenne.CalculeMoyenne(2, nullptr, 0));
    EXPECT_EQ(moyenne.Donne_NbPixels(), 0);
    EXPECT_TRUE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 9)); // still free for a good buffer
}
