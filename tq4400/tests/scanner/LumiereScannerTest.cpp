/*
 * Runs the light path of the whole scanner object on a simulator: filter disk, lamp voltage,
 * stability wait, fixed acquisition and gain check. Most tests clear the simulator's log, make a
 * call and compare the orders received with the expected list. The scanner remembers the filter
 * position, the lamp voltage and whether the light is stable, and leaves out orders it finds
 * needless, so the sequence of calls inside a test decides what is sent.
 */
#include "ScannerObjetTestSupport.h"

#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ResultatCalibration.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The parameter of every block of one control command received since the last clear.
std::vector<std::uint32_t> Ordres(scannersim::SimScanner& sim, std::uint8_t commande, bool donnees)
{
    std::vector<std::uint32_t> ordres;
    // Byte 2 of the block identifies the command and byte 3 is its parameter, which is why blocks
    // of three bytes or fewer are passed over.
    for (const auto& bloc : sim.Received())
        if (bloc.function == 0x1002 && bloc.block.size() > 3 && bloc.block[2] == commande)
        {
            std::uint32_t valeur = bloc.block[3];
            // A filter position such as 142 fits in the block's single byte, but a lamp voltage
            // such as 19000 does not and is taken from the first four data bytes. The copy avoids
            // reading a possibly misaligned integer in place.
            if (donnees && bloc.dataIn.size() >= 4)
                std::memcpy(&valeur, bloc.dataIn.data(), 4);
            ordres.push_back(valeur);
        }
    return ordres;
}

constexpr std::uint8_t FL_POSITION = 0x20;
constexpr std::uint8_t FL_LAMPE = 0x23;

} // namespace

TEST(LumiereScanner, TheFilterHomesOnItsFirstMoveAndStaysPutForTheSamePosition)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    s.Sim().ClearReceived();
    ASSERT_TRUE(scanner.CTL_PositionFiltre(3, false, true));
    // With the position still unknown, the disk is first sent to its reference at 0 and only then
    // to 44, the place of filter 3.
    EXPECT_EQ(Ordres(s.Sim(), FL_POSITION, false), (std::vector<std::uint32_t>{0, 44}));

    s.Sim().ClearReceived();
    ASSERT_TRUE(scanner.CTL_PositionFiltre(3, false, true));
    EXPECT_TRUE(Ordres(s.Sim(), FL_POSITION, false).empty());
    EXPECT_TRUE(ContientTrace(s.Textes(), "-Dbg ScanFiltre Filtre Deja positionné"));

    // Makes the scanner forget where the disk is, so the same request is no longer skipped and
    // homes again.
    scanner.ForcePositionFiltre(); // as after a reset
    ASSERT_TRUE(scanner.CTL_PositionFiltre(3, false, true));
    EXPECT_EQ(Ordres(s.Sim(), FL_POSITION, false), (std::vector<std::uint32_t>{0, 44}));

    s.Sim().ClearReceived();
    ASSERT_TRUE(scanner.CTL_PositionFiltre(4, false, true));
    ASSERT_TRUE(scanner.CTL_PositionFiltre(5, false, true));
    ASSERT_TRUE(scanner.CTL_PositionFiltreObture(false, true));
    // Once the position is known, moves go straight to their target without passing by 0. The
    // final 0 is the shutter position itself, not a homing.
    EXPECT_EQ(Ordres(s.Sim(), FL_POSITION, false), (std::vector<std::uint32_t>{94, 142, 0}));
}

TEST(LumiereScanner, AFilterMoveThatFailedIsMadeAgainFromItsHome)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    ASSERT_TRUE(scanner.CTL_PositionFiltre(4, false, true));
    s.Sim().FailCommand(0x1002, FL_POSITION);
    EXPECT_FALSE(scanner.CTL_PositionFiltre(3, false, true));
    // Clears the error left by the failed move, so that the retry starts without one pending.
    scanner.SetGS_Error(0, 0);

    s.Sim().ClearReceived();
    ASSERT_TRUE(scanner.CTL_PositionFiltre(3, false, true));
    // After a failure the disk could be anywhere, so the remembered position 4 is no longer relied
    // on and the move begins at 0 again.
    EXPECT_EQ(Ordres(s.Sim(), FL_POSITION, false), (std::vector<std::uint32_t>{0, 44}));
}

