#include "ScanTestSupport.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "acquisition/DibReserve.h"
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

// A photo's rendered bitmap lies in a buffer of the scan's reserve: each bitmap has its own size, and the
// next photo's takes the block the last one let go.
TEST(ReserveBuffers, ARenderedBitmapLetGoLeavesItsBlockToTheNext)
{
    CReserveBuffers reserve;
    reserve.Dimensionne(CDibReserve::Taille(30, 20));
    unsigned char* bits = nullptr;
    {
        const std::unique_ptr<CDib> a = CDibReserve::Prend(&reserve, 30, 20);
        ASSERT_TRUE(a && a->IsOK());
        EXPECT_EQ(a->Width(), 30);
        EXPECT_EQ(a->Height(), 20);
        EXPECT_EQ(a->BitCount(), 24);
        EXPECT_EQ(a->SizeImage(), 92u * 20u);
        bits = a->GetBits();
        a->PixelPtr(29, 19)[2] = 7;
        const CDib copie(*a);
        EXPECT_EQ(copie.PixelPtr(29, 19)[2], 7);
    }
    const std::unique_ptr<CDib> b = CDibReserve::Prend(&reserve, 20, 30);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetBits(), bits);
    EXPECT_EQ(b->Width(), 20);
    EXPECT_EQ(b->SizeImage(), 60u * 30u);
    EXPECT_EQ(reserve.Donne_NbAllocations(), 1u);
    EXPECT_EQ(CDibReserve::Prend(&reserve, 0, 30), nullptr);
    EXPECT_TRUE(CDibReserve::Prend(nullptr, 4, 4)) << "a bitmap of its own without a reserve";
}

namespace
{

// The blocks the road of a scanner allocated: colour, infrared, JPEG buffers, planes and rendered
// bitmaps.
struct SAllocations
{
    std::uint64_t couleur = 0;
    std::uint64_t infrarouge = 0;
    std::uint64_t jpeg = 0;
    std::uint64_t plans = 0;
    std::uint64_t rendu = 0;

    bool operator==(const SAllocations&) const = default;
};

void PrintTo(const SAllocations& a, std::ostream* os)
{
    *os << "couleur " << a.couleur << ", IR " << a.infrarouge << ", JPEG " << a.jpeg << ", plans " << a.plans
        << ", rendu " << a.rendu;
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
                m.Donne_ReserveJpeg().Donne_NbAllocations(), m.Donne_NbAllocationsPlans(),
                m.Donne_ReserveRendu().Donne_NbAllocations()};
    }
};

} // namespace

// The road's buffers, planes and rendered bitmaps are allocated for the scan, not for each photo: three
// photos take as many blocks as one.
TEST_P(RouteScan, AScanOfThreePhotosAllocatesAsManyBuffersAsAScanOfOne)
{
    const SAllocations une = Scan({2});
    EXPECT_EQ(une.couleur, 1u);
    EXPECT_EQ(une.infrarouge, GetParam().infrarouge ? 1u : 0u);
    EXPECT_EQ(une.jpeg, 1u);
    EXPECT_EQ(une.plans, 1u);
    EXPECT_EQ(une.rendu, 1u);
    EXPECT_EQ(Scan({1, 2, 3}), une);
}

INSTANTIATE_TEST_SUITE_P(Cas, RouteScan,
                         testing::Values(SCasRoute{"colour_middle", 2, false},
                                         SCasRoute{"infrared_middle", 2, true},
                                         SCasRoute{"colour_high", 1, false}));
