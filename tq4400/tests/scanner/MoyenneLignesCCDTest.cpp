/*
 * Checks the two line averagers, CMoyenneLignesCCD for packed colour words and CMoyenneLignesCCDIR
 * for 8-bit infrared. Both take a buffer of consecutive lines, leave out a number of leading lines
 * and keep one truncated mean per pixel, per channel for colour. Lisse fills a second object with
 * a sliding mean of the first, so a measure comes before a smoothing and goes to a different
 * object. An object that has been filled refuses to be filled again, while a refused buffer leaves
 * it free. The helper classes build the buffers from a function of line and pixel.
 */
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/BufferOctets.h"
#include "scanner/MoyenneLignesCCDIR.h"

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
                // The storage is plain bytes, so the word is copied in rather than written through
                // a cast pointer, which would raise alignment and aliasing questions.
                std::memcpy(m_Buffer.Donne_Donnees() + 4 * (l * nbPixels + p), &w, 4);
            }
    }
    // The pointer leads into this object, which must outlive the calls that read the buffer.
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
    // A skip that let in just one top-code line would show in red: (190 + 1023) / 21 gives 57
    // instead of 9.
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
    // The masks give the layout of a word: 10 bits for channel 0 at the top, 10 for channel 1,
    // then 12 for channel 2. Filling one field to its maximum shows any bit that leaks into a
    // neighbour.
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
    // A window of 1 covers the pixel alone, so smoothing becomes a plain copy.
    ASSERT_TRUE(copie.Lisse(source, 1));
    for (int p = 0; p < 20; ++p)
        EXPECT_EQ(copie.Donne_Valeur(p, 0), 10u * p);

    CMoyenneLignesCCD lisse;
    // Window 10 covers [p - 5, p + 5) cut to the line, and the divisor is the number of pixels
    // left. Pixel 19 averages 14 to 19: 5 x (14 + 20 - 1) = 165.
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
    // Smoothing into the source itself is refused as well, since its values are already in place.
    EXPECT_FALSE(moyenne.Lisse(moyenne, 2));
    CMoyenneLignesCCD vide;
    // A width of zero is refused with its own message, because zero pixels is also how an empty
    // object is told from a filled one.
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
    // Skipping all 10 lines would leave a division by zero lines, so the call must fail before it
    // reserves anything.
    EXPECT_FALSE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 10));
    EXPECT_FALSE(moyenne.CalculeMoyenne(2, nullptr, 0));
    EXPECT_EQ(moyenne.Donne_NbPixels(), 0);
    EXPECT_TRUE(moyenne.CalculeMoyenne(2, lignes.Buffer(), 9)); // still free for a good buffer
}

namespace
{

// A buffer of 8-bit infrared lines whose byte at (line, pixel) is given by the function, with
// extra trailing bytes of 255 that make no whole line.
class LignesIR
{
  public:
    // The extra bytes lengthen the buffer without adding a line; they are meant to be fewer than
    // nbPixels.
    LignesIR(int nbLignes, int nbPixels, const std::function<std::uint8_t(int, int)>& octet, int reste = 0)
        : m_Buffer(static_cast<std::uint32_t>(nbLignes * nbPixels + reste))
    {
        // The whole buffer is set to 255 first and the lines are written over it, so just the
        // trailing bytes keep 255 and would raise a mean that took them in.
        std::memset(m_Buffer.Donne_Donnees(), 255, m_Buffer.Donne_Taille());
        for (int l = 0; l < nbLignes; ++l)
            for (int p = 0; p < nbPixels; ++p)
                m_Buffer.Donne_Donnees()[l * nbPixels + p] = octet(l, p);
    }
    const CBufferOctets* Buffer() const { return &m_Buffer; }

  private:
    CBufferOctets m_Buffer;
};

} // namespace

TEST(MoyenneLignesCCDIR, AveragesTheLinesAfterTheSkippedOnesAndIgnoresAPartialLine)
{
    // Lines 0 and 1 hold 200 so a skip that let them in would show; line l of pixel p holds 10 l + p.
    const auto octet = [](int l, int p) { return static_cast<std::uint8_t>(l < 2 ? 200 : 10 * l + p); };
    for (const int reste : {0, 3})
    {
        LignesIR lignes(10, 4, octet, reste);
        CMoyenneLignesCCDIR moyenne;
        ASSERT_TRUE(moyenne.Moyenne(4, lignes.Buffer(), 2)) << reste;
        ASSERT_EQ(moyenne.Donne_NbPixels(), 4);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(moyenne.Donne_Valeur(p), 55u + p)
                << "pixel " << p << ", " << reste << " bytes left over";
    }
}

TEST(MoyenneLignesCCDIR, TruncatesTheMean)
{
    LignesIR lignes(3, 1, [](int l, int) { return static_cast<std::uint8_t>(l == 2 ? 2 : 1); });
    CMoyenneLignesCCDIR moyenne;
    ASSERT_TRUE(moyenne.Moyenne(1, lignes.Buffer(), 0));
    EXPECT_EQ(moyenne.Donne_Valeur(0), 1u); // 4 / 3
}