TEST(LumiereScanner, TheDiskMotorsPeriodIsKeptAndSetsTheDisksSpeed)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    // Homes the disk first, so that the first timed move also starts from the reference.
    ASSERT_TRUE(scanner.CTL_PositionFiltreObture(false, true));
    // The time one move of 100 steps from the reference takes, as the simulator plans it.
    const auto move = [&s, &scanner]
    {
        const std::uint64_t depart = s.Sim().Now();
        EXPECT_TRUE(scanner.FL_Control_Position(100));
        // The arrival time is read as soon as the order is accepted, giving the planned duration
        // without waiting for the move.
        const std::uint64_t duree = s.Sim().State().filterArriveAt - depart;
        EXPECT_TRUE(scanner.FL_Control_Position(0));
        // Waits for the return to 0 to finish, up to 100 times 100 ms, as filterArriveAt goes back
        // to 0 once the disk has stopped. Otherwise the next move would start from a disk still
        // turning.
        for (int i = 0; i < 100 && s.Sim().State().filterArriveAt != 0; ++i)
            Sleep(100);
        return duree;
    };
    ASSERT_TRUE(scanner.CTL_PeriodeFiltre(60));
    EXPECT_EQ(s.Sim().State().filterPeriod, 60u);
    EXPECT_EQ(s.Sim().State().spiRegs.at(2)[2], 60u);
    const std::uint64_t rapide = move();
    ASSERT_TRUE(scanner.CTL_PeriodeFiltre(240));
    EXPECT_EQ(s.Sim().State().filterPeriod, 240u);
    const std::uint64_t lent = move();
    // 300 ms to start, then 100 steps of 1 ms at a period of 60 and of 4 ms at 240 (the exchange
    // itself may take a few ms).
    EXPECT_GE(rapide, 400u);
    EXPECT_LT(rapide, 420u);
    EXPECT_GE(lent, 700u);
    EXPECT_LT(lent, 720u);

    s.Sim().FailCommand(0x1002, 0x10);
    EXPECT_FALSE(scanner.CTL_PeriodeFiltre(120));
    // The refused order leaves the previous period in force.
    EXPECT_EQ(s.Sim().State().filterPeriod, 240u);
}

TEST(LumiereScanner, AColdLampIsWarmedUpThroughTwelveVolts)
{
    struct Cas
    {
        std::uint32_t depuis;
        std::vector<std::uint32_t> ordres;
    };
    // From 9000 mV the lamp stops at 12000 before 19000, while from 15000 it goes there directly.
    for (const Cas& c : {Cas{9000, {12000, 19000}}, Cas{15000, {19000}}})
    {
        ScannerSimule s;
        ASSERT_TRUE(s.Scanner().Lamp_Set(c.depuis, false));
        s.Sim().ClearReceived();
        const std::uint64_t debut = GetTickCount64();
        ASSERT_TRUE(s.Scanner().CTL_LampeVoltage(19000, false));
        EXPECT_EQ(Ordres(s.Sim(), FL_LAMPE, true), c.ordres) << c.depuis;
        // Checks both directions: at least a second passes when there is an intermediate step, and
        // less when there is none.
        EXPECT_EQ(GetTickCount64() - debut >= 1000, c.ordres.size() == 2) << c.depuis;
        // A voltage change marks the light as unstable, even though the call itself succeeded.
        EXPECT_FALSE(s.Scanner().EstLampeStable());
        s.Sim().ClearReceived();
        ASSERT_TRUE(s.Scanner().CTL_LampeVoltage(19000, false)); // already there
        EXPECT_TRUE(Ordres(s.Sim(), FL_LAMPE, true).empty());
    }
}

TEST(LumiereScanner, TheMediaChoosesTheLampVoltageAndTheFilter)
{
    ScannerSimule s;
    s.Scanner().Affecte_Media(2);
    s.Sim().ClearReceived();
    ASSERT_TRUE(s.Scanner().CTL_LampeVoltageMedia(false));
    ASSERT_TRUE(s.Scanner().CTL_PositionFiltreMedia(false, true));
    // Positive film uses the negative voltage unless it has its own, and the slide filter.
    EXPECT_EQ(Ordres(s.Sim(), FL_LAMPE, true).back(), 19000u);
    // Only the last order counts, since a homing to 0 may come before it. Position 142 is the one
    // that filter 5 gave in the first test.
    EXPECT_EQ(Ordres(s.Sim(), FL_POSITION, false).back(), 142u);
}

