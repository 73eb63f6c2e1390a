// Whole prescans of the shipped APS films of each length on the simulator, the edge pass first: the
// film's identification and frame count, the frame finder's count, one document at each picture and
// each picture's own magnetic record (its print aspect and exposure time) or, from a camera that
// writes none, the print format of the optical marks beside the picture.
#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include <magtrack/MTR_ProcessedFrame.h>
#include <magtrack/MTR_RawFrame.h>
#include <tq4400/ZScanTypes.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr UINT UM_FIN_PRESCAN = 0x8003;
constexpr UINT UM_GS_ERREUR = 0x8006;
constexpr UINT UM_COMPTE_VUES_APS = 0x800A;
// The perforation marks lie to the row and the prescan reads one row in 8 steps: the finder's
// centres, hence the documents' edges, fall within a couple of rows of the picture's.
constexpr double TOLERANCE_LIGNES = 3.0;

struct FilmApsPrescan
{
    const char* nom;
    int vues;
    bool enregistrementsCamera = true; // false: no magnetic record, the optical marks alone
    const char* suffixe = "";          // the case's name after its frame count
};

scannersim::FilmProfile ProfilLivre(const std::string& nom)
{
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / (nom + ".film"),
                                            film, erreur))
        << erreur;
    return film;
}

// The frame's record as the camera wrote it: its print format and one minute more per frame.
void VerifieTrame(const CPhotoPrescan& document, const scannersim::FilmProfile& film, int k)
{
    ASSERT_NE(document.pTrameTraitee, nullptr) << "picture " << k;
    ASSERT_NE(document.pTrameBrute, nullptr) << "picture " << k;
    const CMTR_ProcessedFrame& trame = *document.pTrameTraitee;
    const int format = film.printFormats[std::size_t(k) % film.printFormats.size()];
    EXPECT_EQ(trame.m_CombinedPrintAspectRatio, std::uint32_t(format)) << "picture " << k;
    const int minutes = film.date[3] * 60 + film.date[4] + k;
    EXPECT_EQ(trame.m_CameraExposureDateAndTime.hour, (minutes / 60) % 24) << "picture " << k;
    EXPECT_EQ(trame.m_CameraExposureDateAndTime.minute, minutes % 60) << "picture " << k;
    EXPECT_EQ(trame.m_CameraExposureDateAndTime.day, film.date[2]) << "picture " << k;
    // Read from the magnetic track, the optical print format gives way.
    EXPECT_EQ(document.nAspectAps, -1) << "picture " << k;
}

// Without a magnetic record the document keeps the print format of the marks beside its picture
// (0 C, 1 H, 2 P), which the host reads through the scanner's own codes (C 1, H 2, P 0).
void VerifieFormatOptique(CScannerTq4400& scanner, const CPhotoPrescan& document,
                          const scannersim::FilmProfile& film, int k)
{
    EXPECT_EQ(document.pTrameTraitee, nullptr) << "picture " << k;
    EXPECT_EQ(document.pTrameBrute, nullptr) << "picture " << k;
    // The marks: none beside an H frame, the short early run beside a P frame, the later one beside a C
    // frame; the scanner gives the print format back as 0 C, 1 H, 2 P.
    const int format = film.printFormats[std::size_t(k) % film.printFormats.size()];
    EXPECT_EQ(document.nAspectAps, format == 1 ? 2 : format == 3 ? 1 : 0) << "picture " << k;
    EXPECT_EQ(scanner.Donne_ParOptiqueAps(k), format - 1) << "picture " << k;
}

} // namespace

class PrescanAps : public testing::TestWithParam<FilmApsPrescan>
{
};

TEST_P(PrescanAps, GivesTheFilmsFramesWithTheirPositionsAndMagneticRecords)
{
    scannersim::FilmProfile film = ProfilLivre(GetParam().nom);
    ASSERT_EQ(film.frames, GetParam().vues);
    film.cameraRecords = GetParam().enregistrementsCamera;
    PrescanSimule s;
    if (film.carrier != s.Sim().Film().carrier)
        s.Sim().InsertCarrier(film.carrier);
    s.Sim().LoadFilm(film);
    ASSERT_TRUE(s.AttendPasseVue());
    ASSERT_TRUE(s.Prescan());
    const std::vector<MSG> messages = s.MessagesPrescan();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().message, UM_FIN_PRESCAN) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(),
                             [](const MSG& m) { return m.message == UM_GS_ERREUR; }));
    // The frame finder counted a film of a known length.
    const auto compte = std::find_if(messages.begin(), messages.end(),
                                     [](const MSG& m) { return m.message == UM_COMPTE_VUES_APS; });
    ASSERT_NE(compte, messages.end());
    EXPECT_EQ(compte->wParam, 1u);

    // The edge pass read the film's identification and its length.
    ZSCANFilmBarcode codeBarre{};
    s.Scanner().GetBarCodeInfo(&codeBarre);
    EXPECT_EQ(codeBarre.aps_frame_count, film.frames);
    EXPECT_EQ(std::int64_t{codeBarre.aps_fid[0]} * 1000000 + codeBarre.aps_fid[1] * 1000 +
                  codeBarre.aps_fid[2],
              std::int64_t{film.filmId});

    // The strip ends with the film, even a 40-exposure one.
    const double pas = film.frameLength + film.gap;
    const double finFilm = film.start + film.leader + film.frames * pas - film.gap + film.trailer;
    const SDescripteurImage* bande = s.Scanner().Donne_BufferPrescan();
    ASSERT_NE(bande, nullptr);
    EXPECT_NEAR(bande->dwHauteur, finFilm / 8, 4.0);

    // One document per picture, in film order, on the picture's rows, each with its own record or
    // its optical print format.
    const auto& documents = s.Scanner().Donne_vPhotosPrescan();
    ASSERT_EQ(documents.size(), std::size_t(film.frames));
    for (int k = 0; k < film.frames; ++k)
    {
        const CPhotoPrescan& document = *documents[std::size_t(k)];
        const double debut = (film.start + film.leader + k * pas) / 8;
        EXPECT_NEAR(document.Cadre.nDebut, debut, TOLERANCE_LIGNES) << "picture " << k;
        EXPECT_NEAR(document.Cadre.nFin, debut + film.frameLength / 8, TOLERANCE_LIGNES) << "picture " << k;
        // A target film is left without print formats, on the edge or on the track.
        if (film.printFormats.empty())
            continue;
        // The marks beside the film's last picture too, whose C run lies past the complete image's end.
        if (GetParam().enregistrementsCamera)
            VerifieTrame(document, film, k);
        else
            VerifieFormatOptique(s.Scanner(), document, film, k);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Films, PrescanAps,
    testing::Values(FilmApsPrescan{"aps-15", 15}, FilmApsPrescan{"aps-25", 25}, FilmApsPrescan{"aps-40", 40},
                    FilmApsPrescan{"aps-25-nomag", 25, false},
                    // Its perforations in clear film, under the pictures.
                    FilmApsPrescan{"aps-perfo-25", 25, true, "PerforationsSousLesImages"}),
    [](const testing::TestParamInfo<FilmApsPrescan>& info)
    {
        return "Vues" + std::to_string(info.param.vues) +
               (info.param.enregistrementsCamera ? "" : "SansEnregistrementMagnetique") + info.param.suffixe;
    });
