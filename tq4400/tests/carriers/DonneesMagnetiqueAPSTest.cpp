// The magnetic records of an APS film's frames: cut out of the scanner's block per frame, their
// copies found between the sentinels, a perfect copy kept or a result voted from damaged ones, and
// the simulated film's camera records read back through the APS reader.
#include "carriers/DonneesMagnetiqueAPS.h"

#include "link/ScannerDeTest.h"
#include "link/SimulatedScanners.h"

#include <filmmag/LectureAps.h>
#include <magtrack_fixtures/TrackBuilder.h>
#include <platform/virtual_clock.h>
#include <scannersim/FilmProfile.h>
#include <scannersim/SimScanner.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

using Octets = std::vector<std::uint8_t>;
using mtr_fixtures::BreakParity;
using mtr_fixtures::WithParity;

// A record of n bytes: format character, data characters, check character (XOR of the data).
Octets Enregistrement(std::size_t n, int graine)
{
    // The format character is the same in every record, so two records differ through `graine` and
    // their length. With n = 30 there are 28 data characters between it and the check character;
    // with graine = 1 the first of them is 32 + (1 + 7) % 90 = 40.
    Octets octets{WithParity(42)};
    std::uint8_t ou = 0;
    // The values stay between 32 and 121, so they fit in 7 bits, and so does their XOR. The check
    // is taken over the values before the parity bit is added and leaves out the format character.
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        // Data characters from 32 up: never a sentinel character.
        const auto valeur = std::uint8_t(32 + (graine + 7 * int(i)) % 90);
        octets.push_back(WithParity(valeur));
        ou ^= valeur;
    }
    octets.push_back(WithParity(ou & 0x7F));
    return octets;
}

// The bit stream that the head reads, packed 7 bits a head byte as the scanner keeps them.
class Flux
{
  public:
    Flux& Zeros(int n)
    {
        // Counts that are no multiple of 7 or 8 are useful here: they put the next sentinel at an
        // odd place in the head bytes, so the analysis has to find it at bit level.
        m_Bits.insert(m_Bits.end(), std::size_t(n), false);
        return *this;
    }
    Flux& Octet(std::uint8_t octet)
    {
        // The highest bit goes first, the order in which DebutsCopies reads characters back from a
        // simulated film.
        for (int b = 7; b >= 0; --b)
            m_Bits.push_back((octet >> b) & 1);
        return *this;
    }
    Flux& Octets_(const Octets& octets)
    {
        for (std::uint8_t o : octets)
            Octet(o);
        return *this;
    }
    // The start and end marks are two raw bytes each, written as they stand and not passed through
    // WithParity.
    Flux& Debut() { return Octet(0x02).Octet(0x83); }
    Flux& Fin() { return Octet(0x04).Octet(0x85); }
    // The 28 zero bits fill four head bytes and keep a copy's end clear of the next start. They
    // are no multiple of 8, so successive copies do not share a character alignment.
    Flux& Trame(const Octets& octets) { return Debut().Octets_(octets).Fin().Zeros(28); }

    void Remplit(CDonneesMagnetiqueAPS& donnees) const
    {
        // Works on the object's own raw table, so it has to run before AnalyseTrames. The table is
        // cleared first because the loop below sets bits and clears none.
        auto& brut = donnees.Donne_Brut();
        brut.fill(0);
        // Bit i lands in head byte i / 7 under the mask 0x40 >> (i % 7), which leaves bit 7 of
        // each head byte at 0. Stream bit 16, for example, is byte 2, mask 0x10. An 8-bit
        // character therefore spreads over two head bytes. Bits that no longer fit in the table
        // are dropped.
        for (std::size_t i = 0; i < m_Bits.size() && i / 7 < brut.size(); ++i)
            if (m_Bits[i])
                brut[i / 7] |= std::uint8_t(0x40 >> (i % 7));
    }

  private:
    // One entry per bit in reading order, with no character or head byte boundary; the grouping by
    // 7 happens in Remplit.
    std::vector<bool> m_Bits;
};

// The expected form of a kept record: the record itself, then zeros up to the fixed result size. A
// 30-byte record is followed by 34 zeros.
Octets Resultat(const Octets& attendu)
{
    Octets resultat(attendu);
    resultat.resize(CDonneesMagnetiqueAPS::NB_OCTETS_RESULTAT, 0);
    return resultat;
}

