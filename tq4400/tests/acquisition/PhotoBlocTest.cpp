/*
 * Checks how photos are gathered into blocks, first on single blocks and then through the manager
 * that builds blocks and takes encoders from the scan process. The first test asks PeutAjouter
 * before Ajoute hands the block a photo; the second reads back the window the block gives a
 * channel. Blocks and manager are handed raw pointers, so the photos belong to the test. The scan
 * process is declared ahead of the manager and the photos, and so is destroyed after them.
 */
#include "acquisition/PhotoBloc.h"

#include "PhotoDeTest.h"
#include "acquisition/ScanProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Photos = std::vector<std::unique_ptr<CPhotoParametree>>;

// Each photo has its own heap allocation, so the returned reference stays good when a later
// push_back moves the vector's pointers.
CPhotoParametree& Ajoute(Photos& photos, int index, std::int32_t debut, std::int32_t fin)
{
    photos.push_back(std::make_unique<CPhotoParametree>(index, debut, fin));
    return *photos.back();
}

} // namespace

TEST(PhotoBloc, ACandidateJoinsTheLastPhotoOnlyWhenNeighbourCompatibleAndWithinTheMemory)
{
    struct Cas
    {
        const char* nom;
        int index;
        std::int32_t debut;
        std::int32_t fin;
        int direction;
        std::uint32_t gain;
        int maxPhotos;
        bool accepte;
    };
    // The block holds photo 3 over steps 1000..2000 at two steps a line, 2000 lines at most.
    const Cas cas[] = {
        {"next photo right after the last", 4, 2000, 3000, 0, 0, 9, true},
        {"previous photo is a neighbour too", 2, 2000, 3000, 0, 0, 9, true},
        {"a skipped photo in between", 5, 2000, 3000, 0, 0, 9, false},
        {"overlapping by one step", 4, 1999, 3000, 0, 0, 9, false},
        {"backwards with the motor reversed", 4, 0, 1000, 1, 0, 9, true},
        {"forwards with the motor reversed", 4, 2000, 3000, 1, 0, 9, false},
        {"another gain", 4, 2000, 3000, 0, 7, 9, false},
        {"block full", 4, 2000, 3000, 0, 0, 1, false},
        // 1000..4232 spans 1616 lines, plus 128 steps of margin each end: exactly 1744 lines.
        {"lines exactly at the maximum", 4, 2000, 4232, 0, 0, 9, true},
        {"two steps more", 4, 2000, 4234, 0, 0, 9, false},
    };
    for (const Cas& c : cas)
    {
        Photos photos;
        CPhotoParametree& premiere = Ajoute(photos, 3, 1000, 2000);
        premiere.ParamPhoto().m_ConsignesPV.dwDirection = c.direction;
        CPhotoParametree& candidat = Ajoute(photos, c.index, c.debut, c.fin);
        // The candidate runs the same way as the first photo, so a refusal with the motor reversed
        // comes from its position: 0..1000 ends where the first photo begins and is taken,
        // 2000..3000 is not.
        candidat.ParamPhoto().m_ConsignesPV.dwDirection = c.direction;
        candidat.ParamPhoto().m_GainsADC.dwGainR = c.gain;
        CPhotoBloc bloc(c.maxPhotos, 2, 1744);
        // An empty block takes its first photo even when maxPhotos is 1; that photo then fills it,
        // which is what the "block full" row relies on.
        ASSERT_TRUE(bloc.PeutAjouter(&premiere));
        bloc.Ajoute(&premiere);
        EXPECT_EQ(bloc.PeutAjouter(&candidat), c.accepte) << c.nom;
    }
}

