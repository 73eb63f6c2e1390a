/*
 * Feeds made-up photos of magnetic tracks to the judgement and checks its counts, its log and the
 * final verdict. JugePistesMagnetiques sorts photos by how many tracks were read and how many were
 * good, and VerdictPistesMagnetiques sets those counts against limits. The last good text passes
 * from track to track and from photo to photo, so the order of the photos changes the result.
 */
#include "diag/PistesMagnetiques.h"

#include <gtest/gtest.h>

namespace
{

using Photo = std::vector<SPisteMagnetique>;

// A track is good by its flags when both are true; one true flag is not enough. MAUVAISE also has
// another text than BONNE, or it would pass as a repeat of it.
const SPisteMagnetique BONNE{"AB", true, true};
const SPisteMagnetique MAUVAISE{"XY", true, false};

std::vector<Photo> Photos(int nombre, const Photo& photo)
{
    return std::vector<Photo>(static_cast<std::size_t>(nombre), photo);
}

TEST(MagneticTracks, ARepeatedTextStandsForAGoodTrackAndBeforeAnyGoodOneAnEmptyTextDoes)
{
    struct Cas
    {
        const char* nom;
        std::vector<Photo> photos;
        // The four counts are photos with three tracks, two, one, and any other number. Four
        // tracks read therefore fall in the last count, as none does.
        ComptesPistes lues;
        ComptesPistes bonnes;
    };
    const std::vector<Cas> cas = {
        {"all good", {{BONNE, BONNE, BONNE}}, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"bad with the last good text", {{BONNE, {"AB", false, false}, BONNE}}, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"bad with another text", {{BONNE, MAUVAISE, BONNE}}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        // Before any good track the last good text is empty: an empty bad track repeats it.
        {"empty first", {{{"", false, false}, {"", true, false}}}, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"empty after a good one", {{BONNE, {"", false, true}}}, {0, 1, 0, 0}, {0, 0, 1, 0}},
        {"empty before and after the first good one",
         {{{"", false, false}}, {BONNE}, {{"", false, false}}},
         {0, 0, 3, 0},
         {0, 0, 2, 1}},
        // A good track with an empty text makes the next empty one good again.
        {"empty after an empty good one",
         {{BONNE}, {{"", true, true}}, {{"", false, false}}},
         {0, 0, 3, 0},
         {0, 0, 3, 0}},
        // The last good text carries over to the next photo.
        {"across photos", {{BONNE}, {{"AB", false, false}}}, {0, 0, 2, 0}, {0, 0, 2, 0}},
        {"four tracks read", {{BONNE, BONNE, BONNE, BONNE}}, {0, 0, 0, 1}, {1, 0, 0, 0}},
        {"none read", {{}}, {0, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const SJugementPistes jugement = JugePistesMagnetiques(c.photos);
        EXPECT_EQ(jugement.lues, c.lues);
        EXPECT_EQ(jugement.bonnes, c.bonnes);
    }
}

TEST(MagneticTracks, EachPhotoAndJudgedTrackIsLogged)
{
    // Judging stops after three tracks: the second photo's fourth track, a bad one, gets no line.
    const SJugementPistes jugement =
        JugePistesMagnetiques({{BONNE, MAUVAISE}, {BONNE, BONNE, BONNE, MAUVAISE}});
    EXPECT_EQ(jugement.lignes, (std::vector<std::string>{"Photo:00", "AB OK", "XY BAD", "Photo:01", "AB OK",
                                                         "AB OK", "AB OK"}));
}

TEST(MagneticTracks, TheVerdictJudgesReadTracksFirstThenGoodOnes)
{
    // The first limit is a minimum, as 26 photos pass and 19 do not. The zeros are maxima: a
    // single one-track photo is already too many.
    const ComptesPistes seuilsLus{20, 5, 0, 0};
    const ComptesPistes seuilsBons{20, 5, 0, 0};
    std::vector<Photo> troisBonnes = Photos(20, {BONNE, BONNE, BONNE});
    std::vector<Photo> deuxMauvaises = Photos(6, {BONNE, MAUVAISE, MAUVAISE});
    std::vector<Photo> uneLue = Photos(1, {BONNE});
    struct Cas
    {
        const char* nom;
        std::vector<Photo> photos;
        bool accepte;
        std::string texte;
    };
    std::vector<Photo> bon = troisBonnes;
    bon.insert(bon.end(), 5, Photo{BONNE, BONNE});
    // All three tracks are read on the six added photos, giving read 26/0/0/0, but one is good on
    // each, giving good 20/0/6/0. The read counts pass, so the good ones decide.
    std::vector<Photo> tropDeMauvaises = troisBonnes;
    tropDeMauvaises.insert(tropDeMauvaises.end(), deuxMauvaises.begin(), deuxMauvaises.end());
    std::vector<Photo> nonLue = troisBonnes;
    nonLue.insert(nonLue.end(), uneLue.begin(), uneLue.end());
    const std::vector<Cas> cas = {
        {"within limits", bon, true, "OK: read:20/5/0/0-good:20/5/0/0"},
        {"too few three-track photos", Photos(19, {BONNE, BONNE, BONNE}), false,
         "Fail : Too much tracks not read: read:19/0/0/0-good:19/0/0/0"},
        {"bad tracks", tropDeMauvaises, false, "Fail : Too much Bad tracks:read: 26/0/0/0-good:20/0/6/0"},
        {"a photo with one track", nonLue, false,
         "Fail : Too much tracks not read: read:20/0/1/0-good:20/0/1/0"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // Starting from the opposite answer makes the case fail if the verdict leaves the flag
        // unset.
        bool accepte = !c.accepte;
        EXPECT_EQ(VerdictPistesMagnetiques(JugePistesMagnetiques(c.photos), seuilsLus, seuilsBons, accepte),
                  c.texte);
        EXPECT_EQ(accepte, c.accepte);
    }
}

} // namespace
