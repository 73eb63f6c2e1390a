#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

// A shipped 135 film, or a shorter one cut from it.
struct SFilm135
{
    const char* nom;
    int vues; // 0: as many as the profile holds
};

// Rows of the prescan strip: 8 motor tops a row.
constexpr double TOPS_PAR_RANG = 8.0;
// The frame cutter places a photo within this many rows of its picture (half a millimetre).
constexpr double TOLERANCE_RANGS = 6.0;
// Confidence of a frame number whose mark falls well inside its photo.
constexpr int CONFIANCE_MIN = 90;

scannersim::FilmProfile Profil(const SFilm135& cas)
{
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(
        DossierDonneesLivrees().parent_path() / "sim" / (std::string(cas.nom) + ".film"), film, erreur))
        << erreur;
    if (cas.vues > 0)
        film.frames = cas.vues;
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

class Prescan135 : public testing::TestWithParam<SFilm135>
{
};

// A whole prescan of a 135 film gives one document per frame of the film, in film order, each
// on its picture, numbered with the number printed beside it on the film's edge: nothing is cut
// from the leader, the trailer or past the film's end. A frame left blank keeps its document: the
// photos on either side say where it lies.
TEST_P(Prescan135, GivesOneDocumentPerFrameNumberedFromTheEdgeCode)
{
    const scannersim::FilmProfile film = Profil(GetParam());
    PrescanSimule s;
    if (film.carrier != s.Sim().Film().carrier)
        s.Sim().InsertCarrier(film.carrier);
    s.Sim().LoadFilm(film);
    ASSERT_TRUE(s.AttendPasseVue());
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
        EXPECT_EQ(document.CodeBarre.nFrameNumber, film.firstFrame + k);
        EXPECT_EQ(document.CodeBarre.bSemiFrame, 0);
        EXPECT_GE(document.CodeBarre.nFrameConfidence, CONFIANCE_MIN);
    }
    EXPECT_EQ(s.Analyse().nbImages, film.frames);
}

INSTANTIATE_TEST_SUITE_P(Films, Prescan135,
                         testing::Values(SFilm135{"135-neg-24", 0}, SFilm135{"135-neg-36", 0},
                                         SFilm135{"135-pos-36", 0}, SFilm135{"135-bw-24", 0},
                                         SFilm135{"135-neg-24", 3}, SFilm135{"135-pos-36", 1}),
                         [](const testing::TestParamInfo<SFilm135>& info)
                         {
                             std::string nom = info.param.nom;
                             std::replace(nom.begin(), nom.end(), '-', '_');
                             if (info.param.vues > 0)
                                 nom += "_cut_to_" + std::to_string(info.param.vues);
                             return nom;
                         });