TEST(PhotoBloc, MarginsWidenTheWindowAndNarrowNearTheMemoryLimit)
{
    Photos photos;
    CPhotoBloc large(9, 1, 2000);
    // The start, 100 less a margin of 256, would fall below 0 and is held there; the end is 1000 +
    // 256 = 1256.
    large.Ajoute(&Ajoute(photos, 0, 100, 1000));
    EXPECT_EQ(large.Donne_Fenetre(CANAL_RGB), (std::pair<std::int32_t, std::int32_t>{0, 1256}));
    EXPECT_EQ(large.Donne_Fenetre(CANAL_IR), (std::pair<std::int32_t, std::int32_t>{0, 0})); // no infrared

    // 1488 lines is the maximum less 512: the narrow margin applies from there on.
    CPhotoBloc limite(9, 1, 2000);
    // 1487 lines still get the wide margin: 1000 - 256 = 744 and 2487 + 256 = 2743, a window of
    // 1999 lines.
    limite.Ajoute(&Ajoute(photos, 0, 1000, 2487));
    EXPECT_EQ(limite.Donne_Fenetre(CANAL_RGB), (std::pair<std::int32_t, std::int32_t>{744, 2743}));
    CPhotoBloc etroit(9, 1, 2000);
    // One line more brings the margin down to 128, giving 872 and 2616; with 256 at each end the
    // window would reach the full 2000 lines.
    etroit.Ajoute(&Ajoute(photos, 0, 1000, 2488));
    EXPECT_EQ(etroit.Donne_Fenetre(CANAL_RGB), (std::pair<std::int32_t, std::int32_t>{872, 2616}));
}

TEST(PhotoBloc, ScanPhotosGetABlockAndAnEncoderEachWhenABlockHoldsOne)
{
    CScanProcess scanProcess(nullptr);
    CPhotoBlocManager manager;
    manager.New(1, 2, 32000, &scanProcess, 0);
    Photos photos;
    for (int i = 0; i < 3; ++i)
        manager.Ajoute(&Ajoute(photos, i, 1000 * i, 1000 * i + 900));
    // A null photo is ignored: the count below stays at 3.
    manager.Ajoute(nullptr);
    ASSERT_EQ(manager.Count(), 3);
    ASSERT_EQ(scanProcess.Donne_NbCodeurs(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scanProcess.Donne_Codeur(i)->Donne_Photos(), std::vector<int>{i});

    std::vector<CDonneesPhoto*> parcours;
    // The null photo past the last block ends the walk.
    for (CDonneesPhoto* p = manager.Donne_PhotoCourante(); p;
         manager.Avance(), p = manager.Donne_PhotoCourante())
        parcours.push_back(p);
    EXPECT_EQ(parcours.size(), 3u);
    EXPECT_EQ(manager.Donne_PhotoCourante(), nullptr);
    EXPECT_EQ(manager.Donne_BlocContenant(photos[1].get()), manager.Donne_Bloc(1));

    // A new set-up forgets the encoders of the last one.
    manager.New(4, 2, 32000, &scanProcess, 0);
    EXPECT_EQ(scanProcess.Donne_NbCodeurs(), 0);
}

TEST(PhotoBloc, PhotosOfOneBlockShareTheirEncoderUntilTheLastOfThemGoes)
{
    CScanProcess scanProcess(nullptr);
    CPhotoBlocManager manager;
    manager.New(4, 2, 32000, &scanProcess, 0);
    auto a = std::make_unique<CPhotoParametree>(0, 0, 1000);
    auto b = std::make_unique<CPhotoParametree>(1, 1000, 2000);
    // Photos delete themselves from the encoder table through their scan process.
    struct Liee : CPhotoParametree
    {
        Liee(CPhotoParametree& modele, CScanProcess& sp) : CPhotoParametree(modele.Donne_Index(), 0, 0)
        {
            // Replaces the 0, 0 window given to the base class with the model's real one.
            m_ParamPhoto = modele.Donne_ParamPhoto();
            m_pScanProcess = &sp;
        }
    };
    auto la = std::make_unique<Liee>(*a, scanProcess);
    auto lb = std::make_unique<Liee>(*b, scanProcess);
    manager.Ajoute(la.get());
    manager.Ajoute(lb.get());
    ASSERT_EQ(manager.Count(), 1);
    ASSERT_EQ(scanProcess.Donne_Codeur(0)->Donne_Photos(), (std::vector<int>{0, 1}));
    // The manager lets go of the photos before they are deleted. The encoder survives this, so its
    // removal below is the photos' own doing.
    manager.Vide();
    la.reset();
    ASSERT_NE(scanProcess.Donne_Codeur(0), nullptr);
    EXPECT_EQ(scanProcess.Donne_Codeur(0)->Donne_Photos(), std::vector<int>{1});
    lb.reset();
    EXPECT_EQ(scanProcess.Donne_Codeur(0), nullptr);
}
