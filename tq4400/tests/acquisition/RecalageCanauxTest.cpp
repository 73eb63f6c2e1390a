/*
 * Checks the realignment of scanned lines packed in 32-bit words, with red in ten bits from bit
 * 22, green in ten from bit 12 and blue in the low twelve. By default a pixel takes its red two
 * lines ahead, its green one line ahead and its blue from its own line. The first tests work on
 * the words themselves; the later ones go on to 16-bit planes, where a value can pass through its
 * pixel's dark-signal table, lose a black offset, be clamped, and is multiplied by 4. Small cases
 * spell out their numbers, larger ones compare with a formula written in the test.
 */
#include "MotPixel.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/PlansLignes.h"
#include "scanner/LutIndirecte.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Lines of ppl words where every channel holds 10 x line + pixel.
std::vector<std::uint32_t> Lignes(int nb, int ppl)
{
    std::vector<std::uint32_t> mots;
    for (int y = 0; y < nb; ++y)
        for (int x = 0; x < ppl; ++x)
        {
            const auto v = static_cast<std::uint32_t>(10 * y + x);
            mots.push_back(Mot(v, v, v));
        }
    return mots;
}

} // namespace

TEST(RecalageCanaux, InPlaceRealignmentTakesRedTwoLinesAndGreenOneLineAheadAndKeepsTheLastLines)
{
    std::vector<std::uint32_t> mots = Lignes(5, 4);
    SDescripteurImage image;
    CDonneesPhoto::RecaleCanaux(mots.data(), static_cast<std::uint32_t>(mots.size()), 4, SDecalagesCanaux{},
                                image);
    EXPECT_EQ(image.dwHauteur, 5);
    EXPECT_EQ(image.nLargeur, 4);
    // The descriptor points into the test's own vector, so it is not given to LibereImage here.
    EXPECT_EQ(image.pPixels, mots.data());
    EXPECT_EQ(mots[0], Mot(20, 10, 0));
    EXPECT_EQ(mots[2 * 4 + 3], Mot(43, 33, 23));
    EXPECT_EQ(mots[3 * 4 + 1], Mot(31, 31, 31)); // the last two lines keep what was acquired
    EXPECT_EQ(mots[4 * 4 + 3], Mot(43, 43, 43));
}

TEST(RecalageCanaux, ALineThatSplitsGivesThreeRealignedImagesAndOneThatDoesntGivesOne)
{
    const std::vector<std::uint32_t> mots = Lignes(4, 6);
    SDescripteurImage avant, complete, apres;
    // The cut starts at pixel 1 and is 3 wide: pixel 0 goes to avant, pixels 1 to 3 to complete,
    // pixels 4 and 5 to apres.
    CDonneesPhoto::DecoupeLignes(mots.data(), static_cast<std::uint32_t>(mots.size()), 6, 1, 3,
                                 SDecalagesCanaux{}, avant, complete, apres);
    ASSERT_EQ(avant.nLargeur, 1);
    ASSERT_EQ(complete.nLargeur, 3);
    ASSERT_EQ(apres.nLargeur, 2);
    EXPECT_EQ(complete.dwHauteur, 4);
    EXPECT_EQ(avant.pPixels[0], Mot(20, 10, 0));
    EXPECT_EQ(complete.pPixels[1 * 3 + 0], Mot(31, 21, 11));
    // Pixel 1 of apres is pixel 1 + 3 + 1 = 5 of the acquired line.
    EXPECT_EQ(apres.pPixels[1 * 2 + 1], Mot(35, 25, 15));
    EXPECT_EQ(complete.pPixels[3 * 3 + 2], Mot(33, 33, 33)); // past the data: the line's own word
    CDonneesPhoto::LibereImage(avant);
    CDonneesPhoto::LibereImage(complete);
    CDonneesPhoto::LibereImage(apres);

    // A cut over the whole line leaves nothing on either side, so only complete is released
    // afterwards.
    CDonneesPhoto::DecoupeLignes(mots.data(), static_cast<std::uint32_t>(mots.size()), 6, 0, 6,
                                 SDecalagesCanaux{}, avant, complete, apres);
    EXPECT_EQ(avant.pPixels, nullptr);
    EXPECT_EQ(apres.nLargeur, 0);
    EXPECT_EQ(complete.nLargeur, 6);
    EXPECT_EQ(complete.pPixels[0], Mot(20, 10, 0));
    CDonneesPhoto::LibereImage(complete);
}

