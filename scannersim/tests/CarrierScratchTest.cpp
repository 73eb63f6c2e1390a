// The scratch a carrier makes on one pass of the film: counted passes, and the dark line the
// infrared sees along the film from that pass on.
#include "FilmReading.h"
#include "ShippedFilm.h"

#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace carrier_scratch
{

using namespace simtest;

constexpr std::uint8_t kEject = 0x34;
constexpr std::uint8_t kMotorPosition = 0x40;
constexpr int kIrDistance = 1500;

// A clean film whose second pass through the carrier scratches frame 1, 1000 pixels into its pictures.
scannersim::FilmProfile ScratchedOnPass(int pass)
{
    scannersim::FilmProfile film = scannersim::DefaultFilm();
    film.dust = 0;
    film.scratches = 0;
    film.scratchPass = pass;
    film.scratchAlong = film.leader + film.frameLength + film.gap + 600;
    film.scratchLength = 1500;
    film.scratchAcross = 1000;
    film.scratchWidth = 8;
    return film;
}

class CarrierScratch : public testing::Test
{
  public:
    void SetUp() override
    {
        LightOn(h);
        LoadLut(h, Lut::Log);
    }

    void MoveTo(std::int32_t position)
    {
        ASSERT_EQ(h.Control(kMotorPosition, 0, std::uint32_t(position)), 0u);
        h.Wait(20000);
    }

    // The columns (CCD pixels of the middle resolution) holding infrared pixels far darker than the
    // film, over frame 1 scanned forward.
    std::set<int> DarkInfraredColumns()
    {
        const auto& film = h.sim->Film();
        Acquisition a;
        a.resolution = 2;
        a.rgbBegin = std::int32_t(film.start + film.leader + film.frameLength + film.gap);
        a.rgbEnd = a.rgbBegin + std::int32_t(film.frameLength);
        a.irBegin = a.rgbBegin + kIrDistance;
        a.irEnd = a.rgbEnd + kIrDistance;
        Acquire(h, a);
        const std::vector<std::uint8_t> infrared = ReadInfrared(h, 0, std::size_t(a.irLines()) * a.pixels());
        std::vector<std::uint8_t> sorted(infrared);
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        const int clair = sorted[sorted.size() / 2];
        std::set<int> colonnes;
        for (std::size_t i = 0; i < infrared.size(); ++i)
            if (infrared[i] * 2 < clair)
                colonnes.insert(int(i % a.pixels()));
        return colonnes;
    }

    Harness h;
};

TEST_F(CarrierScratch, AFilmsPassEndsWhenTheMotorDrawsItBackOutOfTheGate)
{
    struct SCas
    {
        std::string nom;
        std::function<void(CarrierScratch&)> mouvements;
        int passe;
    };
    const std::vector<SCas> cas = {
        {"loaded", [](CarrierScratch&) {}, 1},
        {"moved along the film and back to a picture",
         [](CarrierScratch& t)
         {
             t.MoveTo(20000);
             t.MoveTo(3000);
         },
         1},
        {"rewound before its start", [](CarrierScratch& t) { t.MoveTo(-2000); }, 2},
        {"rewound, then further back",
         [](CarrierScratch& t)
         {
             t.MoveTo(-2000);
             t.MoveTo(-5000);
         },
         2},
        {"drawn in again and rewound again",
         [](CarrierScratch& t)
         {
             t.MoveTo(-2000);
             t.MoveTo(9000);
             t.MoveTo(-2000);
         },
         3},
        {"ejected",
         [](CarrierScratch& t)
         {
             t.MoveTo(9000);
             ASSERT_EQ(t.h.Control(kEject), 0u);
             t.h.Wait(20000);
         },
         2},
    };
    for (const SCas& c : cas)
    {
        h.sim->LoadFilm(ScratchedOnPass(2));
        MoveTo(1000);
        c.mouvements(*this);
        EXPECT_EQ(h.sim->FilmPass(), c.passe) << c.nom;
    }
}

TEST_F(CarrierScratch, TheInfraredSeesTheScratchFromThePassThatMadeIt)
{
    const scannersim::FilmProfile film = ScratchedOnPass(2);
    // 1000 pixels into the pictures, as the middle resolution's columns from the carrier's window.
    const double pixel = film.left + (film.width - film.imageHeight) / 2.0 + film.scratchAcross;
    const int colonne = int((pixel - Acquisition{}.hblankBegin) / 2);
    struct SCas
    {
        int passeRayure;
        int rembobinages;
        bool vue;
    };
    const SCas cas[] = {{2, 0, false}, {2, 1, true}, {2, 2, true}, {0, 3, false}, {1, 0, true}};
    for (const SCas& c : cas)
    {
        h.sim->LoadFilm(ScratchedOnPass(c.passeRayure));
        for (int r = 0; r < c.rembobinages; ++r)
        {
            MoveTo(9000);
            MoveTo(-2000);
        }
        const std::set<int> colonnes = DarkInfraredColumns();
        if (!c.vue)
        {
            EXPECT_TRUE(colonnes.empty()) << c.passeRayure << " after " << c.rembobinages;
            continue;
        }
        // Eight pixels wide: four columns of the middle resolution, about the scratch's place.
        ASSERT_FALSE(colonnes.empty()) << c.passeRayure << " after " << c.rembobinages;
        EXPECT_GE(*colonnes.begin(), colonne - 3);
        EXPECT_LE(*colonnes.rbegin(), colonne + 3);
        EXPECT_GE(colonnes.size(), 3u);
    }
}

TEST(CarrierScratchFilms, TheScratchTestFilmsScratchFromTheirProfilesPass)
{
    // The clean film of each carrier: nothing the infrared would show as a scratch, on any pass.
    for (const char* propre : {"135-scratch-test", "aps-scratch-test", "120-scratch-test"})
    {
        const scannersim::FilmProfile film = LoadShippedFilm(propre);
        EXPECT_EQ(film.scratchPass, 0) << propre;
        EXPECT_EQ(film.scratches, 0) << propre;
        EXPECT_EQ(film.dust, 0) << propre;
    }
    const scannersim::FilmProfile rayee = LoadShippedFilm("135-scratch-pass2");
    EXPECT_EQ(rayee.scratchPass, 2);
    EXPECT_EQ(rayee.dust, 0);
    EXPECT_EQ(rayee.scratches, 0);
    // On its third picture, across its middle.
    const double pas = rayee.frameLength + rayee.gap;
    EXPECT_GE(rayee.scratchAlong, rayee.leader + 2 * pas);
    EXPECT_LE(rayee.scratchAlong + rayee.scratchLength, rayee.leader + 2 * pas + rayee.frameLength);
    EXPECT_LT(rayee.scratchAcross, rayee.imageHeight);
}

} // namespace carrier_scratch
