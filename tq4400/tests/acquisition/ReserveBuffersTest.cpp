#include "ScanTestSupport.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ReserveBuffers.h"

TEST(ReserveBuffers, ABufferLetGoIsTakenAgainWithItsBlockAndTheLengthAsked)
{
    CReserveBuffers reserve;
    reserve.Dimensionne(4096);
    std::uint8_t* bloc = nullptr;
    {
        CReserveBuffers::Buffer a = reserve.Prend(1000);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->Donne_Taille(), 1000u);
        EXPECT_EQ(CReserveBuffers::Donne_Capacite(a), 4096u);
        bloc = a->Donne_Donnees();
        bloc[999] = 7;
    }
    CReserveBuffers::Buffer b = reserve.Prend(4096);
    EXPECT_EQ(b->Donne_Donnees(), bloc);
    EXPECT_EQ(b->Donne_Taille(), 4096u);
    EXPECT_EQ(b->Donne_Donnees()[999], 7); // never cleared
    EXPECT_EQ(reserve.Donne_NbAllocations(), 1u);
}

TEST(ReserveBuffers, BuffersHeldAtOnceAreBlocksOfTheirOwn)
{
    CReserveBuffers reserve;
    CReserveBuffers::Buffer a = reserve.Prend(64);
    CReserveBuffers::Buffer b = reserve.Prend(64);
    EXPECT_NE(a->Donne_Donnees(), b->Donne_Donnees());
    a.reset();
    b.reset();
    CReserveBuffers::Buffer c = reserve.Prend(64);
    CReserveBuffers::Buffer d = reserve.Prend(64);
    EXPECT_EQ(reserve.Donne_NbAllocations(), 2u);
}

TEST(ReserveBuffers, AScanOfOtherSizesDropsTheBuffersThatDoNotFit)
{
    struct SCas
    {
        std::size_t capacite;
        std::uint64_t allocations; // after a buffer of 1000 bytes is taken again
    };
    for (const SCas cas : {SCas{1000, 1}, SCas{600, 1}, SCas{1500, 2}, SCas{400, 2}, SCas{100, 2}})
    {
        CReserveBuffers reserve;
        reserve.Prend(1000).reset();
        reserve.Dimensionne(cas.capacite);
        const CReserveBuffers::Buffer b =
            reserve.Prend(static_cast<std::uint32_t>(std::min<std::size_t>(cas.capacite, 1000)));
        EXPECT_EQ(reserve.Donne_NbAllocations(), cas.allocations) << cas.capacite;
    }
}

TEST(ReserveBuffers, ABufferOutlivesItsReserveAndOneWithoutAReserveIsItsOwn)
{
    CReserveBuffers::Buffer garde;
    {
        CReserveBuffers reserve;
        garde = reserve.Prend(32);
    }
    garde->Donne_Donnees()[31] = 1;
    garde.reset(); // freed here: the sanitizer sees no leak and no use after free

    CReserveBuffers::Buffer seul = CReserveBuffers::Prend(nullptr, 16);
    ASSERT_TRUE(seul);
    EXPECT_EQ(seul->Donne_Taille(), 16u);
}

namespace
{

// The blocks the road of a scanner allocated: colour, infrared, JPEG buffers and planes.
struct SAllocations
{
    std::uint64_t couleur = 0;
    std::uint64_t infrarouge = 0;
    std::uint64_t jpeg = 0;
    std::uint64_t plans = 0;

    bool operator==(const SAllocations&) const = default;
};

void PrintTo(const SAllocations& a, std::ostream* os)
{
    *os << "couleur " << a.couleur << ", IR " << a.infrarouge << ", JPEG " << a.jpeg << ", plans " << a.plans;
}

struct SCasRoute
{
    const char* nom;
    int resolution;
    bool infrarouge;
};

void PrintTo(const SCasRoute& cas, std::ostream* os)
{
    *os << cas.nom;
}

class RouteScan : public testing::TestWithParam<SCasRoute>
{
  protected:
    // A scan of the documents on a scanner of its own; the allocations of its road.
    static SAllocations Scan(std::initializer_list<int> documents)
    {
        const SCasRoute& cas = GetParam();
        ScanSimule c;
        c.Prepare(cas.resolution);
        c.Selectionne(documents);
        c.Scanner().Affecte_EtatSpk(cas.infrarouge, 0);
        EXPECT_TRUE(c.Scanner().Scan());
        EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
        for (const int document : documents)
            EXPECT_TRUE(std::filesystem::exists(c.Image(document))) << document;
        CManagerDonneesPhoto& m = c.Travailleur().Donne_Manager();
        return {m.Donne_ReserveCouleur().Donne_NbAllocations(),
                m.Donne_ReserveInfrarouge().Donne_NbAllocations(),
                m.Donne_ReserveJpeg().Donne_NbAllocations(), m.Donne_NbAllocationsPlans()};
    }
};

} // namespace

// The road's buffers and planes are allocated for the scan, not for each photo: three photos take as
// many blocks as one.
TEST_P(RouteScan, AScanOfThreePhotosAllocatesAsManyBuffersAsAScanOfOne)
{
    const SAllocations une = Scan({2});
    EXPECT_EQ(une.couleur, 1u);
    EXPECT_EQ(une.infrarouge, GetParam().infrarouge ? 1u : 0u);
    EXPECT_EQ(une.jpeg, 1u);
    EXPECT_EQ(une.plans, 1u);
    EXPECT_EQ(Scan({1, 2, 3}), une);
}

INSTANTIATE_TEST_SUITE_P(Cas, RouteScan,
                         testing::Values(SCasRoute{"colour_middle", 2, false},
                                         SCasRoute{"infrared_middle", 2, true},
                                         SCasRoute{"colour_high", 1, false}));