TEST(RecalageCanaux, JoinedBuffersAreRealignedAcrossTheirBoundary)
{
    const std::vector<std::uint32_t> mots = Lignes(4, 2);
    std::vector<std::unique_ptr<CBufferOctets>> buffers;
    for (std::size_t debut : {std::size_t{0}, std::size_t{3}})
    {
        const std::size_t fin = debut == 0 ? 3 : mots.size();
        auto buffer = std::make_unique<CBufferOctets>(static_cast<std::uint32_t>((fin - debut) * 4));
        std::memcpy(buffer->Donne_Donnees(), mots.data() + debut, (fin - debut) * 4);
        buffers.push_back(std::move(buffer));
    }
    SDescripteurImage image;
    CDonneesPhoto::AssembleEtRecale(buffers, 2, SDecalagesCanaux{}, image);
    EXPECT_EQ(image.dwHauteur, 4);
    // Blue comes from word 1 in the first buffer, green and red from words 3 and 5 in the second.
    EXPECT_EQ(image.pPixels[1], Mot(21, 11, 1));
    EXPECT_EQ(image.pPixels[3], Mot(31, 21, 11));
    CDonneesPhoto::LibereImage(image);
}

TEST(RecalageCanaux, PlanesSubtractEachPixelsBlackOffsetClampedOrOnlyScaleWithoutPrnu)
{
    // One line of two pixels (with the two lines its red and green come from).
    std::vector<std::uint32_t> mots = {Mot(0, 0, 5),    Mot(0, 0, 4000), Mot(0, 3, 0),
                                       Mot(0, 1023, 0), Mot(2, 0, 0),    Mot(1000, 0, 0)};
    // One word of offsets per pixel: 4 is taken from each channel of pixel 0, and 1 from each
    // channel of pixel 1.
    const std::uint32_t noirs[2] = {Mot(4, 4, 4), Mot(1, 1, 1)};
    CImage3x16Planar image;
    // Two lines are asked for, but six words make three lines and red needs two ahead, so only the
    // first can be filled.
    CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), 6, 2, 2, 2, SDecalagesCanaux{}, nullptr, noirs, 2,
                                               false, image);
    ASSERT_EQ(image.valeurs.size(), 12u);
    EXPECT_EQ(image.Plan(0)[0], 0);        // 2 - 4 is clamped to 0
    EXPECT_EQ(image.Plan(0)[1], 999 * 4);  // 1000 - 1
    EXPECT_EQ(image.Plan(1)[1], 1022 * 4); // 1023 - 1
    EXPECT_EQ(image.Plan(2)[0], 1 * 4);    // 5 - 4
    EXPECT_EQ(image.Plan(2)[1], 1023 * 4); // 3999 is clamped to the 10-bit range
    EXPECT_EQ(image.Plan(0)[2], 0);        // the second line has no data: zero
    // The same offsets are passed again: the flag alone must turn off both the subtraction and the
    // clamp.
    CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), 6, 2, 2, 2, SDecalagesCanaux{}, nullptr, noirs, 2,
                                               true, image);
    EXPECT_EQ(image.Plan(0)[0], 2 * 4);
    EXPECT_EQ(image.Plan(2)[1], 4000 * 4); // scaled only, never clamped
}

TEST(RecalageCanaux, TheDsnuTablesCorrectEachWordByItsPixelInTheLineBeforeThePlanesAreFilled)
{
    // Two pixels with far apart dark levels, so their tables differ.
    const std::uint32_t niveaux[6] = {5, 5, 5, 200, 200, 200};
    constexpr double NIVEAUX[3] = {1000, 1000, 1000};
    constexpr double BASE_ZERO[3] = {0, 0, 0};
    constexpr int SANS_COMPENSATION[3] = {0, 0, 0};
    CLutIndirecte lut;
    // The levels come three to a pixel. The result must equal the number of pixels, or the
    // comparisons below would rest on missing tables.
    ASSERT_EQ(lut.Calcule(niveaux, 2, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION), 2);

    // The words start out equal, so a difference after Applique can only come from the pixel's
    // table.
    std::vector<std::uint32_t> mots(6, Mot(400, 400, 400));
    std::vector<std::uint32_t> attendus = mots;
    for (std::size_t k = 0; k < attendus.size(); ++k)
        lut.Applique(attendus[k], static_cast<int>(k % 2));
    // With equal results, a mix-up of the two pixels would go unnoticed.
    ASSERT_NE(attendus[0], attendus[1]);

    CImage3x16Planar image;
    CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), 6, 2, 2, 1, SDecalagesCanaux{}, &lut, nullptr, 0,
                                               true, image);
    for (int x = 0; x < 2; ++x)
    {
        EXPECT_EQ(image.Plan(0)[x], ((attendus[4 + x] >> 22) & 0x3FF) * 4) << x;
        EXPECT_EQ(image.Plan(1)[x], ((attendus[2 + x] >> 12) & 0x3FF) * 4) << x;
        EXPECT_EQ(image.Plan(2)[x], (attendus[x] & 0xFFF) * 4) << x;
    }
}

