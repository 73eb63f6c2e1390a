/*
 * Drives the photo manager against a simulated scanner and judges it by three things: the error
 * left in the scanner object, the text commands the simulator received and the traces. Photos
 * reach the manager by three routes: its collection, which takes ownership, the block manager,
 * which is given plain pointers to photos on the test's stack, and the treatment queue, whose
 * photos are treated on another thread. Since the simulator logs commands until told to forget
 * them, the tests clear that log before the step they measure.
 */
#include "acquisition/ManagerDonneesPhoto.h"

#include "PhotoDeTest.h"
#include "carriers/PasseVue.h"
#include "scanner/ScannerObjetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace
{

// A scan photo whose treatment waits until the test lets it go.
class CPhotoRetenue : public CPhotoParametree
{
  public:
    CPhotoRetenue(int index, std::atomic<bool>& libre) : CPhotoParametree(index, 0, 0), m_Libre(libre) {}
    bool TraitementDonneesDefere(bool) override
    {
        // Holds the treatment thread, which keeps the photo in its queue for as long as the test
        // needs.
        while (!m_Libre)
            Sleep(10);
        return true;
    }

  private:
    // One flag is shared by several photos and has to outlive them.
    std::atomic<bool>& m_Libre;
};

// Refuses its destruction, so the manager has to let go of it without freeing it.
class CPhotoGardee : public CPhotoParametree
{
  public:
    using CPhotoParametree::CPhotoParametree;
    bool EstDestructible() const override { return false; }
};

// The members are built in order: m receives the address of the scanner inside s, so s must come
// first, and it is destroyed last.
struct Manager
{
    Manager() { s.Scanner().Affecte_PasseVueCourante(s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(0)); }
    ScannerSimule s;
    CManagerDonneesPhoto m{&s.Scanner()};
};

// The commands writing the black-level LUT that the scanner received since the last call.
int EcrituresLut(Manager& g)
{
    int n = 0;
    // rfind from position 0 can only match at the start, which makes it a prefix test.
    for (const std::string& ligne : g.s.Sim().ReceivedText())
        n += ligne.rfind("CTL 7C ", 0) == 0;
    g.s.Sim().ClearReceived();
    return n;
}

// Unlike EcrituresLut, this leaves the log in place, so successive calls return a running total.
int Pauses(Manager& g)
{
    int n = 0;
    for (const std::string& ligne : g.s.Sim().ReceivedText())
        n += ligne.rfind("CTL 01 ", 0) == 0;
    return n;
}

} // namespace

TEST(ManagerCycle, EachKindOfCycleOpensAndClosesWithItsMessages)
{
    struct Cas
    {
        int resolution;
        int modeCycle;
        UINT debut;
        UINT fin;
    };
    Manager g;
    // Resolutions 3 and 4 choose the messages by cycle mode: mode 3 opens with 0x8000 and mode 2
    // closes with 0x800B. Resolutions 1 and 2 give 0x8004 and 0x8005 for both modes tried.
    for (const Cas& c : {Cas{3, 0, 0x8001, 0x8003}, Cas{4, 1, 0x8001, 0x8003}, Cas{4, 2, 0x8001, 0x800B},
                         Cas{3, 3, 0x8000, 0x8003}, Cas{1, 2, 0x8004, 0x8005}, Cas{2, 0, 0x8004, 0x8005}})
    {
        g.s.Scanner().Affecte_Resolution(c.resolution);
        g.m.Affecte_ModeCycle(c.modeCycle);
        // Zero is no expected message, so an output left unwritten fails the check.
        UINT debut = 0;
        UINT fin = 0;
        g.m.Donne_MessagesCycle(debut, fin);
        EXPECT_EQ(debut, c.debut) << c.resolution << "/" << c.modeCycle;
        EXPECT_EQ(fin, c.fin) << c.resolution << "/" << c.modeCycle;
    }
}

TEST(ManagerCycle, AScanWithoutSelectionFailsBeforeAnythingIsSent)
{
    Manager g;
    g.s.Scanner().Affecte_Resolution(2);
    g.s.Sim().ClearReceived();
    EXPECT_FALSE(g.m.InitialiseScan());
    EXPECT_EQ(g.s.Scanner().GetGS_Error(), 0xC00B);
    EXPECT_EQ(g.s.Scanner().GetGS_Action(), 0x8001);
    EXPECT_TRUE(g.s.Sim().ReceivedText().empty());
}

TEST(ManagerCycle, ASlideScanPutsEveryPhotoInABlockOfItsOwn)
{
    // The same three photos go through both carriers: type 0 groups them in one block, type 3
    // makes three, and the count of LBAs stays 3 either way.
    for (int type : {0, 3})
    {
        Manager g;
        g.s.Scanner().Affecte_PasseVueCourante(g.s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(type));
        g.s.Scanner().Affecte_Resolution(2);
        for (int i = 0; i < 3; ++i)
        {
            auto photo = std::make_unique<CPhotoParametree>(i, 1000 * i, 1000 * i + 900);
            photo->ParamPhoto().m_TimingsCCD.dwHBlankD = 400;
            photo->ParamPhoto().m_TimingsCCD.dwHBlankF = 5600;
            g.m.AjoutePhoto(std::move(photo));
        }
        ASSERT_TRUE(g.m.InitialiseScan()) << type;
        EXPECT_EQ(g.m.Donne_PhotoBlocManager().Count(), type == 3 ? 3 : 1) << type;
        EXPECT_EQ(g.m.Donne_ScanProcess().Donne_NbLBA(), 3);
    }
}

