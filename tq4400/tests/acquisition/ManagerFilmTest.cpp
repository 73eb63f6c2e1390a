/*
 * Tests the film movements the manager orders: engagement, perforation search, partial winding
 * back and ejection. The simulator either answers the state reads itself or returns a scripted
 * list of states, which lets a test force a failure, an unknown state or a movement that never
 * ends. Each outcome is checked through the return value and, depending on the test, the trace,
 * the scanner error, the motor or lamp state and the commands sent.
 */
#include "acquisition/ManagerDonneesPhoto.h"

#include "PhotoDeTest.h"
#include "carriers/PasseVue.h"
#include "scanner/ScannerObjetTestSupport.h"

#include <gtest/gtest.h>

namespace
{

constexpr std::uint32_t STATUT = 0x1003;
// These codes select which state read is scripted, or made to fail together with STATUT.
constexpr std::uint8_t ETAT_ENGAGEMENT = 0x52;
constexpr std::uint8_t ETAT_DEGAGEMENT = 0x54;
constexpr std::uint8_t ETAT_PERFO = 0x56;

// The scanner object on the simulator with a carrier made current and a manager of its own.
class FilmGere
{
  public:
    // The simulator's carrier and the scanner object's current one are set separately, so the two
    // arguments must agree: type 1 goes with SimCarrier::Aps.
    explicit FilmGere(int type, scannersim::SimCarrier carrier = scannersim::SimCarrier::Film135)
    {
        s.Sim().InsertCarrier(carrier);
        s.Scanner().Affecte_PasseVueCourante(s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(type));
    }
    bool Trace(const std::string& texte) { return ContientTrace(s.Textes(), texte); }
    // Must stay ahead of m, which is built from this scanner's address.
    ScannerSimule s;
    CManagerDonneesPhoto m{&s.Scanner()};
};

} // namespace

TEST(ManagerFilm, StripsNeedNeitherEngagementNorPerforationSearch)
{
    FilmGere f(0);
    EXPECT_TRUE(f.m.EngagementFilm());
    EXPECT_TRUE(f.m.RecherchePerfo(false));
    EXPECT_TRUE(f.Trace("Engage sans cartouche"));
    EXPECT_TRUE(f.Trace("Recherche Perfo sans cartouche"));
}

TEST(ManagerFilm, AnApsFilmIsEngagedUntilTheControllerSaysSoAndFailsOnAFailureState)
{
    struct Cas
    {
        std::vector<std::uint32_t> etats; // scripted answers of the state read, none: the simulator's own
        bool echoueLecture;
        bool resultat;
        const char* trace;
    };
    // State 11 means the engagement is still running, so {11, 13} is read twice before it fails.
    // States 16 and 12 fail at once, the latter as an unknown state whose number goes into the
    // trace.
    const Cas cas[] = {
        {{}, false, true, "MT_APS_ENGAGE_TERMINE"},
        {{11, 13}, false, false, "MT_APS_ENGAGE_TIMEOUT_PURGE"},
        {{16}, false, false, "MT_APS_ENGAGE_DOOR_CLOSED"},
        {{12}, false, false, "MT_APS_ENGAGE_INCONNU=12"},
        {{}, true, false, "MT_APS_Status_EtatEngagement() failed"},
    };
    for (const Cas& c : cas)
    {
        FilmGere f(1, scannersim::SimCarrier::Aps);
        f.s.Sim().SetCartridge(true);
        if (!c.etats.empty())
            f.s.Sim().ScriptStatus(ETAT_ENGAGEMENT, c.etats);
        // Makes the read itself fail, which is traced differently from a state that reports a
        // failure.
        if (c.echoueLecture)
            f.s.Sim().FailCommand(STATUT, ETAT_ENGAGEMENT, 1);
        EXPECT_EQ(f.m.EngagementFilm(), c.resultat) << c.trace;
        EXPECT_TRUE(f.Trace("Engage en cartouche"));
        EXPECT_TRUE(f.Trace(c.trace)) << c.trace;
    }
}

TEST(ManagerFilm, AnEngagementThatNeverEndsStopsAfterAMinuteWithTheMotorsOff)
{
    FilmGere f(1, scannersim::SimCarrier::Aps);
    f.s.Sim().SetCartridge(true);
    // A long run of the running state, so that the time limit ends the wait and not the end of the
    // script.
    f.s.Sim().ScriptStatus(ETAT_ENGAGEMENT, std::vector<std::uint32_t>(1000, 11));
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(f.m.EngagementFilm());
    // Only a lower bound: the wait must not be given up early, and a slow machine does not fail
    // the test.
    EXPECT_GE(GetTickCount64() - debut, 60000u);
    EXPECT_EQ(f.s.Scanner().GetGS_Error(), 0xC003);
    EXPECT_FALSE(f.s.Sim().State().motorOn);
}