namespace
{

// A layout of the planes over the acquired lines.
struct SDisposition
{
    const char* nom;
    int ppl;
    // May exceed ppl, in which case the rows of the planes advance through the words by this width
    // instead of by the acquired line.
    int largeur;
    int lignesAcquises;
    int hauteur;
    SDecalagesCanaux decalages;
    bool sansPrnu;
    // The first pixels of the line have dark-signal tables, the others none.
    int pixelsAvecTables;
};

// Shifts count acquired lines: (8, 4, 0) takes red eight lines ahead, (0, 4, 8) takes blue eight
// lines ahead.
SDecalagesCanaux Decalages(int rouge, int vert, int bleu)
{
    SDecalagesCanaux d;
    d.nRouge = rouge;
    d.nVert = vert;
    d.nBleu = bleu;
    return d;
}

} // namespace

TEST(RecalageCanaux, EachPlaneValueChainsTheDsnuOfItsPixelAndItsBlackOffsetWhateverTheLayout)
{
    // Long enough to be split among threads, with lines past the data at the end.
    const SDisposition dispositions[] = {
        {"down the film", 40, 40, 700, 690, Decalages(8, 4, 0), false, 4},
        {"up the film", 40, 40, 700, 690, Decalages(0, 4, 8), false, 4},
        {"narrower than the line", 40, 33, 700, 700, Decalages(8, 4, 0), false, 4},
        {"wider than the line", 40, 47, 700, 600, Decalages(8, 4, 0), false, 4},
        {"scaled only", 40, 36, 700, 700, Decalages(0, 4, 8), true, 4},
        {"every pixel with tables", 83, 83, 700, 690, Decalages(8, 4, 0), false, 83},
        {"every pixel with tables, narrower", 83, 70, 700, 700, Decalages(0, 4, 8), false, 83},
        {"every pixel with tables, scaled only", 83, 83, 700, 700, Decalages(8, 4, 0), true, 83},
        {"all but the line's end with tables", 83, 83, 700, 690, Decalages(8, 4, 0), false, 75},
        {"no tables", 83, 83, 700, 690, Decalages(8, 4, 0), false, 0},
        {"no tables, scaled only", 83, 70, 700, 700, Decalages(0, 4, 8), true, 0},
    };
    constexpr double NIVEAUX[3] = {1000, 1000, 1000};
    constexpr double BASE_ZERO[3] = {0, 0, 0};
    constexpr int SANS_COMPENSATION[3] = {0, 0, 0};

    for (const SDisposition& t : dispositions)
    {
        SCOPED_TRACE(t.nom);
        // Pixels with their own dark levels, far enough apart for their tables to differ.
        std::vector<std::uint32_t> niveaux;
        // Three levels a pixel, for example 5, 200, 30 for pixel 0 and 66, 159, 80 for pixel 5.
        for (std::uint32_t p = 0; p < static_cast<std::uint32_t>(t.pixelsAvecTables); ++p)
            niveaux.insert(niveaux.end(),
                           {5 + 60 * (p % 4) + p / 4 % 8, 200 - 40 * (p % 4) - p / 4 % 5, 30 + 50 * (p % 4)});
        // Without tables this object stays uncomputed and the call under test gets a null pointer
        // instead. The expected values then need Applique to leave the words unchanged.
        CLutIndirecte lut;
        if (t.pixelsAvecTables > 0)
        {
            ASSERT_EQ(
                lut.Calcule(niveaux.data(), t.pixelsAvecTables, 300, NIVEAUX, BASE_ZERO, SANS_COMPENSATION),
                t.pixelsAvecTables);
        }
        std::vector<std::uint32_t> mots(static_cast<std::size_t>(t.ppl) * t.lignesAcquises);
        // The fixed seed gives the same words on each run. They fill all 32 bits, so blue also
        // goes beyond 1023.
        platform::SampleRandLcg graine(99);
        for (std::uint32_t& mot : mots)
            mot = graine.next();
        // Three offsets fewer than the line has pixels, so that their index must wrap: with 40
        // pixels there are 37 offsets, and pixel 37 takes the first one again.
        std::vector<std::uint32_t> noirs(static_cast<std::size_t>(t.ppl) - 3);
        for (std::size_t j = 0; j < noirs.size(); ++j)
            noirs[j] = Mot(static_cast<std::uint32_t>(j * 7 % 300), static_cast<std::uint32_t>(j * 13 % 500),
                           static_cast<std::uint32_t>(j * 29 % 3000));
        // Each word through the tables of its pixel in the acquired line, then the formula.
        std::vector<std::uint32_t> corriges = mots;
        // The table follows the place in the acquired line, not the column in the plane. With
        // lines of 40 and planes 47 wide, the second row starts at word 47, which is pixel 7.
        for (std::size_t k = 0; k < corriges.size(); ++k)
            lut.Applique(corriges[k], static_cast<int>(k % static_cast<std::size_t>(t.ppl)));
        auto attendu = [&](int canal, int x, int y) -> std::uint16_t
        {
            const int decalages[3] = {t.decalages.nRouge, t.decalages.nVert, t.decalages.nBleu};
            // Rows advance by the larger width, but the shift always counts acquired lines. With
            // 40 pixels, planes 33 wide and red 8 lines ahead, row 2, column 5 reads word 2 * 40 +
            // 8 * 40 + 5 = 405.
            const std::size_t k = static_cast<std::size_t>(y) * std::max(t.ppl, t.largeur) +
                                  static_cast<std::size_t>(decalages[canal]) * t.ppl + x;
            if (k >= corriges.size())
                return 0;
            const int bits = canal == 0 ? 22 : canal == 1 ? 12 : 0;
            const auto valeur = static_cast<int>((corriges[k] >> bits) & (canal == 2 ? 0xFFFu : 0x3FFu));
            if (t.sansPrnu)
                return static_cast<std::uint16_t>(valeur * 4);
            const std::uint32_t noir = noirs[static_cast<std::size_t>(x) % noirs.size()];
            const auto n = static_cast<int>((noir >> bits) & (canal == 2 ? 0xFFFu : 0x3FFu));
            // The subtraction is done on signed integers, so an offset above the value gives 0
            // instead of wrapping round to a large number.
            return static_cast<std::uint16_t>(std::clamp(valeur - n, 0, 1023) * 4);
        };
        // The planes of a larger photo before: every value must be written again.
        CImage3x16Planar image;
        // Results are multiples of 4, so 0xFFFF can't be one and a value left over shows up as a
        // mismatch.
        image.valeurs.assign(static_cast<std::size_t>(t.largeur) * (t.hauteur + 50) * 3, 0xFFFF);
        CDonneesPhoto::FillImage3x16PlanarAvecPrnu(mots.data(), static_cast<std::uint32_t>(mots.size()),
                                                   t.ppl, t.largeur, t.hauteur, t.decalages,
                                                   t.pixelsAvecTables > 0 ? &lut : nullptr, noirs.data(),
                                                   static_cast<int>(noirs.size()), t.sansPrnu, image);
        ASSERT_EQ(image.nLargeur, t.largeur);
        ASSERT_EQ(image.nHauteur, t.hauteur);
        ASSERT_EQ(image.valeurs.size(), static_cast<std::size_t>(t.largeur) * t.hauteur * 3);
        // Lines the data no longer cover for every channel are 0 whole.
        const int disponibles = std::min(t.hauteur, (t.ppl * t.lignesAcquises - t.decalages.Plus() * t.ppl) /
                                                        std::max(t.ppl, t.largeur));
        int ecarts = 0;
        for (int canal = 0; canal < 3; ++canal)
            for (int y = 0; y < t.hauteur; ++y)
                for (int x = 0; x < t.largeur; ++x)
                {
                    // Planes 33 wide from 700 lines of 40, shifted by up to 8, have 692 full rows.
                    // The last 8 must be 0 in blue too, although blue's own words exist there.
                    const std::uint16_t voulu = y < disponibles ? attendu(canal, x, y) : 0;
                    const std::uint16_t obtenu =
                        image.Plan(canal)[static_cast<std::size_t>(y) * t.largeur + x];
                    // Only the first five mismatches are printed, but the count goes on so that
                    // the final check gives the total.
                    if (obtenu != voulu && ++ecarts <= 5)
                        ADD_FAILURE() << "channel " << canal << " at " << x << "," << y << ": " << obtenu
                                      << " instead of " << voulu;
                }
        EXPECT_EQ(ecarts, 0);
    }
}