TEST(ManagerCycle, AnInfraredWindowLongerThanTheColourOneIsCutToItsLength)
{
    Manager g;
    g.s.Scanner().Affecte_Resolution(2);
    CPhotoParametree photo(0, 1000, 2000);
    // Both windows are widened by 256 rows at each end. Colour 1000..2000 becomes 744..2256, which
    // is 1512 rows. Infrared 500..2000 would become 244..2256, which is 2012 rows, so its begin
    // moves up to 744 while its end stays.
    photo.ParamPhoto().Fenetre[CANAL_IR] = {500, 2000, 0};
    photo.ParamPhoto().m_TimingsCCD.dwHBlankD = 400;
    photo.ParamPhoto().m_TimingsCCD.dwHBlankF = 5600; // 2600 pixels at middle scan
    g.m.Donne_PhotoBlocManager().New(4, 2, 32000, nullptr, 0);
    g.m.Donne_PhotoBlocManager().Ajoute(&photo);
    const SParamPhotoScan r = g.m.Donne_ParamBlocCourant();
    EXPECT_EQ(r.Fenetre[CANAL_RGB].dwDebut, 744);
    EXPECT_EQ(r.Fenetre[CANAL_RGB].dwFin, 2256);
    EXPECT_EQ(r.Fenetre[CANAL_IR].dwFin, 2256);
    EXPECT_EQ(r.Fenetre[CANAL_IR].dwDebut, 2256 - 1512); // was 244
    // 756 is 1512 / 2 rows and 2600 is (5600 - 400) / 2 pixels. The colour size has a factor of 4
    // that the infrared one lacks.
    EXPECT_EQ(r.Fenetre[CANAL_RGB].dwTaille, 756u * 2600 * 4);
    EXPECT_EQ(r.Fenetre[CANAL_IR].dwTaille, 756u * 2600);
}

TEST(ManagerCycle, ARecoverableErrorKeepsTheCurrentPhotoAndABlockingOneEndsTheWalk)
{
    Manager g;
    CPhotoParametree a(0, 0, 1000);
    CPhotoParametree b(1, 1000, 2000);
    g.m.Donne_PhotoBlocManager().New(4, 2, 32000, nullptr, 0);
    g.m.Donne_PhotoBlocManager().Ajoute(&a);
    g.m.Donne_PhotoBlocManager().Ajoute(&b);
    // With 0x8001 the walk stays on a. The blocking 0xC002 yields no photo but does not lose the
    // place: once the error is cleared, the next call returns b.
    g.s.Scanner().SetGS_Error(0x8001, 0);
    EXPECT_EQ(g.m.PhotoSuivante(), &a);
    g.s.Scanner().SetGS_Error(0xC002, 0);
    EXPECT_EQ(g.m.PhotoSuivante(), nullptr);
    g.s.Scanner().SetGS_Error(0, 0);
    EXPECT_EQ(g.m.PhotoSuivante(), &b);
    EXPECT_TRUE(g.m.EstDansMemeBloc(&a, &b));
}

TEST(ManagerCycle, APhotoThatRefusesDestructionIsLoggedAndLeftToItsOwner)
{
    Manager g;
    auto gardee = std::make_unique<CPhotoGardee>(0, 0, 0);
    // Taken before the move, which leaves gardee empty.
    CPhotoGardee* pointeur = gardee.get();
    g.m.AjoutePhoto(std::move(gardee));
    g.m.VideCollection();
    EXPECT_EQ(g.m.Donne_NbPhotos(), 0);
    EXPECT_TRUE(ContientTrace(g.s.Textes(), "Destruction de la photo 0 non autorisée"));
    delete pointeur; // still alive: its owner frees it
}

TEST(ManagerCycle, QueuesStopTheNextBlockAtTheirLimitAndPauseAHighScanOncePerChange)
{
    Manager g;
    g.s.Scanner().Affecte_Resolution(1); // high scan
    // Declared before the photos, so it is destroyed after them.
    std::atomic<bool> libre{false};
    CPhotoRetenue a(0, libre);
    CPhotoRetenue b(1, libre);
    g.m.AjoutePhotoATraiter(&a);
    EXPECT_FALSE(g.m.SontFilesPleines());
    EXPECT_FALSE(g.m.GestionPauseScan());
    // The second photo held back is what fills the queues of a high scan; one was not enough.
    g.m.AjoutePhotoATraiter(&b);
    EXPECT_TRUE(g.m.SontFilesPleines());
    g.s.Sim().ClearReceived();
    EXPECT_TRUE(g.m.GestionPauseScan());
    EXPECT_TRUE(g.s.Sim().State().paused);
    EXPECT_FALSE(g.m.GestionPauseScan()); // sent once, not once per poll
    EXPECT_EQ(Pauses(g), 1);

    // Must come before the wait, since the held treatments loop until the flag is true.
    libre = true;
    g.m.AttenteFinScan();
    EXPECT_FALSE(g.m.GestionPauseScan());
    EXPECT_FALSE(g.s.Sim().State().paused);
    // The log was not cleared since the pause, so this counts the pause and the resume.
    EXPECT_EQ(Pauses(g), 2);
}