TEST(ManagerFilm, AnUnlistedPerforationStateIsAScannerErrorButStateZeroIsNot)
{
    for (std::uint32_t etat : {0u, 7u})
    {
        FilmGere f(1, scannersim::SimCarrier::Aps);
        f.s.Sim().SetCartridge(true);
        f.s.Sim().ScriptStatus(ETAT_PERFO, {etat});
        EXPECT_FALSE(f.m.RecherchePerfo(false));
        EXPECT_TRUE(f.Trace("MT_RECHERCHE_PERFO_INCONNU=" + std::to_string(etat)));
        // Both states fail the search and are traced as unknown, but 7 also raises 0xC003 while 0
        // leaves the error clear.
        EXPECT_EQ(f.s.Scanner().GetGS_Error(), etat == 0 ? 0 : 0xC003);
    }
}

// A search the controller never ends stops as the engagement does, and the trace says why; a state that
// cannot be read fails the search.
TEST(ManagerFilm, APerforationSearchThatNeverEndsStopsAfterAMinuteAndSaysSo)
{
    FilmGere f(1, scannersim::SimCarrier::Aps);
    f.s.Sim().SetCartridge(true);
    // State 3 is the search still in progress.
    f.s.Sim().ScriptStatus(ETAT_PERFO, std::vector<std::uint32_t>(1000, 3));
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(f.m.RecherchePerfo(false));
    EXPECT_GE(GetTickCount64() - debut, 60000u);
    EXPECT_EQ(f.s.Scanner().GetGS_Error(), 0xC003);
    EXPECT_FALSE(f.s.Sim().State().motorOn);
    EXPECT_TRUE(f.Trace("Timeout lors de la recherche perfo"));

    // A fresh scanner, because the first one still carries its timeout error.
    FilmGere g(1, scannersim::SimCarrier::Aps);
    g.s.Sim().SetCartridge(true);
    g.s.Sim().FailCommand(STATUT, ETAT_PERFO, 1);
    EXPECT_FALSE(g.m.RecherchePerfo(false));
    EXPECT_TRUE(g.Trace("MT_APS_Status_Recherche_Perfo() failed"));
}

TEST(ManagerFilm, TheFilmIsPartlyWoundBackToMinus8000BeforeAPerforationSearchUnlessTheMotorRunsOutwards)
{
    // Direction 0 expects one positioning command and both traces, direction 1 none of them.
    for (int direction : {0, 1})
    {
        FilmGere f(1, scannersim::SimCarrier::Aps);
        CPhotoParametree photo(0, 1000, 2000);
        f.m.Donne_PhotoBlocManager().New(1, 8, 32000, nullptr, 1);
        f.m.Donne_PhotoBlocManager().Ajoute(&photo);
        ConsignesPV consignes;
        consignes.dwDirection = direction;
        f.s.Scanner().Donne_GestionDonnees()->Affecte_ConsignesPV(f.s.Scanner().Donne_MasqueResolution(), 1,
                                                                  consignes);
        // Drops the commands of the setup, so that only those of the positioning are counted.
        f.s.Sim().ClearReceived();
        EXPECT_TRUE(f.m.GestionPositionFilmAPS(false, true));
        int positionnements = 0;
        for (const std::string& ligne : f.s.Sim().ReceivedText())
            positionnements += ligne.rfind("CTL 58 ", 0) == 0;
        EXPECT_EQ(positionnements, direction == 0 ? 1 : 0);
        EXPECT_EQ(f.Trace("Dégagement partiel du film (--> -8000)"), direction == 0);
        EXPECT_EQ(f.Trace("Fin dégagement partiel..."), direction == 0);
    }
}

TEST(ManagerFilm, ADisengagementThatNeverEndsStopsAfterAMinuteWithAScannerError)
{
    FilmGere f(1, scannersim::SimCarrier::Aps);
    // 105 plays the part for the disengagement that 11 plays for the engagement.
    f.s.Sim().ScriptStatus(ETAT_DEGAGEMENT, std::vector<std::uint32_t>(1000, 105));
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(f.m.DegagementFilm());
    EXPECT_GE(GetTickCount64() - debut, 60000u);
    EXPECT_EQ(f.s.Scanner().GetGS_Error(), 0xC003);
    EXPECT_TRUE(f.Trace("Timeout lors du dégagement"));
}

TEST(ManagerFilm, AfterAPrescanOnlyTheLampGoesOffWhileAForcedEndEjectsTheStrip)
{
    for (bool force : {false, true})
    {
        FilmGere f(0);
        // The prescan resolution is what makes the unforced end keep the strip.
        f.s.Scanner().Affecte_Resolution(4); // middle prescan
        ASSERT_TRUE(f.m.LampOffAndEjectFilm(force));
        // The lamp is commanded to 0 mV in both cases.
        EXPECT_EQ(f.s.Sim().State().lamp.cmdMillivolt, 0u);
        // Mode 6 is the ejection, expected only when the end is forced.
        EXPECT_EQ(f.s.Sim().State().mode == 6, force) << force;
    }
}