Octets Resultat(const CDonneesMagnetiqueAPS& donnees)
{
    // The 0xEE filling shows up bytes that CopieDonnees leaves unwritten: they would differ from
    // the zero padding of the expected result.
    Octets copie(CDonneesMagnetiqueAPS::NB_OCTETS_RESULTAT, 0xEE);
    donnees.CopieDonnees(copie.data());
    return copie;
}

// Runs one whole analysis on a new object, so no state passes from one stream to the next. The
// return value of AnalyseTrames comes back in `trouve`, the copies' flags and the result in the
// object.
CDonneesMagnetiqueAPS Analyse(const Flux& flux, bool& trouve)
{
    CDonneesMagnetiqueAPS donnees;
    flux.Remplit(donnees);
    trouve = donnees.AnalyseTrames();
    return donnees;
}

TEST(AnalyseTramesTest, FirstPerfectCopyIsKept)
{
    const Octets bonne = Enregistrement(30, 1);
    Octets abimee = bonne;
    // One byte with wrong parity is enough to make the copy imperfect; it goes first so that the
    // kept record must come from index 1.
    abimee[4] = BreakParity(abimee[4]);
    bool trouve = false;
    // The 11 leading zeros start the first copy in the middle of a head byte (11 = 7 + 4).
    const auto donnees = Analyse(Flux().Zeros(11).Trame(abimee).Trame(bonne).Trame(bonne), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(donnees.Donne_NbTrames(), 3);
    EXPECT_FALSE(donnees.Donne_bPariteOk(0));
    EXPECT_TRUE(donnees.Donne_bPariteOk(1));
    EXPECT_TRUE(donnees.Donne_bCrcOk(1));
    EXPECT_EQ(Resultat(donnees), Resultat(bonne));
    char debut[32];
    // The expected text is 15 characters long: 9 for "Trame[1]=" and 3 for each of the two bytes,
    // hence the substr(0, 15) below.
    std::snprintf(debut, sizeof(debut), "Trame[1]=%02x %02x ", bonne[0], bonne[1]);
    EXPECT_EQ(donnees.Donne_TexteTrame(1).substr(0, 15), debut);
}

// The flags of every copy are the tracks' status that the service program counts: the copies after
// the first perfect one are checked too, while the result stays the first perfect copy.
TEST(AnalyseTramesTest, EveryCopyIsCheckedAndTheFirstPerfectOneKept)
{
    const Octets bonne = Enregistrement(30, 21);
    // Another seed gives another record that is just as perfect, so the last case can tell whether
    // the first or the last perfect copy was kept.
    const Octets autre = Enregistrement(30, 22);
    Octets abimee = bonne;
    abimee[6] = BreakParity(abimee[6]);
    Octets sansCrc = bonne;
    // Changes the 7-bit value of the check character and gives it a new parity bit: the parity
    // test still passes and the check test alone fails.
    sansCrc.back() = WithParity(std::uint8_t((sansCrc.back() + 1) & 0x7F));
    // `parite` and `crc` hold the flags expected for each copy in film order, `retenue` the record
    // that must come out. A copy with bad parity is expected to have a false check flag too, as in
    // the rows with `abimee`.
    struct Cas
    {
        const char* nom;
        std::vector<Octets> trames;
        std::array<bool, 3> parite;
        std::array<bool, 3> crc;
        Octets retenue;
    };
    const std::vector<Cas> cas = {
        {"three perfect copies", {bonne, bonne, bonne}, {true, true, true}, {true, true, true}, bonne},
        {"a bad parity and a bad check after the perfect one",
         {bonne, abimee, sansCrc},
         {true, false, true},
         {true, false, false},
         bonne},
        {"two perfect copies after a damaged one",
         {abimee, autre, bonne},
         {false, true, true},
         {false, true, true},
         autre},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        Flux flux;
        flux.Zeros(4);
        for (const Octets& trame : c.trames)
            flux.Trame(trame);
        bool trouve = false;
        const auto donnees = Analyse(flux, trouve);
        EXPECT_TRUE(trouve);
        ASSERT_EQ(donnees.Donne_NbTrames(), 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(donnees.Donne_bPariteOk(i), c.parite[std::size_t(i)]) << "copy " << i;
            EXPECT_EQ(donnees.Donne_bCrcOk(i), c.crc[std::size_t(i)]) << "copy " << i;
        }
        EXPECT_EQ(Resultat(donnees), Resultat(c.retenue));
    }
}

TEST(AnalyseTramesTest, CopyLongerThan64BytesIsSkippedAndTheNextOneUsed)
{
    // 65 bytes is one more than the longest copy accepted. It has good parity and a right check
    // character, so its length is the one reason for refusing it, and it does not enter the count.
    const Octets longue = Enregistrement(65, 2);
    const Octets bonne = Enregistrement(40, 3);
    bool trouve = false;
    const auto donnees = Analyse(Flux().Zeros(3).Trame(longue).Trame(bonne), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(donnees.Donne_NbTrames(), 1);
    EXPECT_EQ(Resultat(donnees), Resultat(bonne));
}

TEST(AnalyseTramesTest, StartWithoutEndBeforeTheNextStartIsAbandoned)
{
    const Octets bonne = Enregistrement(20, 4);
    bool trouve = false;
    // The 10-byte record has no end mark, and after 9 zero bits a new start follows, one bit off
    // the first one's character alignment. The search must therefore look for a start at each bit
    // while a copy is open, and begin again from there.
    const auto donnees =
        Analyse(Flux().Zeros(5).Debut().Octets_(Enregistrement(10, 5)).Zeros(9).Trame(bonne), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(donnees.Donne_NbTrames(), 1);
    EXPECT_EQ(Resultat(donnees), Resultat(bonne));
}

TEST(AnalyseTramesTest, EndInTheMiddleOfAByteAbandonsTheCopy)
{
    const Octets bonne = Enregistrement(20, 6);
    // With 1, 4 or 7 extra bits the end mark falls between two character boundaries of the open
    // copy; 8 bits would have made one more whole character. The copy is dropped without being
    // counted, and the search goes on to the next start.
    for (int bits : {1, 4, 7})
    {
        Flux flux;
        flux.Debut().Octets_(Enregistrement(12, 7)).Zeros(bits).Fin().Zeros(20).Trame(bonne);
        bool trouve = false;
        const auto donnees = Analyse(flux, trouve);
        EXPECT_TRUE(trouve) << bits;
        EXPECT_EQ(donnees.Donne_NbTrames(), 1) << bits;
        EXPECT_EQ(Resultat(donnees), Resultat(bonne)) << bits;
    }
}

TEST(AnalyseTramesTest, WithoutPerfectCopyTheShorterOfTwoIsUsed)
{
    // Good parity, wrong check character: neither copy is perfect.
    Octets courte = Enregistrement(20, 8);
    // The check character is wrong but its parity right, so both copies are readable and the
    // choice falls to their length, 20 bytes against 22.
    courte.back() = WithParity(std::uint8_t((courte.back() + 1) & 0x7F));
    Octets longue = Enregistrement(22, 9);
    longue.back() = WithParity(std::uint8_t((longue.back() + 1) & 0x7F));
    // Both orders are tried because the choice must depend on length and not on position. The
    // shorter copy comes out as read, wrong check character included.
    for (bool courteEnPremier : {true, false})
    {
        Flux flux;
        flux.Zeros(2);
        courteEnPremier ? flux.Trame(courte).Trame(longue) : flux.Trame(longue).Trame(courte);
        bool trouve = false;
        const auto donnees = Analyse(flux, trouve);
        EXPECT_TRUE(trouve);
        EXPECT_EQ(donnees.Donne_NbTrames(), 2);
        EXPECT_FALSE(donnees.Donne_bCrcOk(0));
        EXPECT_EQ(Resultat(donnees), Resultat(courte)) << courteEnPremier;
    }
}

TEST(AnalyseTramesTest, SingleCopyWithBadParityGivesZeroResultButCounts)
{
    // A return value of true means that a copy was found, not that it could be used: with no
    // second copy to mend byte 3, the whole result is zeroed.
    Octets abimee = Enregistrement(25, 10);
    abimee[3] = BreakParity(abimee[3]);
    bool trouve = false;
    const auto donnees = Analyse(Flux().Trame(abimee), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(Resultat(donnees), Octets(64, 0));
}

TEST(AnalyseTramesTest, TwoEqualCopiesMendEachOther)
{
    const Octets bonne = Enregistrement(24, 11);
    // The damaged bytes are at different places, so for bytes 3 and 9 alike one copy still has
    // good parity and supplies the value.
    Octets a = bonne, b = bonne;
    a[3] = BreakParity(a[3]);
    b[9] = BreakParity(b[9]);
    bool trouve = false;
    auto donnees = Analyse(Flux().Trame(a).Trame(b), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(Resultat(donnees), Resultat(bonne));

    // Byte 9 could still be taken from copy a, but a single byte without a good source zeroes all
    // 64 bytes, not just that byte.
    b[3] = BreakParity(b[3]); // byte 3 now bad in both
    donnees = Analyse(Flux().Trame(a).Trame(b), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(Resultat(donnees), Octets(64, 0));
}

TEST(AnalyseTramesTest, ThreeEqualCopiesAreVotedBitByBit)
{
    const Octets bonne = Enregistrement(30, 12);
    // Each copy has its own bad byte, so none is perfect and the vote has to run, while each
    // position still has at least two good bytes.
    Octets a = bonne, b = bonne, c = bonne;
    a[2] = BreakParity(a[2]);
    b[5] = BreakParity(b[5]);
    c[7] = BreakParity(c[7]);
    bool trouve = false;
    auto donnees = Analyse(Flux().Trame(a).Trame(b).Trame(c), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(Resultat(donnees), Resultat(bonne));

    // Byte 4 bad in copy a, and copies b and c disagree on it: each disputed bit is a tie, so 0.
    a = bonne;
    // Copies b and c keep their bad bytes 5 and 7 from the first half, so a vote is still needed.
    a[2] = BreakParity(a[2]);
    a[4] = BreakParity(a[4]);
    b[4] = WithParity(0x5A);
    c[4] = WithParity(0x33);
    donnees = Analyse(Flux().Trame(a).Trame(b).Trame(c), trouve);
    Octets attendu = Resultat(bonne);
    // With a left out, a bit is 1 where b and c both have it: in the low seven bits 0x5A and 0x33
    // give 0x12. The other bytes stay those of the good record, check character included. That
    // character no longer fits the new byte 4, so a voted result is given out without having to
    // pass the check.
    attendu[4] = std::uint8_t(WithParity(0x5A) & WithParity(0x33));
    EXPECT_EQ(Resultat(donnees), attendu);
}

TEST(AnalyseTramesTest, ByteBadInAllThreeCopiesZeroesTheResultButCounts)
{
    Octets a = Enregistrement(20, 13), b = a, c = a;
    // Two good copies would outvote a bad byte; here none is left for byte 5. The count of 3 and
    // the true return value stay, as they tell what was found on the film.
    for (Octets* o : {&a, &b, &c})
        (*o)[5] = BreakParity((*o)[5]);
    bool trouve = false;
    const auto donnees = Analyse(Flux().Trame(a).Trame(b).Trame(c), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(donnees.Donne_NbTrames(), 3);
    EXPECT_EQ(Resultat(donnees), Octets(64, 0));
}

TEST(AnalyseTramesTest, NoCopyIsNoData)
{
    bool trouve = true;
    auto donnees = Analyse(Flux().Zeros(300), trouve);
    EXPECT_FALSE(trouve);
    EXPECT_EQ(donnees.Donne_NbTrames(), 0);
    // Noise that never closes a copy.
    CDonneesMagnetiqueAPS bruit;
    // 37 is odd, so the sequence goes through all 128 seven-bit values before it repeats; the mask
    // keeps bit 7 clear as in real head bytes.
    for (std::size_t i = 0; i < bruit.Donne_Brut().size(); ++i)
        bruit.Donne_Brut()[i] = std::uint8_t((i * 37 + 11) & 0x7F);
    EXPECT_FALSE(bruit.AnalyseTrames() && bruit.Donne_NbTrames() > 3);
}

// A block of samples: head byte 1 + i mod 127 (never 0), motor position 100 i.
Octets BlocRegulier(int nombre)
{
    // Each sample takes 8 bytes: the head byte at offset 1, the motor position at offsets 4 to 7
    // with the low byte first. The head bytes are never 0, so the tests can tell a copied raw byte
    // from an empty one.
    Octets bloc(std::size_t(nombre) * CTableauDonneesMagnetiqueAPS::TAILLE_ECHANTILLON, 0);
    for (int i = 0; i < nombre; ++i)
    {
        std::uint8_t* e = &bloc[std::size_t(i) * 8];
        e[1] = std::uint8_t(1 + i % 127);
        const auto position = std::uint32_t(100 * i);
        for (int k = 0; k < 4; ++k)
            e[4 + k] = std::uint8_t(position >> (8 * k));
    }
    return bloc;
}

TEST(ExtraitPhotoTest, TakesOneSampleBeforeAndFiveAfterTheRangeBehindTheBlocksFirstByte)
{
    Octets bloc = BlocRegulier(4096);
    // This is the head byte of sample 0. It must turn up at raw index 0 although sample 0 lies
    // outside the requested range.
    bloc[1] = 0x55;
    CTableauDonneesMagnetiqueAPS tableau;
    // Positions 1000 to 2000 are samples 10 to 20. One more before and five after make samples 9
    // to 25, that is 17 raw bytes from index 1 on. Sample s holds 1 + s, so raw byte i, from
    // sample 8 + i, holds 9 + i.
    CDonneesMagnetiqueAPS* photo = tableau.ExtraitPhoto(3, bloc.data(), 4096, 1000, 2000);
    ASSERT_NE(photo, nullptr);
    const auto& brut = photo->Donne_Brut();
    EXPECT_EQ(brut[0], 0x55);
    for (int i = 1; i <= 17; ++i)
        EXPECT_EQ(brut[std::size_t(i)], 9 + i) << i; // samples 9 to 25
    EXPECT_EQ(brut[18], 0);
}

// `record` tells whether a record is expected at all; when it is false ExtraitPhoto must return
// null and `dernierOctet` has no meaning.
struct CasBorne
{
    const char* nom;
    int index;
    int nombre;
    std::int32_t debut;
    std::int32_t fin;
    bool record;
    int dernierOctet; // index of the last raw byte filled
};

class ExtraitPhotoBorneTest : public ::testing::TestWithParam<CasBorne>
{
};

TEST_P(ExtraitPhotoBorneTest, StaysInsideTheBlockAndTheTable)
{
    const CasBorne& cas = GetParam();
    const Octets bloc = BlocRegulier(4096);
    CTableauDonneesMagnetiqueAPS tableau;
    CDonneesMagnetiqueAPS* photo =
        tableau.ExtraitPhoto(cas.index, bloc.data(), cas.nombre, cas.debut, cas.fin);
    // Null is a valid answer for some cases, so presence is compared first and the test ends there
    // when no record is due.
    ASSERT_EQ(photo != nullptr, cas.record);
    if (!photo)
        return;
    const auto& brut = photo->Donne_Brut();
    // Index 0 is left out because it holds the head byte of sample 0 whatever the range. From 1 on
    // a byte must be filled up to `dernierOctet` and 0 after it, which catches a copy that is too
    // short as well as one that is too long.
    for (int i = 1; i < CDonneesMagnetiqueAPS::NB_OCTETS_BRUTS; ++i)
        EXPECT_EQ(brut[std::size_t(i)] != 0, i <= cas.dernierOctet) << i;
}

// Index 40 is the last one accepted and 41 is refused. The block's positions end at 4095 * 100 =
// 409500, so a range from 500000 finds no sample. With 30 samples and a start at 2000, the copy
// runs from sample 19 to sample 29: 11 bytes, cut by the sample count and not by the range.
INSTANTIATE_TEST_SUITE_P(Cas, ExtraitPhotoBorneTest,
                         ::testing::Values(CasBorne{"frame41", 41, 4096, 1000, 2000, false, 0},
                                           CasBorne{"negativeIndex", -1, 4096, 1000, 2000, false, 0},
                                           CasBorne{"lastTableFrame", 40, 4096, 1000, 2000, true, 17},
                                           CasBorne{"rangePastTheBlock", 0, 4096, 500000, 600000, false, 0},
                                           CasBorne{"noSample", 0, 0, 0, 1000, false, 0},
                                           // Starts at sample 1, samples 1..125 copied: head bytes 1..125.
                                           CasBorne{"rangeBeforeTheBlock", 0, 4096, -5000, 12000, true, 125},
                                           // Everything: the raw table fills and the copy stops.
                                           CasBorne{"wholeBlock", 5, 4096, 0, 500000, true, 255},
                                           CasBorne{"rangeEndingPastTheSamples", 2, 30, 2000, 900000, true,
                                                    11}),
                         [](const ::testing::TestParamInfo<CasBorne>& info)
                         { return std::string(info.param.nom); });

// The magnetic block of a prescan of the simulated 25-exposure APS film, read through the link.
class MagnetiqueFilmSimule : public ::testing::Test
{
  protected:
    // The order matters: the carrier and the film must be in place before the prescan, and the
    // magnetic block is read after it. A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
        std::string erreur;
        ASSERT_TRUE(scannersim::LoadFilmProfile(
            std::filesystem::path(source ? source : ".") / "data" / "sim" / "aps-25.film", m_Film, erreur))
            << erreur;
        Sim().InsertCarrier(scannersim::SimCarrier::Aps);
        Sim().LoadFilm(m_Film);
        const double pas = m_Film.frameLength + m_Film.gap;
        // The distance covers leader, frames with their gaps, and trailer. It is rounded down to a
        // multiple of 8 because a line takes 8 steps, so that Prescan gets a whole number of
        // lines.
        Prescan(std::int32_t(m_Film.leader + m_Film.frames * pas + m_Film.trailer) / 8 * 8);
        // The block is brought to its full size first, since the call below writes through a bare
        // pointer.
        m_Bloc.assign(CTableauDonneesMagnetiqueAPS::TAILLE_BLOC, 0);
        ASSERT_TRUE(m_Scanner.MT_Status_InfoMagnetique(m_Bloc.data()));
    }

    scannersim::SimScanner& Sim() { return *m_Sims.Scanner(0); }

    // Lines of frame k on the prescan strip, as the cutting gives them.
    std::pair<std::int32_t, std::int32_t> Lignes(int k) const
    {
        // Film lengths are in motor steps, 8 to a line. The end is computed from the exact start
        // and not from the truncated line, so rounding errors do not add up along the film.
        const double debut = m_Film.leader + k * (m_Film.frameLength + m_Film.gap);
        return {std::int32_t(debut / 8), std::int32_t((debut + m_Film.frameLength) / 8)};
    }

    // The frame's record cut as the prescan cuts it.
    CDonneesMagnetiqueAPS* Extrait(CTableauDonneesMagnetiqueAPS& tableau, int k, const Octets& bloc)
    {
        // Lines go back to motor steps before the offsets are applied. The start moves back by
        // 4400 and the end by 3600, so the window is 800 steps longer than the frame.
        const auto [debut, fin] = Lignes(k);
        return tableau.ExtraitPhoto(k, bloc.data(), CTableauDonneesMagnetiqueAPS::NB_ECHANTILLONS,
                                    debut * 8 - 4400, fin * 8 - 3600);
    }

    // Builds the 16-byte command block. The length of the data goes into bytes 10 to 13 with the
    // high byte first, the reverse of the order Mot uses inside the data: for a 132-byte record
    // byte 13 is 0x84 and the three before it are 0.
    void Controle(std::uint8_t commande, std::uint8_t p1, std::vector<std::uint8_t> donnees = {})
    {
        std::array<std::uint8_t, 16> bloc{};
        bloc[0] = 0x8B;
        bloc[2] = commande;
        bloc[3] = p1;
        for (int k = 0; k < 4; ++k)
            bloc[10 + std::size_t(k)] = std::uint8_t(donnees.size() >> (24 - 8 * k));
        ASSERT_EQ(Sim().Escape(0x1002, bloc.data(), 16, donnees.empty() ? nullptr : donnees.data(),
                               std::uint32_t(donnees.size()), nullptr),
                  0u);
    }

    // `index` counts 32-bit words, not bytes, and the low byte is stored first. The buffer must
    // already hold 4 * index + 4 bytes.
    static void Mot(Octets& octets, std::size_t index, std::uint32_t valeur)
    {
        for (int k = 0; k < 4; ++k)
            octets[4 * index + std::size_t(k)] = std::uint8_t(valeur >> (8 * k));
    }

    // A forward prescan (8 steps a line) over the carrier's window, lamp on.
    void Prescan(std::int32_t fin)
    {
        Octets lampe(12, 0);
        Mot(lampe, 0, 12000);
        lampe[4] = 1;
        Controle(0x23, 0, lampe);
        Controle(0x20, 1);
        m_Horloge.sleep(std::chrono::milliseconds(2000));
        // 325 pixels a line. 1600 and 4200 appear again in `timings` below; the two places must
        // change together, or the byte count in word 6 no longer fits the window.
        const std::uint32_t pixels = (4200 - 1600) / 8;
        const std::uint32_t lignes = std::uint32_t(fin) / 8;
        // 132 bytes are 33 words, enough for the highest index written here, 28. Words that are
        // not set stay 0.
        Octets fiche(132, 0);
        Mot(fiche, 2, 8);
        Mot(fiche, 4, 0);
        Mot(fiche, 5, std::uint32_t(fin));
        Mot(fiche, 6, lignes * pixels * 4);
        const std::uint32_t timings[10] = {0, 6000, 1600, 4200, 14000, 14000, 14000, 14000, 100, 20000};
        for (std::size_t i = 0; i < 10; ++i)
            Mot(fiche, 16 + i, timings[i]);
        Mot(fiche, 27, 0);
        Mot(fiche, 28, 2000);
        Controle(0x05, 0, fiche);
        Controle(0x01, 0);
        // The wait grows with the strip, 2 ms a line plus a fixed 4 s: 1000 lines give 6 s. It
        // comes before the return because SetUp reads the magnetic block straight afterwards.
        m_Horloge.sleep(std::chrono::milliseconds(2 * lignes + 4000));
    }

    // The declaration order counts: the clock is built first, then installed, and the simulators
    // and the scanner are created while it is in place. Destruction runs the other way, so the
    // clock outlives all that uses it.
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    SimulatedScanners m_Sims{{"Film"}};
    CScannerDeTest m_Scanner{nullptr, "Film"};
    scannersim::FilmProfile m_Film;
    Octets m_Bloc;
};

// The defaults mean "not read", so a reader that fills in nothing cannot pass for a good one.
struct ValeursLues
{
    bool lu = false;
    int cadrage = -1;
    CDateHeure date;
    bool dateValide = false;
};

// As the prescan hands a record on: 64 bytes on the first track, the second empty.
ValeursLues Lit(const CDonneesMagnetiqueAPS& donnees)
{
    // The track below points into this array, which therefore stays in scope until the reader has
    // been asked for its values.
    std::array<std::uint8_t, CDonneesMagnetiqueAPS::NB_OCTETS_RESULTAT> octets{};
    donnees.CopieDonnees(octets.data());
    SRawDataAps pistes[2] = {SRawDataAps(octets.data(), int32_t(octets.size())), SRawDataAps(nullptr, 0)};
    ValeursLues valeurs;
    CLectureAps lecteur;
    lecteur.AjouterDatasTrack(pistes[0], pistes[1], 0);
    // The tracks must be added before this call, and the print format and the date are asked for
    // after it.
    valeurs.lu = lecteur.LireDatasTrack();
    valeurs.cadrage = lecteur.Donne_Cadrage();
    valeurs.dateValide = lecteur.Donne_Date(valeurs.date);
    return valeurs;
}

void AttendValeursDuFilm(const scannersim::FilmProfile& film, int k, const ValeursLues& valeurs)
{
    ASSERT_TRUE(valeurs.lu) << "frame " << k;
    // The profile's list of formats is repeated along the film: with 3 formats, frame 7 takes
    // entry 1.
    EXPECT_EQ(valeurs.cadrage, film.printFormats[std::size_t(k) % film.printFormats.size()]) << "frame " << k;
    ASSERT_TRUE(valeurs.dateValide) << "frame " << k;
    // Each frame was taken one minute after the one before, and full hours are carried over: a
    // start at minute 50 gives 74 for frame 24, so one hour more and minute 14. The hour is not
    // wrapped at midnight, so the profile's start must leave all its frames in the same day.
    const int minute = film.date[4] + k;
    EXPECT_EQ(valeurs.date.Donne_Annee(), 1900 + film.date[0]) << "frame " << k;
    EXPECT_EQ(valeurs.date.Donne_Mois(), film.date[1]) << "frame " << k;
    EXPECT_EQ(valeurs.date.Donne_Jour(), film.date[2]) << "frame " << k;
    EXPECT_EQ(valeurs.date.Donne_Heure(), film.date[3] + minute / 60) << "frame " << k;
    EXPECT_EQ(valeurs.date.Donne_Minute(), minute % 60) << "frame " << k;
}

TEST_F(MagnetiqueFilmSimule, EachFrameGivesItsDateAndPrintFormat)
{
    CTableauDonneesMagnetiqueAPS tableau;
    // Each frame goes the way of a real record: cut from the block, analysed, then handed to the
    // reader. Copying the result without the analysis step would give the reader nothing from the
    // film.
    for (int k = 0; k < m_Film.frames; ++k)
    {
        CDonneesMagnetiqueAPS* photo = Extrait(tableau, k, m_Bloc);
        ASSERT_NE(photo, nullptr) << "frame " << k;
        ASSERT_TRUE(photo->AnalyseTrames()) << "frame " << k;
        EXPECT_EQ(photo->Donne_NbTrames(), 3) << "frame " << k;
        // The head passes three sound copies: each is a good track.
        for (int t = 0; t < 3; ++t)
            EXPECT_TRUE(photo->Donne_bPariteOk(t) && photo->Donne_bCrcOk(t))
                << "frame " << k << " copy " << t;
        AttendValeursDuFilm(m_Film, k, Lit(*photo));
    }
}

// Bit positions, in the frame's bit stream, of the first data bit of each copy.
std::vector<std::size_t> DebutsCopies(const CDonneesMagnetiqueAPS& donnees)
{
    // Undoes the packing of 7 bits a byte, so that a position in this list is the bit number
    // InverseBit expects.
    std::vector<bool> bits;
    for (std::uint8_t octet : donnees.Donne_Brut())
        for (int b = 6; b >= 0; --b)
            bits.push_back((octet >> b) & 1);
    // Reads 8 bits from any bit position, high bit first; bits past the end count as 0.
    auto octetA = [&](std::size_t at)
    {
        int valeur = 0;
        for (std::size_t k = 0; k < 8; ++k)
            valeur = valeur << 1 | (at + k < bits.size() && bits[at + k]);
        return valeur;
    };
    std::vector<std::size_t> debuts;
    // Each bit position is tried, as a copy may begin anywhere in a head byte. The two start
    // characters take 16 bits, so the data begins at `at` + 16.
    for (std::size_t at = 0; at + 16 <= bits.size(); ++at)
        if (octetA(at) == 0x02 && octetA(at + 8) == 0x83)
            debuts.push_back(at + 16);
    return debuts;
}

void InverseBit(CDonneesMagnetiqueAPS& donnees, std::size_t bit)
{
    // The same packing as in Flux::Remplit, so a change to one must be made in the other.
    donnees.Donne_Brut()[bit / 7] ^= std::uint8_t(0x40 >> (bit % 7));
}

TEST_F(MagnetiqueFilmSimule, DamagedCopiesAreVotedBackToTheFrameValues)
{
    CTableauDonneesMagnetiqueAPS tableau;
    for (int k : {0, 7, 24})
    {
        CDonneesMagnetiqueAPS* photo = Extrait(tableau, k, m_Bloc);
        ASSERT_NE(photo, nullptr);
        const auto debuts = DebutsCopies(*photo);
        // The damage below is placed relative to these positions, so exactly three starts must be
        // found before the bits are touched.
        ASSERT_EQ(debuts.size(), 3u) << "frame " << k;
        // Each copy loses a different byte (date, format and others): none is perfect.
        InverseBit(*photo, debuts[0] + 8 * 2 + 3);
        // Counted from the data's start, this is bit 1 of byte 6. A single flipped bit spoils that
        // byte's parity, and the other two copies still have the byte intact, so the vote can
        // restore it.
        InverseBit(*photo, debuts[1] + 8 * 6 + 1);
        InverseBit(*photo, debuts[2] + 8 * 9 + 5);
        ASSERT_TRUE(photo->AnalyseTrames());
        EXPECT_EQ(photo->Donne_NbTrames(), 3);
        EXPECT_FALSE(photo->Donne_bPariteOk(0));
        EXPECT_FALSE(photo->Donne_bPariteOk(1));
        EXPECT_FALSE(photo->Donne_bPariteOk(2));
        AttendValeursDuFilm(m_Film, k, Lit(*photo));
    }
}

TEST_F(MagnetiqueFilmSimule, OneSurvivingCopyIsEnough)
{
    CTableauDonneesMagnetiqueAPS tableau;
    CDonneesMagnetiqueAPS* photo = Extrait(tableau, 3, m_Bloc);
    ASSERT_NE(photo, nullptr);
    const auto debuts = DebutsCopies(*photo);
    ASSERT_EQ(debuts.size(), 3u);
    // The start sentinels of the first two copies are lost.
    InverseBit(*photo, debuts[0] - 3);
    // 12 bits before the data lies in the first start character and turns 0x02 into 0x0A; the flip
    // above, 3 bits before it, turns 0x83 into 0x87. The data and end marks of both copies stay
    // intact, yet without a start they are not counted.
    InverseBit(*photo, debuts[1] - 12);
    ASSERT_TRUE(photo->AnalyseTrames());
    EXPECT_EQ(photo->Donne_NbTrames(), 1);
    AttendValeursDuFilm(m_Film, 3, Lit(*photo));
}

TEST_F(MagnetiqueFilmSimule, FramesBeyondTheTableAndTheBlockGetNoRecord)
{
    CTableauDonneesMagnetiqueAPS tableau;
    EXPECT_EQ(Extrait(tableau, CTableauDonneesMagnetiqueAPS::NB_PHOTOS_MAX, m_Bloc), nullptr);
    // A document past the last sample of the block.
    EXPECT_EQ(tableau.ExtraitPhoto(0, m_Bloc.data(), CTableauDonneesMagnetiqueAPS::NB_ECHANTILLONS,
                                   2000000000, 2000001000),
              nullptr);
    // A frame without any copy under it: the leader's stretch before the first copy.
    CDonneesMagnetiqueAPS* avant = tableau.ExtraitPhoto(1, m_Bloc.data(), 1, -1, 0);
    // The sample count of 1 leaves sample 0 alone, and a frame's copy begins at sample 1 at the
    // earliest, so there is nothing to put into a record.
    EXPECT_EQ(avant, nullptr);
}

} // namespace