// The line loop through the dark-signal rows gives each value as the one-value formula does: every channel's
// field, rows of every entry, fields past the rows' last entry, entries with bits past the field, black
// offsets above and below the entries or only scaled, lines shorter and longer than its steps.
TEST(RecalageCanaux, TheDsnuLineLoopGivesEachValueAsTheFormula)
{
    constexpr int NB_ENTREES = CLutIndirecte::NB_ENTREES;
    constexpr int LIGNES = 5;
    // Rows of arbitrary entries, each 16 bits wide with bits past the field's mask.
    std::vector<std::uint16_t> lignes(static_cast<std::size_t>(LIGNES) * NB_ENTREES);
    // One generator fills the rows and then the words of each case in turn, so adding or
    // reordering cases changes the data of those after.
    platform::SampleRandLcg graine(7);
    for (std::uint16_t& e : lignes)
        e = static_cast<std::uint16_t>(graine.next() >> 16);
    struct SCas
    {
        const char* nom;
        plans_lignes::SChamp champ;
        int n;
        bool avecNoirs;
    };
    const SCas cas[] = {
        {"red, offsets", {22, 0x3FF}, 203, true},    {"green, offsets", {12, 0x3FF}, 64, true},
        {"blue, offsets", {0, 0xFFF}, 77, true},     {"red, scaled only", {22, 0x3FF}, 140, false},
        {"blue, scaled only", {0, 0xFFF}, 9, false}, {"one value", {12, 0x3FF}, 1, true},
    };
    for (const SCas& t : cas)
    {
        SCOPED_TRACE(t.nom);
        std::vector<std::uint32_t> mots(static_cast<std::size_t>(t.n));
        std::vector<std::int32_t> rangees(mots.size());
        std::vector<std::uint16_t> noirs(mots.size());
        for (int x = 0; x < t.n; ++x)
        {
            // Fields over the whole mask, the rows' last entries and beyond among them.
            const std::uint32_t champ = x % 9 == 0
                                            ? t.champ.masque - static_cast<std::uint32_t>(x % 4)
                                            : static_cast<std::uint32_t>(x * 37 % (t.champ.masque + 1));
            // The other bits stay random, so a loop that forgot to isolate its field would give
            // wrong values.
            mots[static_cast<std::size_t>(x)] = graine.next() & ~(t.champ.masque << t.champ.decalage);
            mots[static_cast<std::size_t>(x)] |= champ << t.champ.decalage;
            // An offset in entries, not a row number: value 7 uses row 2, which starts at 2 *
            // NB_ENTREES.
            rangees[static_cast<std::size_t>(x)] = x % LIGNES * NB_ENTREES;
            // Every seventh offset is 3500 or more, above any ten-bit entry, which forces the
            // clamp to 0.
            noirs[static_cast<std::size_t>(x)] =
                static_cast<std::uint16_t>(x * 13 % 300 + (x % 7 == 0 ? 3500 : 0));
        }
        // One extra element keeps its 0xFFFF unless the loop writes beyond n values.
        std::vector<std::uint16_t> sortie(mots.size() + 1, 0xFFFF);
        // A null pointer for the offsets asks for scaling only.
        plans_lignes::LigneDsnu(mots.data(), t.champ, lignes.data(), rangees.data(),
                                t.avecNoirs ? noirs.data() : nullptr, sortie.data(), t.n);
        for (int x = 0; x < t.n; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(x);
            const std::uint32_t champ = (mots[i] >> t.champ.decalage) & t.champ.masque;
            // Fields beyond the row's end use its last entry, and the mask is applied after the
            // lookup because entries carry bits above the field.
            const std::uint32_t v = lignes[static_cast<std::size_t>(rangees[i]) +
                                           std::min<std::uint32_t>(champ, NB_ENTREES - 1)] &
                                    t.champ.masque;
            const std::uint16_t attendu =
                t.avecNoirs
                    ? static_cast<std::uint16_t>(std::clamp(static_cast<int>(v) - noirs[i], 0, 1023) * 4)
                    : static_cast<std::uint16_t>(v * 4);
            EXPECT_EQ(sortie[i], attendu) << "value " << x;
        }
        EXPECT_EQ(sortie.back(), 0xFFFF) << "a value past the line";
    }
}
