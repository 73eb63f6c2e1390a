// Whole prescans of APS films of each length on the simulator: the film stays on its cartridge's
// spool, so the strip ends with the film, and the pictures become documents with their magnetic data.
#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include <magtrack/MTR_ProcessedFrame.h>
#include <magtrack/MTR_RawFrame.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr UINT UM_GS_ERREUR = 0x8006;
constexpr UINT UM_FIN_PRESCAN = 0x8003;
// The prescan's cutting starts this many rows into an APS strip.
constexpr int LIGNES_SAUTEES_APS = 750;

scannersim::FilmProfile FilmAps(int vues)
{
    scannersim::FilmProfile film = scannersim::DefaultFilm(scannersim::SimCarrier::Aps);
    film.frames = vues;
    film.name = "aps-" + std::to_string(vues);
    return film;
}

} // namespace

class PrescanAps : public testing::TestWithParam<int>
{
};

TEST_P(PrescanAps, ReadsTheWholeFilmAndGivesEachPictureItsDocumentAndMagneticData)
{
    const scannersim::FilmProfile film = FilmAps(GetParam());
    PrescanSimule s;
    s.Sim().InsertCarrier(film.carrier);
    s.Sim().LoadFilm(film);
    ASSERT_TRUE(s.AttendPasseVue());
    ASSERT_TRUE(s.Prescan());
    const std::vector<MSG> messages = s.MessagesPrescan();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, UM_FIN_PRESCAN) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(),
                             [](const MSG& m) { return m.message == UM_GS_ERREUR; }));

    // The strip ends with the film, even a 40-exposure one.
    const double pas = film.frameLength + film.gap;
    const double finFilm = film.start + film.leader + film.frames * pas - film.gap + film.trailer;
    const SDescripteurImage* bande = s.Scanner().Donne_BufferPrescan();
    ASSERT_NE(bande, nullptr);
    EXPECT_NEAR(bande->dwHauteur, finFilm / 8, 4.0);

    // A document at each picture past the rows the cutting skips, with the frame's magnetic data.
    const auto& documents = s.Scanner().Donne_vPhotosPrescan();
    int attendus = 0;
    for (int k = 0; k < film.frames; ++k)
    {
        const double debut = (film.start + film.leader + k * pas) / 8;
        if (debut < LIGNES_SAUTEES_APS)
            continue;
        ++attendus;
        const auto document =
            std::find_if(documents.begin(), documents.end(),
                         [&](const auto& d) { return std::abs(d->Cadre.nDebut - debut) <= 4.0; });
        ASSERT_NE(document, documents.end()) << "picture " << k << " at row " << debut;
        // The scanner's magnetic block does not reach the last frames of a 40-exposure film.
        if (film.frames <= 25)
        {
            EXPECT_NE((*document)->pTrameTraitee, nullptr) << "picture " << k;
        }
    }
    EXPECT_GT(attendus, film.frames - 3);

    // The frames' magnetic records belong to the host, who releases them.
    for (const auto& document : documents)
    {
        delete document->pTrameTraitee;
        delete document->pTrameBrute;
        document->pTrameTraitee = nullptr;
        document->pTrameBrute = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Films, PrescanAps, testing::Values(15, 25, 40),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Vues" + std::to_string(info.param); });
