/*
 * Runs the carriers' film presence, insertion and ejection actions on a simulated scanner. A test
 * takes a carrier from the scanner's data manager, calls an action and compares its result with
 * the simulator's registers, motor state and received traffic. Errors are kept on the scanner
 * object, so they are read there, apart from the action's own return value.
 */
#include "carriers/PasseVue.h"

#include "runtime/ModeDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerObjetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

scannersim::SimProfile ProfilAps(std::uint32_t version)
{
    scannersim::SimProfile profil = testsupport::sim_profile("running");
    profil.versions[7][0] = version; // the APS carrier's software version: register 1 of its module
    return profil;
}

// A module without any registers reads as 0, so a register never written and one written with 0
// look the same here.
std::uint8_t RegistrePasseVue(const scannersim::SimScanner& sim, std::uint8_t registre)
{
    const auto& regs = sim.State().spiRegs;
    const auto module = regs.find(0);
    return module == regs.end() ? 0 : module->second[registre];
}

} // namespace

TEST(PasseVueActions, TheApsCarrierRefusesSoftwareOlderThanVersion21)
{
    struct Cas
    {
        std::uint32_t version;
        int resultat;
        // 300 is 256 + 44, so 44 is the byte expected in register 1. With version 20 the refusal
        // comes before the threshold is sent and the register stays 0.
        std::uint8_t seuilEcrit;
    };
    for (const Cas& cas : {Cas{20, 0xC010, 0}, Cas{21, 0, 44}})
    {
        ScannerSimule s(ProfilAps(cas.version));
        s.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
        CPasseVue* aps = s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(1);
        aps->Donne_Parametres()->Affecte_SeuilDetectionFilm(300); // only its low byte goes out
        bool present = false;
        EXPECT_EQ(aps->Donne_PresenceFilm(present), cas.resultat) << cas.version;
        EXPECT_EQ(RegistrePasseVue(s.Sim(), 1), cas.seuilEcrit) << cas.version;
        EXPECT_EQ(s.Scanner().GetGS_Error(), cas.resultat);
        EXPECT_EQ(ContientTrace(s.Textes(), "GS_ERROR_SW_APS_SOFT_INCOMPATIBLE (v20 < v21)"),
                  cas.version == 20);
    }
}

TEST(PasseVueActions, FilmPresenceReadsTheDetectionBitAndAFailedExchangeIsACommunicationFailure)
{
    ScannerSimule s;
    CPasseVue* p135 = s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(0);
    // Starting from true shows that the call itself clears the flag when no film is there.
    bool present = true;
    EXPECT_EQ(p135->Donne_PresenceFilm(present), 0);
    EXPECT_FALSE(present); // register 2 holds 0
    EXPECT_EQ(RegistrePasseVue(s.Sim(), 0), 255);

    s.Sim().Disconnect();
    present = false;
    EXPECT_EQ(p135->Donne_PresenceFilm(present), 0xC002);
    EXPECT_FALSE(present);
    EXPECT_TRUE(ContientTrace(s.Textes(), "SPI_Control_EcritureReg() failed"));
}

TEST(PasseVueActions, InsertionClearsThePendingErrorSendsTheIntensityRecordAndSetsNegativeMedia)
{
    for (int type : {0, 1, 2})
    {
        ScannerSimule s;
        CGestionDonnees& gestion = *s.Scanner().Donne_GestionDonnees();
        ParamAcqIntensite info;
        // Each type gets its own value, 40, 41 or 42, so the record received must be the one of
        // the carrier under test.
        info.NB_IGNORE = 40 + type;
        gestion.Donne_PasseVue(type)->Donne_Parametres()->Affecte_ParamAcqIntensite(info);
        s.Scanner().Affecte_Media(2);
        s.Scanner().SetGS_Error(0xC00F, 4);

        ASSERT_TRUE(gestion.Donne_PasseVue(type)->ActionInsertion()) << type;
        EXPECT_EQ(s.Scanner().GetGS_Error(), 0);
        EXPECT_EQ(s.Scanner().Donne_Media(), 1);
        ParamAcqIntensite recu;
        // The simulator holds the record as raw bytes in the structure's own layout, so changing
        // the fields of ParamAcqIntensite also changes what is sent.
        std::memcpy(&recu, s.Sim().State().acqInfo.data(), sizeof recu);
        EXPECT_EQ(recu.NB_IGNORE, 40 + type);
        EXPECT_EQ(RegistrePasseVue(s.Sim(), 2), type == 1 ? 128 : 0); // only the APS carrier arms it
        EXPECT_TRUE(ContientTrace(s.Textes(), "on élimine une erreur"));
    }
}

TEST(PasseVueActions, AFailedInsertionLeavesTheMediaAsItWas)
{
    ScannerSimule s;
    // Media 2 differs from the 1 that a successful insertion sets, so a change made despite the
    // failure would show.
    s.Scanner().Affecte_Media(2);
    s.Sim().Disconnect();
    EXPECT_FALSE(s.Scanner().Donne_GestionDonnees()->Donne_PasseVue(2)->ActionInsertion());
    EXPECT_EQ(s.Scanner().Donne_Media(), 2);
    EXPECT_TRUE(ContientTrace(s.Textes(), "Writting Current Acquisition Infos Failed"));
}

TEST(PasseVueActions, EjectionWindsTheStripBackInTheDebugCycleAndEjectsOtherwise)
{
    for (bool debug : {false, true})
    {
        ScannerSimule s;
        CGestionDonnees& gestion = *s.Scanner().Donne_GestionDonnees();
        gestion.Affecte_ModeDebug(debug ? MODE_DEBUG_CYCLE_PRESCAN_SCAN : 0);
        ASSERT_TRUE(gestion.Donne_PasseVue(0)->ActionEjection());
        // An ejection runs the film motor out of the carrier.
        EXPECT_EQ(s.Sim().State().motorTarget, debug ? -2000 : -10000);
        // The debug cycle only winds back, to -2000, and must not put the simulator in mode 6,
        // which goes with the full -10000 run.
        EXPECT_EQ(s.Sim().State().mode == 6, !debug);
        // The APS film goes back through its cartridge: the carrier itself only traces.
        s.Sim().ClearReceived();
        EXPECT_TRUE(gestion.Donne_PasseVue(1)->ActionEjection());
        EXPECT_TRUE(s.Sim().Received().empty());
    }
}
