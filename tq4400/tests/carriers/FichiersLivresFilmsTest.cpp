// The shipped carrier constants against the simulated default films: the photo heights, the prescan
// lengths and directions and the CCD line windows must fit the films the simulator carries.
#include "scanner/ParametresTestSupport.h"

#include <scannersim/CcdModel.h>
#include <scannersim/FilmProfile.h>

#include <gtest/gtest.h>

namespace
{

using scannersim::SimCarrier;

struct Porteur
{
    int type;
    SimCarrier carrier;
    bool prescanSurLeFilm; // the prescan runs from the film's start over NBLIGNES steps
};

class FichiersLivresFilms : public testing::TestWithParam<Porteur>
{
  protected:
    RacineDonnees m_Racine{true};
    std::unique_ptr<CGestionDonnees> m_pGestion = m_Racine.Nouveau(nullptr, false);
    scannersim::FilmProfile m_Film = scannersim::DefaultFilm(GetParam().carrier);
};

TEST_P(FichiersLivresFilms, PhotoSizeIsThePictureInEachResolutionsOwnUnits)
{
    // The prescans give the picture in eighths of CCD pixels across and of motor steps along the
    // film: the prescan line widening, the frame cutter and the scans' nominal size read them there.
    // A 135 photo is as wide as its line window, in every resolution.
    const double longueur =
        GetParam().carrier == SimCarrier::MountedSlide ? m_Film.slideWindowLength : m_Film.frameLength;
    int hauteur =
        GetParam().carrier == SimCarrier::MountedSlide ? m_Film.slideWindowHeight : m_Film.imageHeight;
    if (GetParam().carrier == SimCarrier::Aps)
    {
        // APS: the picture and the perforation track beside it (holes 200 pixels across, 300 from the
        // film's far edge), where the frame finder looks, with its 11 columns of a prescan to spare.
        hauteur = m_pGestion->Donne_TaillePhoto(1, GetParam().type).dwHauteur;
        const int premier = m_Film.left + (m_Film.width - m_Film.imageHeight) / 2;
        const int finPerforations = m_Film.left + m_Film.width - 300;
        EXPECT_GE(hauteur, finPerforations - premier + 11 * 8);
        EXPECT_EQ(hauteur % 8, 0);
    }
    for (const auto& [masque, diviseur] : {std::pair{1, 1}, {2, 2}, {4, 8}, {8, 8}})
    {
        const auto taille = m_pGestion->Donne_TaillePhoto(masque, GetParam().type);
        if (GetParam().carrier == SimCarrier::Film135)
        {
            // A 135 scan is as wide as the CCD line window that holds the picture: the frame cutter
            // gives the whole prescan line.
            const TimingsCCD t = m_pGestion->Donne_TimingsCCD(masque, GetParam().type);
            const int fenetre = static_cast<int>(t.dwHBlankF) - static_cast<int>(t.dwHBlankD);
            EXPECT_EQ(taille.dwHauteur, fenetre / diviseur) << masque;
            EXPECT_EQ(fenetre % 8, 0) << "the prescan line is an eighth of the scan's";
            EXPECT_GE(taille.dwHauteur, hauteur / diviseur) << masque;
        }
        else if (diviseur == 8)
        {
            EXPECT_EQ(taille.dwHauteur, hauteur / diviseur) << masque;
        }
        if (diviseur == 8)
        {
            EXPECT_EQ(taille.dwLongueur, static_cast<int>(longueur) / diviseur) << masque;
        }
    }
}

TEST_P(FichiersLivresFilms, TheFrameCutterLooksForTheFilmsOwnPitch)
{
    // The cutter finds photos of its nominal length, in prescan rows of 8 steps, with about its nominal gap
    // between them: the carrier's own film, not another carrier's.
    if (GetParam().carrier == SimCarrier::MountedSlide)
        GTEST_SKIP() << "a slide is never cut";
    for (int masque : {4, 8})
    {
        const ParamDecoup decoupage = m_pGestion->Donne_Decoupage(masque, GetParam().type);
        EXPECT_EQ(decoupage.dwTaillePhoto, static_cast<std::uint32_t>(m_Film.frameLength / 8)) << masque;
        EXPECT_NEAR(decoupage.dwTailleIntervue, m_Film.gap / 8, m_Film.gap / 8 / 4) << masque;
    }
}

TEST_P(FichiersLivresFilms, ScanAnnouncesTheSizeItRenders)
{
    // A scan renders its prescan frame 8 times over at high resolution and 4 times at middle
    // resolution; the nominal size it announces to the analysis must be that size, or the analysis
    // works on planes that are not the ones it is handed.
    for (int prescan : {4, 8})
    {
        const auto cadre = m_pGestion->Donne_TaillePhoto(prescan, GetParam().type);
        for (const auto& [masque, facteur] : {std::pair{1, 8}, {2, 4}})
        {
            const auto annoncee = m_pGestion->Donne_TaillePhoto(masque, GetParam().type);
            EXPECT_EQ(annoncee.dwHauteur, cadre.dwHauteur * facteur) << prescan << " -> " << masque;
            EXPECT_EQ(annoncee.dwLongueur, cadre.dwLongueur * facteur) << prescan << " -> " << masque;
        }
    }
}

TEST_P(FichiersLivresFilms, PrescansRunForwardOverTheWholeFilmAndScansRunBackButApsScansForward)
{
    const Porteur& p = GetParam();
    for (int masque : {4, 8})
    {
        // Any direction but 1 runs toward the inside; 0 would make the resolution unavailable.
        EXPECT_EQ(m_pGestion->Donne_ConsignesPV(masque, p.type).dwDirection, 2) << masque;
        if (!p.prescanSurLeFilm)
            continue;
        const double fin = m_Film.start + m_Film.leader + m_Film.frames * m_Film.frameLength +
                           (m_Film.frames - 1) * m_Film.gap + m_Film.trailer;
        EXPECT_GE(m_pGestion->Donne_NbLignes(masque, p.type), fin) << masque;
    }
    // An APS scan sweeps forward: its encoder counts down as its calibration takes it, and its infrared
    // line sees the film after the colour line, where the infrared rows are looked for.
    for (int masque : {1, 2})
        EXPECT_EQ(m_pGestion->Donne_ConsignesPV(masque, p.type).dwDirection,
                  p.carrier == SimCarrier::Aps ? 0 : 1)
            << masque;
}

TEST(FichiersLivres135, WindowsMovedOntoThePictureStayOnTheCcdLine)
{
    // The window calibration of the 135 carrier moves its four windows until their start is the
    // picture's first pixel, keeping their widths and the line's end after them.
    RacineDonnees racine(true);
    const auto gestion = racine.Nouveau(nullptr, false);
    const scannersim::FilmProfile film = scannersim::DefaultFilm(SimCarrier::Film135);
    const int premier = film.left + (film.width - film.imageHeight) / 2;
    for (int masque : {1, 2, 4, 8})
    {
        const TimingsCCD t = gestion->Donne_TimingsCCD(masque, 0);
        const int decalage = premier - static_cast<int>(t.dwHBlankD);
        EXPECT_GE(static_cast<int>(t.dwHBlankF) - static_cast<int>(t.dwHBlankD), film.imageHeight) << masque;
        EXPECT_LE(static_cast<int>(t.dwLenF) + decalage, scannersim::CcdModel::kPixels) << masque;
    }
}

TEST(FichiersLivres120, ScanWindowsHoldThePictureAcrossAndNoFilmBaseBesideIt)
{
    // A 120 scan keeps its whole line: the carrier's mask opens onto the shipped film's picture alone.
    RacineDonnees racine(true);
    const auto gestion = racine.Nouveau(nullptr, false);
    scannersim::FilmProfile film;
    std::string erreur;
    ASSERT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / "120-neg-12.film",
                                            film, erreur))
        << erreur;
    const int premier = film.left + (film.width - film.imageHeight) / 2;
    for (int masque : {1, 2})
    {
        const TimingsCCD t = gestion->Donne_TimingsCCD(masque, 2);
        EXPECT_EQ(static_cast<int>(t.dwHBlankD), premier) << masque;
        EXPECT_EQ(static_cast<int>(t.dwHBlankF) - static_cast<int>(t.dwHBlankD), film.imageHeight) << masque;
    }
}