TEST(LumiereScanner, TheStabilityWaitRunsOnlyAfterAChange)
{
    ScannerSimule s;
    // A new scanner counts as unstable, so this first call really waits; the second finds the
    // light stable and sends nothing.
    ASSERT_TRUE(s.Scanner().AttenteStabilisationLampe(5, 2, 0.1, "essai"));
    EXPECT_TRUE(ContientTrace(s.Textes(), "-Inf ScanCalib AttenteStabilisationLampe(essai) Fin en"));
    s.Sim().ClearReceived();
    ASSERT_TRUE(s.Scanner().AttenteStabilisationLampe(5, 2, 0.1, "essai"));
    EXPECT_TRUE(s.Sim().ReceivedText().empty());
    ASSERT_TRUE(s.Scanner().CTL_PositionFiltre(3, false, true));
    // Moving the filter also cancels stability, although the lamp voltage has not changed.
    EXPECT_FALSE(s.Scanner().EstLampeStable());
}

namespace
{

// A fixed acquisition of 100 lines of 2000 pixels on a simulated scanner, into the buffer given.
bool AcquisitionFixe(ScannerSimule& s, TamponAcquisition& tampon, int& pixels)
{
    ResultatCalibration resultat(s.Scanner().Donne_GestionDonnees()->Donne_OffsetsADC(),
                                 s.Scanner().Donne_GestionDonnees()->Donne_GainsADCGlobaux());
    resultat.timings[0] = s.Scanner().Donne_GestionDonnees()->Donne_TimingsCCD(1, 0);
    // The line runs from 400 to 2400, which gives the 2000 pixels returned through the pointer.
    resultat.timings[0].dwHBlankD = 400;
    resultat.timings[0].dwHBlankF = 2400;
    resultat.consignes[0].dwConsigne = 2000;
    return s.Scanner().AcquisitionFixe(0, 1, 100, resultat, 0, &pixels, tampon, false);
}

} // namespace

// The buffer is not cleared first: whatever it held, a read leaves exactly the lines read (whole blocks),
// and a read that fails leaves it empty.
TEST(LumiereScanner, AFixedAcquisitionReadsWholeBlocksOverWhateverItsBufferHeld)
{
    // The expected bytes come from a separate scanner with an initially empty buffer, so the
    // comparison relies on two simulators giving the same data for the same settings.
    ScannerSimule reference;
    TamponAcquisition attendu;
    int pixels = 0;
    ASSERT_TRUE(AcquisitionFixe(reference, attendu, pixels));
    EXPECT_EQ(pixels, 2000);
    // 25 blocks of 32768 bytes: the size is rounded up to whole blocks, so a caller can find more
    // than the 100 lines asked for.
    EXPECT_EQ(attendu.size(), 819200u); // 25 blocks: 102 lines

    struct SCas
    {
        const char* nom;
        std::size_t avant; // bytes the buffer held, all 0xA5
        bool panne;
    };
    // The larger buffer, 1048576 bytes, must shrink to 819200, and any leftover 0xA5 would break
    // the equality.
    for (const SCas& c : {SCas{"empty", 0, false}, SCas{"as large", 819200, false},
                          SCas{"larger", 1u << 20, false}, SCas{"read fails", 819200, true}})
    {
        SCOPED_TRACE(c.nom);
        ScannerSimule s;
        TamponAcquisition tampon(c.avant, 0xA5);
        // Fails partway through the read, when the buffer could already hold some blocks; it must
        // still come back empty, not partly filled.
        if (c.panne)
            s.Sim().FailReadChunk(3);
        EXPECT_EQ(AcquisitionFixe(s, tampon, pixels), !c.panne);
        if (c.panne)
            EXPECT_TRUE(tampon.empty());
        else
            EXPECT_TRUE(tampon == attendu);
    }
}

TEST(LumiereScanner, GainsThatDoNotReadBackAreACommunicationError)
{
    ScannerSimule s;
    GainsADC attendus;
    // A gain the scanner was not given, so reading back and comparing has to fail.
    attendus.dwGainG = 77;
    EXPECT_FALSE(s.Scanner().LectureGainsADC(attendus));
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0xC002);
    EXPECT_TRUE(ContientTrace(s.Textes(), "#ERR ScanAcqBuf L'acex na pas les bons gains"));
}

TEST(LumiereScanner, ScanMasksFollowTheirPrescan)
{
    ScannerSimule s;
    EXPECT_EQ(s.Scanner().Donne_MasqueScan(4), 1);
    EXPECT_EQ(s.Scanner().Donne_MasqueScan(8), 2);
    // Prescan masks 4 and 8 lead to scan masks 1 and 2. Mask 1 is not a prescan: the call still
    // returns 2, and only the trace reports the invalid value.
    EXPECT_EQ(s.Scanner().Donne_MasqueScan(1), 2);
    EXPECT_TRUE(ContientTrace(s.Textes(), "#ERR CALRSA Resolution invalide 1"));
}