TEST(ManagerCycle, APhotoWhoseTreatmentThrowsRaisesABugErrorAndLeavesItsQueue)
{
    // Its exception is raised on the treatment thread, where an uncaught one would end the whole
    // program.
    struct CPhotoCassee : CPhotoParametree
    {
        using CPhotoParametree::CPhotoParametree;
        bool TraitementDonneesDefere(bool) override { throw std::runtime_error("cassée"); }
    };
    Manager g;
    g.s.Scanner().Affecte_Resolution(2);
    CPhotoCassee cassee(0, 0, 0);
    CPhotoParametree suivante(1, 0, 0);
    g.m.AjoutePhotoATraiter(&cassee);
    g.m.AjoutePhotoATraiter(&suivante);
    EXPECT_TRUE(g.m.AttenteFinScan()); // the thread goes on with the next photo
    EXPECT_EQ(g.s.Scanner().GetGS_Error(), 0xC001);
    EXPECT_TRUE(ContientTrace(g.s.Textes(), "(cassée)"));
}

TEST(ManagerCycle, TheBlackLevelLutIsWrittenOncePerSetAndAgainForEveryNewScan)
{
    Manager g;
    g.s.Scanner().Affecte_Resolution(2);
    CPhotoParametree a(0, 0, 1000);
    CPhotoParametree b(2, 2000, 3000);
    // The second pass uses the same photos and sets, so the write it expects can only come from
    // the start of a new scan.
    for (int scan = 0; scan < 2; ++scan)
    {
        g.m.Donne_PhotoBlocManager().New(1, 2, 32000, nullptr, 0);
        g.m.Donne_PhotoBlocManager().Ajoute(&a);
        g.m.Donne_PhotoBlocManager().Ajoute(&b);
        // A value other than the expected 2, so the check below fails if it is merely kept.
        g.m.Affecte_SetDsnuCourant(0); // the DSNU table the last scan's treatment computed
        g.s.Sim().ClearReceived();
        ASSERT_TRUE(g.m.EnvoieParametresSCSIBlocCourant());
        // Counting also clears the log, so the next count covers the second block alone.
        EXPECT_GT(EcrituresLut(g), 0) << scan;
        EXPECT_EQ(g.m.Donne_SetDsnuCourant(), 2) << scan; // computed afresh for this scan
        g.m.Donne_PhotoBlocManager().Avance();
        ASSERT_TRUE(g.m.EnvoieParametresSCSIBlocCourant());
        EXPECT_EQ(EcrituresLut(g), 0) << scan; // the same set as the block before
    }
}

// Two scanners of one host scanning side by side: each block finds in its own scanner the LUT of its
// photos' set, whatever the other scanner wrote into its own memory in between.
TEST(ManagerCycle, EachScannerHoldsTheBlackLevelLutOfItsOwnBlocks)
{
    Manager un;
    Manager deux;
    CPhotoParametree surex(0, 0, 1000);
    CPhotoParametree normale(2, 2000, 3000);
    CPhotoParametree autre(0, 0, 1000);
    // The other two photos keep set 0.
    surex.AffecteSetCalibration(1);
    for (Manager* g : {&un, &deux})
    {
        g->s.Scanner().Affecte_Resolution(2);
        g->m.Donne_PhotoBlocManager().New(1, 2, 32000, nullptr, 0);
    }
    un.m.Donne_PhotoBlocManager().Ajoute(&surex);
    un.m.Donne_PhotoBlocManager().Ajoute(&normale);
    deux.m.Donne_PhotoBlocManager().Ajoute(&autre);

    ASSERT_TRUE(un.m.EnvoieParametresSCSIBlocCourant());
    EXPECT_GT(EcrituresLut(un), 0); // set 1
    ASSERT_TRUE(deux.m.EnvoieParametresSCSIBlocCourant());
    EXPECT_GT(EcrituresLut(deux), 0); // set 0, in the second scanner
    un.m.Donne_PhotoBlocManager().Avance();
    ASSERT_TRUE(un.m.EnvoieParametresSCSIBlocCourant());
    // The writes go set 1 to un, set 0 to deux, then set 0 to un. If the last set written were
    // remembered for both scanners together, the third would look already done and be skipped.
    EXPECT_GT(EcrituresLut(un), 0) << "the first scanner still holds set 1's LUT";
}