TEST(FichiersLivresDiapo, ScanWindowsHoldTheSlidesWindowFromItsFirstPixel)
{
    // A scan keeps the nominal photo's pixels from the line's start: the slide's window must begin
    // there, or the scan would show the mount. The prescans look wider, for the mount's edges.
    RacineDonnees racine(true);
    const auto gestion = racine.Nouveau(nullptr, false);
    const scannersim::FilmProfile film = scannersim::DefaultFilm(SimCarrier::MountedSlide);
    for (int masque : {1, 2})
    {
        const TimingsCCD t = gestion->Donne_TimingsCCD(masque, 3);
        EXPECT_EQ(static_cast<int>(t.dwHBlankD), film.left) << masque;
        EXPECT_GE(static_cast<int>(t.dwHBlankF) - static_cast<int>(t.dwHBlankD), film.slideWindowHeight)
            << masque;
        EXPECT_LE(static_cast<int>(t.dwLenF), scannersim::CcdModel::kPixels) << masque;
    }
    for (int masque : {4, 8})
    {
        const TimingsCCD t = gestion->Donne_TimingsCCD(masque, 3);
        EXPECT_LT(static_cast<int>(t.dwHBlankD), film.left) << masque;
        EXPECT_GT(static_cast<int>(t.dwHBlankF), film.left + film.slideWindowHeight) << masque;
    }
}

std::string NomPorteur(const testing::TestParamInfo<Porteur>& info)
{
    static const char* const noms[] = {"Film135", "Aps", "Film120", "Diapo"};
    return noms[info.param.type];
}

INSTANTIATE_TEST_SUITE_P(Porteurs, FichiersLivresFilms,
                         testing::Values(Porteur{0, SimCarrier::Film135, true},
                                         Porteur{1, SimCarrier::Aps, true},
                                         Porteur{2, SimCarrier::Film120, true},
                                         Porteur{3, SimCarrier::MountedSlide, false}),
                         NomPorteur);

} // namespace