TEST(MoyenneLignesCCDIR, ASecondMeasureIsRefusedAndKeepsTheFirst)
{
    CurrentTestTracer tracer;
    LignesIR premieres(4, 2, [](int, int p) { return static_cast<std::uint8_t>(7 + p); });
    // The value 99 is far from 7 and 8, so a refused call that had still touched the stored means
    // would be seen.
    LignesIR autres(4, 2, [](int, int) { return std::uint8_t{99}; });
    CMoyenneLignesCCDIR moyenne;
    ASSERT_TRUE(moyenne.Moyenne(2, premieres.Buffer(), 1));
    EXPECT_FALSE(moyenne.Moyenne(2, autres.Buffer(), 1));
    EXPECT_EQ(moyenne.Donne_Valeur(0), 7u);
    EXPECT_EQ(moyenne.Donne_Valeur(1), 8u);
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer),
                              "#ERR ScanCalib CMoyenneLignesCCDIR.Alloue(2) failed : m_NbPixels != 0)"));
}

TEST(MoyenneLignesCCDIR, RefusesABufferWithNoLineLeftAfterTheSkip)
{
    CurrentTestTracer tracer;
    struct Cas
    {
        int nbLignes;
        int reste;
        int ignorees;
    };
    // In turn: a skip equal to the line count, the same with a partial line that must not count as
    // a third, no whole line at all, and a skip beyond the end, where 3 - 5 must not wrap to a
    // huge count.
    for (const Cas& cas : {Cas{2, 0, 2}, Cas{2, 3, 2}, Cas{0, 3, 0}, Cas{3, 0, 5}})
    {
        LignesIR lignes(
            cas.nbLignes, 4, [](int, int) { return std::uint8_t{1}; }, cas.reste);
        CMoyenneLignesCCDIR moyenne;
        EXPECT_FALSE(moyenne.Moyenne(4, lignes.Buffer(), cas.ignorees))
            << cas.nbLignes << " " << cas.ignorees;
        // A refusal leaves the object empty, with neither a width nor storage.
        EXPECT_EQ(moyenne.Donne_NbPixels(), 0);
        EXPECT_EQ(moyenne.Donne_Valeurs(), nullptr);
    }
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "#ERR ScanCalib CMoyenneLignesCCDIR.Moyenne(4) failed"));
}

TEST(MoyenneLignesCCDIR, SmoothsAsTheColourAverageDoesPerChannel)
{
    // The same profile in the infrared line and in channel 1 of the colour lines.
    const auto profil = [](int p) { return static_cast<std::uint32_t>((p * 37) % 251); };
    LignesIR ir(1, 21, [&](int, int p) { return static_cast<std::uint8_t>(profil(p)); });
    LignesCCD ccd(1, 21, [&](int, int p) { return alg::packWord(0, profil(p), 0); });
    CMoyenneLignesCCDIR sourceIR;
    CMoyenneLignesCCD sourceCCD;
    ASSERT_TRUE(sourceIR.Moyenne(21, ir.Buffer(), 0));
    ASSERT_TRUE(sourceCCD.CalculeMoyenne(21, ccd.Buffer(), 0));
    // The list takes in 0, odd sizes and 50, which is wider than the 21 pixels, so the two classes
    // must agree on rounding and on cutting at the ends.
    for (const int fenetre : {0, 1, 2, 3, 7, 20, 50})
    {
        CMoyenneLignesCCDIR lisseIR;
        CMoyenneLignesCCD lisseCCD;
        ASSERT_TRUE(lisseIR.Lisse(sourceIR, fenetre));
        ASSERT_TRUE(lisseCCD.Lisse(sourceCCD, fenetre));
        for (int p = 0; p < 21; ++p)
            EXPECT_EQ(lisseIR.Donne_Valeur(p), lisseCCD.Donne_Valeur(p, 1))
                << "window " << fenetre << " pixel " << p;
    }
    // Window 4 at the ends: pixel 0 over 0..1, pixel 20 over 18..20, pixel 10 over 8..11.
    CMoyenneLignesCCDIR lisse;
    ASSERT_TRUE(lisse.Lisse(sourceIR, 4));
    // Profile values 0 and 37 give 18 after truncation; the checks below come to 603 / 3 = 201 and
    // 402 / 4 = 100.
    EXPECT_EQ(lisse.Donne_Valeur(0), (profil(0) + profil(1)) / 2);
    EXPECT_EQ(lisse.Donne_Valeur(20), (profil(18) + profil(19) + profil(20)) / 3);
    EXPECT_EQ(lisse.Donne_Valeur(10), (profil(8) + profil(9) + profil(10) + profil(11)) / 4);
}

TEST(MoyenneLignesCCDIR, FreedValuesAreNeitherSmoothedNorReallocated)
{
    LignesIR lignes(2, 3, [](int, int) { return std::uint8_t{5}; });
    CMoyenneLignesCCDIR moyenne;
    ASSERT_TRUE(moyenne.Moyenne(3, lignes.Buffer(), 0));
    moyenne.Remplit(9);
    EXPECT_EQ(moyenne.Donne_Valeur(2), 9u);
    // Freeing drops the values but keeps the width of 3. That width still marks the object as
    // used, so Alloue refuses it, and Lisse must test for the values and not the width alone.
    moyenne.Libere();
    EXPECT_EQ(moyenne.Donne_NbPixels(), 3);
    EXPECT_FALSE(moyenne.Alloue(3));
    CMoyenneLignesCCDIR lisse;
    EXPECT_FALSE(lisse.Lisse(moyenne, 2));
}
