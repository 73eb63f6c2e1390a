#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// A shipped strip film, or a shorter one cut from it.
struct SFilmBande
{
    const char* nom;
    int vues;     // 0: as many as the profile holds
    int premiere; // 0: the profile's first frame number
};

// Rows of the prescan strip: 8 motor tops a row.
constexpr double TOPS_PAR_RANG = 8.0;
// The frame cutter places a photo within this many rows of its picture (half a millimetre).
constexpr double TOLERANCE_RANGS = 6.0;
// Confidence of a frame number whose mark falls well inside its photo.
constexpr int CONFIANCE_MIN = 90;

scannersim::FilmProfile ProfilBande(const SFilmBande& cas)
{
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        DossierDonneesLivrees().parent_path() / "sim" / (std::string(cas.nom) + ".film"), film, erreur))
        << erreur;
    if (cas.vues > 0)
        film.frames = cas.vues;
    if (cas.premiere > 0)
        film.firstFrame = cas.premiere;
    return film;
}

std::string Cadres(const std::vector<std::unique_ptr<CPhotoPrescan>>& documents)
{
    std::string texte;
    for (const auto& document : documents)
        texte += " [" + std::to_string(document->Cadre.nDebut) + "," + std::to_string(document->Cadre.nFin) +
                 ") #" + std::to_string(document->CodeBarre.nFrameNumber) + "/" +
                 std::to_string(document->CodeBarre.nFrameConfidence);
    return texte;
}

} // namespace

class PrescanBande : public testing::TestWithParam<SFilmBande>
{
};

// A whole prescan of a 135 or 120 film gives one document per frame of the film, in film order,
// each on its picture: nothing is cut from the leader, the trailer or past the film's end. A 135
// document carries the number printed beside its picture on the film's edge; 120 film has no edge
// code and is numbered from 1. A frame left blank keeps its document: the photos on either side
// say where it lies.
TEST_P(PrescanBande, GivesOneDocumentPerFrameWithItsNumber)
{
    const scannersim::FilmProfile film = ProfilBande(GetParam());
    PrescanSimule s;
    if (film.carrier != s.Sim().Film().carrier)
        s.Sim().InsertCarrier(film.carrier);
    s.Sim().LoadFilm(film);
    ASSERT_TRUE(s.AttendPasseVue());
    // The host tells the media after the carrier came in (its insertion chose negative): a reversal film's
    // frames are lighter than the film between them.
    if (film.medium == scannersim::FilmMedium::Positive)
        s.Scanner().Affecte_Media(2);
    ASSERT_TRUE(s.Prescan());
    const std::vector<UINT> suite = SuiteMessages(s.MessagesPrescan());
    ASSERT_FALSE(suite.empty());
    ASSERT_EQ(suite.back(), 0x8003u) << std::hex << s.Scanner().GetGS_Error();

    const auto& documents = s.Scanner().Donne_vPhotosPrescan();
    ASSERT_EQ(static_cast<int>(documents.size()), film.frames) << Cadres(documents);
    const double pas = film.frameLength + film.gap;
    for (int k = 0; k < film.frames; ++k)
    {
        SCOPED_TRACE("frame " + std::to_string(k));
        const CPhotoPrescan& document = *documents[static_cast<std::size_t>(k)];
        const double debut = (film.start + film.leader + k * pas) / TOPS_PAR_RANG;
        // A blank frame has no edges of its own: it lies somewhere in the room its neighbours leave.
        const bool vide = std::find(film.missing.begin(), film.missing.end(), k) != film.missing.end();
        const double tolerance = vide ? film.gap / TOPS_PAR_RANG : TOLERANCE_RANGS;
        EXPECT_NEAR(document.Cadre.nDebut, debut, tolerance);
        EXPECT_NEAR(document.Cadre.nFin, debut + film.frameLength / TOPS_PAR_RANG, tolerance);
        EXPECT_EQ(document.nIndex, k);
        EXPECT_EQ(document.CodeBarre.bSemiFrame, 0);
        if (film.carrier == scannersim::SimCarrier::Film135)
        {
            EXPECT_EQ(document.CodeBarre.nFrameNumber, film.firstFrame + k);
            // A positive film goes without the edge pass: its numbers are the frames' places.
            if (film.medium != scannersim::FilmMedium::Positive)
            {
                EXPECT_GE(document.CodeBarre.nFrameConfidence, CONFIANCE_MIN);
            }
        }
        else
        {
            EXPECT_EQ(document.CodeBarre.nFrameNumber, 1 + k);
            EXPECT_EQ(document.CodeBarre.nSecondFrameNumber, 255);
        }
    }
    EXPECT_EQ(s.Analyse().nbImages, film.frames);
}

INSTANTIATE_TEST_SUITE_P(Films, PrescanBande,
                         testing::Values(SFilmBande{"135-neg-24", 0, 0}, SFilmBande{"135-neg-36", 0, 0},
                                         SFilmBande{"135-pos-36", 0, 0}, SFilmBande{"135-bw-24", 0, 0},
                                         SFilmBande{"135-neg-24", 3, 0}, SFilmBande{"135-pos-36", 1, 0},
                                         SFilmBande{"135-bw-24", 0, 12}, SFilmBande{"120-neg-12", 0, 0}),
                         [](const testing::TestParamInfo<SFilmBande>& info)
                         {
                             std::string nom = info.param.nom;
                             std::replace(nom.begin(), nom.end(), '-', '_');
                             if (info.param.vues > 0)
                                 nom += "_cut_to_" + std::to_string(info.param.vues);
                             if (info.param.premiere > 0)
                                 nom += "_from_" + std::to_string(info.param.premiere);
                             return nom;
                         });
