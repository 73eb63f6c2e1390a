/*
 * Checks, command by command, the bytes that the driver sends to a simulated scanner. One list of
 * cases, kCas, feeds the tests: each case pairs a driver call with the function number and block
 * it must produce, and the helpers above the list build those blocks independently of the driver.
 * The parameterised tests take the cases one at a time, first against what a fresh simulated
 * scanner received, then against the driver's own command table. The table tests work the other
 * way and require a case for each table row. The last test plays the control and status cases in
 * list order on a single scanner and compares the traffic with a stored log, so the order of the
 * list matters as well as its content.
 */
#include "ScannerDeTest.h"

#include "GoldenTraffic.h"
#include "SimulatedScanners.h"

#include "link/CommandTable.h"

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{

using Octets = std::vector<std::uint8_t>;

// Builds the sixteen-byte form shared by control and status blocks. The command number is at byte
// 2, p1 at byte 3, p2 at bytes 6 to 9 and the length at bytes 10 to 13, both high byte first; the
// remaining bytes after the type are zero. A p2 of 0x12345678 gives 12 34 56 78, whatever the byte
// order of the machine running the test. TableRowDescribesTheBlock reads these same positions
// back, so the layout can't change here alone.
Octets Bloc16(std::uint8_t type, std::uint8_t cmd, std::uint8_t p1, std::uint32_t p2, std::uint32_t len)
{
    return {type,
            0,
            cmd,
            p1,
            0,
            0,
            static_cast<std::uint8_t>(p2 >> 24),
            static_cast<std::uint8_t>(p2 >> 16),
            static_cast<std::uint8_t>(p2 >> 8),
            static_cast<std::uint8_t>(p2),
            static_cast<std::uint8_t>(len >> 24),
            static_cast<std::uint8_t>(len >> 16),
            static_cast<std::uint8_t>(len >> 8),
            static_cast<std::uint8_t>(len),
            0,
            0};
}

// A control block, type 0x8B. The length defaults to 0 because a control without a data area
// carries its arguments in p1 and p2 alone; a control that sends data states its size.
Octets C(std::uint8_t cmd, std::uint8_t p1 = 0, std::uint32_t p2 = 0, std::uint32_t len = 0)
{
    return Bloc16(0x8B, cmd, p1, p2, len);
}

// A status block, type 0x89. The default length of 4 is one 32-bit word, the answer that the cases
// reading into mot or motSigne expect; larger answers state their size.
Octets S(std::uint8_t cmd, std::uint8_t p1 = 0, std::uint32_t p2 = 0, std::uint32_t len = 4)
{
    return Bloc16(0x89, cmd, p1, p2, len);
}

// A boot monitor block: six bytes, with the command number still at byte 2 but a length of a
// single byte, at byte 4. The length covers more than the caller's data for some commands:
// programming a line of 16 bytes is expected as 24, and one of 4 bytes as 12.
Octets M(std::uint8_t cmd, std::uint8_t value = 0, std::uint8_t len = 0)
{
    return {0x02, 0x00, cmd, value, len, 0x00};
}

// The block expected ahead of a polled command. It is the same block that the
// ERR_Status_ErreurScanner case expects when that status is asked for directly. It must stay above
// kCas and after the helper, in the same way as any other constant built at start-up.
const Octets kPoll = S(0x61, 0, 0, 36);

// Data areas large enough for any single command.
struct Zones
{
    // The longest transfer in the list is 64012 bytes, so 70000 leaves room for it. The constant
    // fill gives commands that send data the same content on every run, which the log comparison
    // depends on. A new case with a longer transfer needs a larger area.
    std::vector<std::uint8_t> octets = std::vector<std::uint8_t>(70000, 0x5A);
    std::uint32_t mot = 0;
    std::int32_t motSigne = 0;
    TimingsCCD timings;
    SRegistreSpi spi;
    SErreurPosition position;
    // Sixty-four entries of two bytes make the 128-byte length expected by the
    // SRAM_Control_Ecriture_Lut case.
    std::uint16_t entrees[64] = {};
    // Ten words are what the GEN_Status_SumG case reads: 10 times 4 gives its length of 40. The
    // cases that pass a capacity of 10 rely on this size too.
    std::uint32_t mots[10] = {};
};

// One driver call and what it must put on the wire. The same record is used to check the traffic
// and to check the driver's table, so a wrong expectation here shows up in both parameterised
// tests.
struct CasBloc
{
    // Becomes the name of the generated test, so it must be unique in the list. For the main case
    // of a command it must also equal the name in the driver's table, because the coverage test
    // matches on it.
    const char* nom;
    // Kept apart from the name so that a second case, such as GEN_Control_PauseScanOff, can still
    // point to the table row of GEN_Control_PauseScan.
    eCommande commande;
    // Takes the scanner and the data areas as arguments, so one case can run on a scanner of its
    // own or on one shared with the whole list. The tests discard the returned value: what counts
    // is the traffic.
    std::function<bool(CScannerDeTest&, Zones&)> appel;
    std::uint32_t fonction;
    Octets bloc; // the command's first block, after the poll when there is one
    // Checked twice: against the extra block received before the command, and against the flag in
    // the command's table row.
    bool poll;
    // Counts the command's own blocks, without the poll. Only the first of them is compared byte
    // for byte; the others are merely counted.
    std::size_t echanges = 1;
};

// GoogleTest prints a parameter through this operator when a test fails. Without it the report
// would show the raw bytes of the structure instead of the command's name.
std::ostream& operator<<(std::ostream& os, const CasBloc& c)
{
    return os << c.nom;
}

// A case named after the command it sends; VARIANTE names a second case of one command.
// clang-format off
#define VARIANTE(nom, commande, expr, fonction, bloc, poll)                                                  \
    CasBloc{#nom, eCommande::commande,                                                                           \
        [](CScannerDeTest& s, [[maybe_unused]] Zones& z) { return static_cast<bool>(expr); }, fonction, bloc, poll}
// clang-format on
#define CAS(nom, expr, fonction, bloc, poll) VARIANTE(nom, nom, expr, fonction, bloc, poll)

// A command that sends more than one block.
CasBloc Echanges(std::size_t n, CasBloc cas)
{
    // The case came in by value, so this changes a copy, which then goes into the list.
    cas.echanges = n;
    return cas;
}

// The function numbers that the simulator records with each block. They also tell which form a
// block has: six bytes for MON, sixteen for CTL and STA. TableRowDescribesTheBlock derives the
// table's direction from them and takes anything other than MON or CTL as a status.
constexpr std::uint32_t MON = 0x1001;
constexpr std::uint32_t CTL = 0x1002;
constexpr std::uint32_t STA = 0x1003;

// The expected values are written out by hand, not computed from the driver. A negative argument
// appears in two's complement: position -1500 is 0xFFFFFA24. Some commands pack two arguments into
// p2: register 0x15 with value 0xA7 gives 0xA715, and a count of 2 starting at 3 gives 0x02000003.
// Others keep only the low byte of a register number, so 0x115 is sent as 0x15. Adding, moving or
// changing a control or status case also changes the traffic compared with command_set.log.
const std::vector<CasBloc> kCas = {
    // Link and monitor commands.
    CAS(Ping, s.Ping(), CTL, C(0x00), false),
    CAS(CPU_Monitor_ProgramLine, s.CPU_Monitor_ProgramLine(0x1000, 16, z.octets.data()), MON, M(0, 0, 24),
        false),
    CAS(CPU_Monitor_SDTR, s.CPU_Monitor_SDTR(), MON, M(1), false),
    CAS(CPU_Monitor_DoRam, s.CPU_Monitor_DoRam(), MON, M(2), false),
    CAS(CPU_Monitor_Reset, s.CPU_Monitor_Reset(), MON, M(3), false),
    CAS(ACEX_Monitor_ProgramLine, s.ACEX_Monitor_ProgramLine(0x20, 4, z.octets.data()), MON, M(4, 0, 12),
        false),
    CAS(ACEX_Monitor_Boot, s.ACEX_Monitor_Boot(), MON, M(5), false),
    CAS(Peripherique_Monitor_EcritureBloc, s.Peripherique_Monitor_EcritureBloc(true, 0, 2, z.octets.data()),
        MON, M(6, 1, 10), false),
    CAS(Peripherique_Monitor_Programme, s.Peripherique_Monitor_Programme(2), MON, M(7, 2), false),
    CAS(Peripherique_Monitor_Verifie, s.Peripherique_Monitor_Verifie(2), MON, M(8, 2), false),
    CAS(Peripherique_Monitor_EcritureEEPROM, s.Peripherique_Monitor_EcritureEEPROM(1, 0x10, 0x20), MON,
        M(9, 1, 2), false),
    CAS(Peripherique_Monitor_LectureEEPROM, s.Peripherique_Monitor_LectureEEPROM(1, 0x10, 0x20), MON,
        M(10, 1, 2), false),
    CAS(Peripherique_Monitor_EnvoiDonnees, s.Peripherique_Monitor_EnvoiDonnees(3, z.octets.data(), 5), MON,
        M(11, 3, 5), false),
    // The module answers the second signature poll.
    Echanges(3, CAS(Peripherique_Monitor_LectureSignature,
                    s.Peripherique_Monitor_LectureSignature(2, z.octets.data()), CTL, C(0x0D, 2), false)),
    // General controls.
    CAS(GEN_Control_Scan, s.GEN_Control_Scan(), CTL, C(0x01), true),
    CAS(GEN_Control_PauseScan, s.GEN_Control_PauseScan(true), CTL, C(0x01, 1, 1), true),
    VARIANTE(GEN_Control_PauseScanOff, GEN_Control_PauseScan, s.GEN_Control_PauseScan(false), CTL,
             C(0x01, 1, 0), true),
    CAS(GEN_Control_StopScan, s.GEN_Control_StopScan(), CTL, C(0x01, 2), true),
    CAS(GEN_Control_AnnuleScan, s.GEN_Control_AnnuleScan(), CTL, C(0x01, 3), true),
    CAS(GEN_Control_InfoDebug, s.GEN_Control_InfoDebug(5, z.octets.data()), CTL, C(0x02, 5, 0, 64), true),
    CAS(GEN_Control_ResolutionScan, s.GEN_Control_ResolutionScan(3), CTL, C(0x03, 3), true),
    CAS(GEN_Control_InitModeSimu, s.GEN_Control_InitModeSimu(7, 0x12345678), CTL, C(0x04, 7, 0x12345678),
        true),
    CAS(GEN_Control_ScanPhoto, s.GEN_Control_ScanPhoto(z.octets.data()), CTL, C(0x05, 0, 0, 132), true),
    CAS(GEN_Control_Test, s.GEN_Control_Test(9), CTL, C(0x06, 9), true),
    CAS(GEN_Control_Mode, s.GEN_Control_Mode(3), CTL, C(0x08, 3), true),
    CAS(GEN_Control_DebutBoucle, s.GEN_Control_DebutBoucle(), CTL, C(0x09, 1), true),
    CAS(GEN_Control_FinBoucle, s.GEN_Control_FinBoucle(), CTL, C(0x09, 0), true),
    CAS(TEST_SPI, s.TEST_SPI(4), CTL, C(0x0A, 4), false),
    CAS(GEN_Control_PC_Restarted, s.GEN_Control_PC_Restarted(), CTL, C(0x0B), false),
    CAS(GEN_Control_SetParam, s.GEN_Control_SetParam(2, 1000), CTL, C(0x0C, 2, 1000), true),
    CAS(GEN_Control_LBA, s.GEN_Control_LBA(1, 0xABCDEF), CTL, C(0x0E, 1, 0xABCDEF), true),
    // General statuses.
    CAS(GEN_Status_Version, s.GEN_Status_Version(&z.mot), STA, S(0x00), false),
    CAS(GEN_Status, s.GEN_Status(z.octets.data()), STA, S(0x01, 0, 0, 1232), true),
    CAS(GEN_Status_ScanPhoto, s.GEN_Status_ScanPhoto(2, &z.mot), STA, S(0x03, 2), true),
    CAS(GEN_Status_ScanEnCours, s.GEN_Status_ScanEnCours(&z.mot), STA, S(0x04), true),
    CAS(GEN_Status_EtatLectureDataScan, s.GEN_Status_EtatLectureDataScan(1, &z.mot), STA, S(0x05, 1), true),
    CAS(GEN_Status_InfoDebug, s.GEN_Status_InfoDebug(3, z.octets.data()), STA, S(0x06, 3, 0, 64), true),
    CAS(GEN_Status_ResolutionScan, s.GEN_Status_ResolutionScan(&z.mot), STA, S(0x07), true),
    CAS(GEN_Status_TailleDataScan, s.GEN_Status_TailleDataScan(1, &z.mot), STA, S(0x08, 1), true),
    CAS(GEN_Config, s.GEN_Config(z.octets.data()), STA, S(0x0A, 0, 0, 52), true),
    CAS(GEN_Status_SumG, s.GEN_Status_SumG({100, 110}, z.mots, 10), STA, S(0x0C, 10, 100, 40), true),
    // Peripherals, lamp, filter, film carrier.
    CAS(Peripherique_Control_Signature, s.Peripherique_Control_Signature(2), CTL, C(0x0B, 2), true),
    CAS(SPI_Control_EcritureReg, s.SPI_Control_EcritureReg(2, 0x15, 0xA7), CTL, C(0x10, 2, 0xA715), true),
    CAS(SPI_Control_LectureReg, s.SPI_Control_LectureReg(2, 0x115), CTL, C(0x11, 2, 0x15), true),
    CAS(FL_Control_Position, s.FL_Control_Position(4), CTL, C(0x20, 4), true),
    CAS(FL_Control_Lampe_Config, s.FL_Control_Lampe_Config(20, 1800, 0, 0), CTL, C(0x21, 0, 0, 16), true),
    CAS(FL_Control_Lampe_Reset, s.FL_Control_Lampe_Reset(), CTL, C(0x22), true),
    CAS(FL_Control_Lampe, s.FL_Control_Lampe(19000, true, 5), CTL, C(0x23, 0, 0, 12), true),
    CAS(FC_Control_Reset, s.FC_Control_Reset(1), CTL, C(0x30, 1), true),
    CAS(Peripherique_Control_LectureData, s.Peripherique_Control_LectureData(z.octets.data(), 10), CTL,
        C(0x31, 0, 0, 10), true),
    CAS(FC_Control_NiveauxFilm, s.FC_Control_NiveauxFilm(5), CTL, C(0x32, 0, 5), true),
    CAS(FC_Control_DetecteCartouche, s.FC_Control_DetecteCartouche(true), CTL, C(0x33, 1), true),
    CAS(FC_Control_Ejecte, s.FC_Control_Ejecte(), CTL, C(0x34), true),
    CAS(FC_Control_PourcentNiveauFilm, s.FC_Control_PourcentNiveauFilm(40), CTL, C(0x35, 0, 40), true),
    CAS(Peripherique_Statut_Signature_Byte, s.Peripherique_Statut_Signature_Byte(z.octets.data()), STA,
        S(0x0B, 0, 0, 3), true),
    CAS(SPI_Status_LectureReg, s.SPI_Status_LectureReg(2, 0x115, &z.spi), STA, S(0x10, 2, 0x15, 8), true),
    CAS(FL_Status_Position, s.FL_Status_Position(&z.mot), STA, S(0x20), true),
    CAS(FL_Status_Lampe, s.FL_Status_Lampe(z.octets.data()), STA, S(0x21, 0, 0, 56), true),
    CAS(FC_Status_FilmPresent, s.FC_Status_FilmPresent(&z.mot), STA, S(0x30), true),
    CAS(FC_Status_Version, s.FC_Status_Version(&z.mot), STA, S(0x31), true),
    CAS(FC_Status_Type, s.FC_Status_Type(&z.motSigne), STA, S(0x32), true),
    CAS(FC_FilmAPSEnCartouche, s.FC_FilmAPSEnCartouche(&z.mot), STA, S(0x33), true),
    CAS(FC_Status_ConfigDone, s.FC_Status_ConfigDone(&z.mot), STA, S(0x34), true),
    CAS(Peripherique_Status_LectureData, s.Peripherique_Status_LectureData(z.octets.data(), 10), STA,
        S(0x35, 0, 0, 10), true),
    CAS(FC_Status_VerifDone, s.FC_Status_VerifDone(&z.mot), STA, S(0x36), true),
    CAS(FC_Status_NbBytesToProgram, s.FC_Status_NbBytesToProgram(&z.mot), STA, S(0x37), true),
    CAS(FC_Status_NiveauxFilm, s.FC_Status_NiveauxFilm(10, true, z.octets.data(), 10), STA,
        S(0x38, 1, 10, 80), true),
    CAS(FC_Status_Nouveau, s.FC_Status_Nouveau(&z.mot), STA, S(0x39), true),
    CAS(Peripherique_Statut_Programme_EEPROM, s.Peripherique_Statut_Programme_EEPROM(&z.mot), STA, S(0x90),
        true),
    CAS(Peripherique_Get_EEPROM_Content, s.Peripherique_Get_EEPROM_Content(z.octets.data()), STA,
        S(0x91, 0, 0, 255), true),
    // Motors, APS, interface, slide carrier.
    CAS(MT_Control_Position, s.MT_Control_Position(-1500), CTL, C(0x40, 0, 0xFFFFFA24), true),
    CAS(MT_Control_PositionZero, s.MT_Control_PositionZero(), CTL, C(0x41), true),
    CAS(MT_Control_AjouteDelta, s.MT_Control_AjouteDelta(100), CTL, C(0x42, 0, 100), true),
    CAS(MT_Control_Allume, s.MT_Control_Allume(200, 1), CTL, C(0x43, 2, 200), true),
    VARIANTE(MT_Control_AllumeSansDrapeau, MT_Control_Allume, s.MT_Control_Allume(200, 0), CTL,
             C(0x43, 1, 200), true),
    CAS(MT_Control_Eteint, s.MT_Control_Eteint(), CTL, C(0x43, 0, 0xFF), true),
    CAS(MT_Control_ConsignesPV, s.MT_Control_ConsignesPV(z.octets.data()), CTL, C(0x44, 0, 0, 28), true),
    CAS(MT_Calibration_Jeu, s.MT_Calibration_Jeu(), CTL, C(0x45), true),
    CAS(MT_Compensation_Jeu, s.MT_Compensation_Jeu(12), CTL, C(0x46, 0, 12), true),
    CAS(MT_APS_Control_Allume, s.MT_APS_Control_Allume(50), CTL, C(0x50, 1, 50), true),
    CAS(MT_APS_Control_Eteint, s.MT_APS_Control_Eteint(), CTL, C(0x50), true),
    CAS(MT_APS_Control_ConsignesPV_APS, s.MT_APS_Control_ConsignesPV_APS(z.octets.data(), 2), CTL,
        C(0x51, 2, 0, 52), true),
    CAS(MT_APS_Control_Engage, s.MT_APS_Control_Engage(), CTL, C(0x52), true),
    CAS(MT_APS_Control_P4, s.MT_APS_Control_P4(), CTL, C(0x53), true),
    CAS(MT_APS_Control_TimingsCCD, s.MT_APS_Control_TimingsCCD(3, z.timings), CTL, C(0x54, 3, 0, 40), true),
    CAS(MT_APS_Control_Recherche_Perfo, s.MT_APS_Control_Recherche_Perfo(1), CTL, C(0x56, 1), true),
    CAS(MT_APS_Control_Degage, s.MT_APS_Control_Degage(), CTL, C(0x57), true),
    CAS(MT_APS_Control_PositionneAPS, s.MT_APS_Control_PositionneAPS(-2), CTL, C(0x58, 0, 0xFFFFFFFE), true),
    CAS(INT_Control_InfoAcq, s.INT_Control_InfoAcq(z.octets.data()), CTL, C(0x59, 0, 0, 20), true),
    CAS(INT_Control_Reinit, s.INT_Control_Reinit(true), CTL, C(0x5A, 1), true),
    CAS(DIA_Control_ZeroChariot, s.DIA_Control_ZeroChariot(), CTL, C(0xA0), true),
    CAS(DIA_Control_DebutAutofocus, s.DIA_Control_DebutAutofocus(z.octets.data()), CTL, C(0xA1, 0, 0, 16),
        true),
    CAS(DIA_Control_PositionAutofocus, s.DIA_Control_PositionAutofocus(9), CTL, C(0xA2, 9), true),
    CAS(DIA_Control_StopAutofocus, s.DIA_Control_StopAutofocus(), CTL, C(0xA3), true),
    CAS(DIA_Control_ConsigneAutofocus, s.DIA_Control_ConsigneAutofocus(7), CTL, C(0xA4, 7), true),
    CAS(MT_Status_EstAllume, s.MT_Status_EstAllume(&z.mot), STA, S(0x40), true),
    CAS(MT_Status_ConsignesPV, s.MT_Status_ConsignesPV(z.octets.data()), STA, S(0x41, 0, 0, 28), true),
    CAS(MT_Status_DelaisHsync, s.MT_Status_DelaisHsync(5, reinterpret_cast<std::uint32_t*>(z.octets.data())),
        STA, S(0x42, 0, 5, 20), true),
    CAS(MT_Status_TopMoteurCourant, s.MT_Status_TopMoteurCourant(&z.motSigne), STA, S(0x43), true),
    CAS(MT_Status_TableauCourantsAPS,
        s.MT_Status_TableauCourantsAPS(3, reinterpret_cast<std::uint32_t*>(z.octets.data())), STA,
        S(0x44, 0, 3, 12), true),
    CAS(MT_Status_TableauPWM, s.MT_Status_TableauPWM(64, reinterpret_cast<std::uint32_t*>(z.octets.data())),
        STA, S(0x45, 0, 64, 256), true),
    CAS(INT_Status_Fifo, s.INT_Status_Fifo(4, reinterpret_cast<std::uint32_t*>(z.octets.data())), STA,
        S(0x46, 0, 4, 16), true),
    CAS(INT_Status_TailleFifo, s.INT_Status_TailleFifo(&z.mot), STA, S(0x47), true),
    CAS(MT_Status_TopMoteurFinPrescan, s.MT_Status_TopMoteurFinPrescan(&z.motSigne), STA, S(0x48), true),
    CAS(MT_Status_Jeu, s.MT_Status_Jeu(&z.motSigne), STA, S(0x49), true),
    CAS(MT_Status_InfoMagnetique, s.MT_Status_InfoMagnetique(z.octets.data()), STA, S(0x50, 0, 0, 32768),
        true),
    CAS(MT_APS_Status_EtatEngagement, s.MT_APS_Status_EtatEngagement(&z.mot), STA, S(0x52), true),
    CAS(MT_APS_Status_P4, s.MT_APS_Status_P4(&z.mot), STA, S(0x53), true),
    CAS(MT_APS_Status_EtatDegagement, s.MT_APS_Status_EtatDegagement(&z.mot), STA, S(0x54), true),
    CAS(MT_APS_Status_EtatPosition, s.MT_APS_Status_EtatPosition(&z.mot), STA, S(0x55), true),
    CAS(MT_APS_Status_Recherche_Perfo, s.MT_APS_Status_Recherche_Perfo(&z.mot), STA, S(0x56), true),
    CAS(DIA_Status_ZeroChariot, s.DIA_Status_ZeroChariot(&z.mot), STA, S(0xA0), true),
    CAS(DIA_Status_Autofocus, s.DIA_Status_Autofocus(&z.mot), STA, S(0xA1), true),
    CAS(DIA_Status_TailleAutofocus, s.DIA_Status_TailleAutofocus(&z.mot), STA, S(0xA2), true),
    CAS(DIA_Status_NbLignesAutofocus, s.DIA_Status_NbLignesAutofocus(&z.mot), STA, S(0xA3), true),
    CAS(DIA_Status_ValeursAutofocus, s.DIA_Status_ValeursAutofocus(1, z.mots, 1), STA, S(0xA4), true),
    CAS(DIA_Status_PositionAutofocus, s.DIA_Status_PositionAutofocus(&z.mot), STA, S(0xA5), true),
    CAS(DIA_Status_ZeroChariotInstanne, s.DIA_Status_ZeroChariotInstanne(&z.mot), STA, S(0xA6), true),
    // Registers, memories, timings.
    CAS(ACEX_Control_EcritureReg, s.ACEX_Control_EcritureReg(1, 0x55), CTL, C(0x70, 1, 0x55), false),
    CAS(ADC_Control_EcritureReg, s.ADC_Control_EcritureReg({1, 0x105, 0xAB}), CTL, C(0x71, 1, 5, 4), true),
    CAS(ADC_Control_Gains, s.ADC_Control_Gains(1, z.octets.data()), CTL, C(0x72, 1, 0, 24), true),
    CAS(CCD_Control_TimingRegs, s.CCD_Control_TimingRegs(z.timings), CTL, C(0x73, 0, 0, 40), true),
    CAS(CPU_Control_PurgeSCSI, s.CPU_Control_PurgeSCSI(), CTL, C(0x75), false),
    CAS(DMA_Control_DebutTransfert, s.DMA_Control_DebutTransfert(), CTL, C(0x76, 1), true),
    CAS(DMA_Control_FinTransfert, s.DMA_Control_FinTransfert(), CTL, C(0x76, 0), true),
    CAS(DMA_Control_TransfertSRAM, s.DMA_Control_TransfertSRAM(z.octets.data()), CTL, C(0x77, 0, 0, 12),
        true),
    CAS(FIFO_Control_EnvoiDonnees, s.FIFO_Control_EnvoiDonnees(z.octets.data()), CTL, C(0x78, 0, 0, 12),
        true),
    CAS(MAX_Control_EcritureReg, s.MAX_Control_EcritureReg(3, 9), CTL, C(0x79, 3, 9), true),
    CAS(PRNU_Control_Debut, s.PRNU_Control_Debut(z.octets.data()), CTL, C(0x7A, 0, 0, 20), true),
    CAS(SRAM_Control_Ecriture, s.SRAM_Control_Ecriture(z.octets.data()), CTL, C(0x7B, 0, 0, 12), true),
    CAS(SRAM_Control_Ecriture_Lut, s.SRAM_Control_Ecriture_Lut(2, 64, z.entrees), CTL, C(0x7C, 2, 64, 128),
        true),
    CAS(ACEX_Status_LectureReg, s.ACEX_Status_LectureReg(10, &z.mot), STA, S(0x70, 10), false),
    CAS(ADC_Status_LectureReg, s.ADC_Status_LectureReg(1, 0x107, &z.mot), STA, S(0x71, 1, 7), true),
    CAS(ADC_Status_Gains, s.ADC_Status_Gains(0, z.octets.data()), STA, S(0x72, 0, 0, 24), true),
    CAS(CCD_Status_TimingRegs, s.CCD_Status_TimingRegs(&z.timings), STA, S(0x73, 0, 0, 40), true),
    CAS(CPU_Status_LectureRegistreSCSI, s.CPU_Status_LectureRegistreSCSI(0x12, 0xFF, &z.mot), STA,
        S(0x74, 0x12), false),
    CAS(DMA_Status_Transfert, s.DMA_Status_Transfert(&z.mot), STA, S(0x75), true),
    CAS(MAX_Status_LectureReg, s.MAX_Status_LectureReg(4, &z.mot), STA, S(0x76, 4), true),
    CAS(SRAM_Status_Lecture, s.SRAM_Status_Lecture(0x1000, &z.mot), STA, S(0x77, 0, 0x1000), true),
    CAS(PRNU_Status_EnCours, s.PRNU_Status_EnCours(&z.mot), STA, S(0x78), true),
    // Error, log, dumps, encoder, flash.
    CAS(ERR_Status_, s.ERR_Status_(&z.position), STA, S(0x60, 0, 0, 12), false),
    CAS(ERR_Status_ErreurScanner, s.ERR_Status_ErreurScanner(), STA, S(0x61, 0, 0, 36), false),
    CAS(ERR_Log, s.ERR_Log(z.octets.data()), STA, S(0x62, 0, 0, 64012), false),
    CAS(Dump_FilmLevel, s.Dump_FilmLevel(z.octets.data()), STA, S(0x63, 0, 0, 64012), false),
    CAS(DUMP_Datagramme, s.DUMP_Datagramme(z.octets.data()), STA, S(0x64, 0, 0, 64012), false),
    CAS(DUMP_Coders, s.DUMP_Coders(z.octets.data()), STA, S(0x65, 0, 0, 64012), false),
    CAS(CDR_Status_NbInfos, s.CDR_Status_NbInfos(&z.mot), STA, S(0x80), true),
    CAS(CDR_Status_TabInfos, s.CDR_Status_TabInfos(0, 2, z.octets.data(), 2), STA, S(0x81, 0, 0x02000000, 16),
        true),
    CAS(CDR_Status_TimeStamp, s.CDR_Status_TimeStamp(1, 3, 2, z.mots, 10), STA, S(0x82, 1, 0x02000003, 8),
        true),
    CAS(CDR_Status_TimeStampSum, s.CDR_Status_TimeStampSum(2, 0, 5, z.mots, 10), STA,
        S(0x83, 2, 0x05000000, 20), true),
    CAS(CDR_Status_NbTimeStamp, s.CDR_Status_NbTimeStamp(2, &z.mot), STA, S(0x84, 2), true),
    CAS(CDR_Status_TopCourant, s.CDR_Status_TopCourant(z.octets.data()), STA, S(0x85, 0, 0, 8), true),
    CAS(Flash_Fichier_Ouvre, s.Flash_Fichier_Ouvre(3, 1, &z.mot), STA, S(0xB0, 1, 3), true),
    CAS(Flash_Fichier_Ferme, s.Flash_Fichier_Ferme(7, &z.mot), STA, S(0xB1, 0, 7), true),
    CAS(Flash_Fichier_Lit, s.Flash_Fichier_Lit(7, z.octets.data(), 100), STA, S(0xB2, 0, 7, 100), true),
    CAS(Flash_Fichiers_Efface, s.Flash_Fichiers_Efface(&z.mot), STA, S(0xB3), true),
    CAS(Flash_Fichier_EtatEcriture, s.Flash_Fichier_EtatEcriture(&z.mot), STA, S(0xB4), true),
    CAS(Flash_Options_EtatCmd, s.Flash_Options_EtatCmd(&z.mot), STA, S(0xB5), true),
    CAS(ERR_Positionnement, s.ERR_Positionnement(0x4001, 2), CTL, C(0x60, 0, 0, 12), true),
    CAS(DUMP_FilmLevel_Init, s.DUMP_FilmLevel_Init(), CTL, C(0x61), true),
    CAS(DUMP_Datagramme_Init, s.DUMP_Datagramme_Init(), CTL, C(0x62), true),
    CAS(DUMP_Coders_Init, s.DUMP_Coders_Init(), CTL, C(0x63), true),
    CAS(Flash_Fichier_Ecrit, s.Flash_Fichier_Ecrit(5, z.octets.data(), 100), CTL, C(0xB0, 0, 5, 100), true),
    CAS(Flash_Fichiers_Reset, s.Flash_Fichiers_Reset(), CTL, C(0xB1), true),
    CAS(Flash_Options_Ecrit, s.Flash_Options_Ecrit(3, z.octets.data(), 8), CTL, C(0xB2, 3, 0, 8), true),
};

// Holds no state: each test body builds its own clock, scanner and data areas, so no case can
// depend on the one before it.
class CommandBlocks : public ::testing::TestWithParam<CasBloc>
{
};

} // namespace

// Opens a fresh scanner, sends the one command of the case and compares what the simulator
// received.
TEST_P(CommandBlocks, SendsTheExactBlock)
{
    // The clock is installed before the scanner is created and, being declared first, is destroyed
    // last, so the simulator and the driver object live entirely under virtual time.
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    // The simulated scanner and the driver object below must be given the same name, since that is
    // how the one is opened through the other.
    SimulatedScanners sims({{"Blocs"}});
    CScannerDeTest scanner(nullptr, "Blocs");
    ASSERT_TRUE(scanner.EstOuvert());
    auto sim = sims.Scanner(0);
    // Serves the signature case, which asks for module 2 and counts its polls until the answer
    // comes. It is set for all cases because the body is shared.
    sim->SetPeripheralSignature(2, {0x1E, 0x93, 0x07});
    // Forgets the blocks exchanged while opening, so that index 0 below is the first block caused
    // by the command itself.
    sim->ClearReceived();
    Zones zones;
    GetParam().appel(scanner, zones);

    const auto recus = sim->Received();
    // Index of the command's first block, which is also the number of polls before it. Ping has no
    // poll and expects 1 block in all; GEN_Control_Scan is polled and expects 2; the signature
    // read is not polled but repeats, and expects 3.
    const std::size_t premier = GetParam().poll ? 1 : 0;
    // This has to be an ASSERT: the lines below index into the list, and a shorter one would be
    // read past its end. The failure message lists what was received.
    ASSERT_EQ(recus.size(), premier + GetParam().echanges) << ::testing::PrintToString(sim->ReceivedText());
    if (GetParam().poll)
    {
        EXPECT_EQ(recus[0].function, STA);
        EXPECT_EQ(recus[0].block, kPoll);
    }
    EXPECT_EQ(recus[premier].function, GetParam().fonction);
    EXPECT_EQ(recus[premier].block, GetParam().bloc);
}

// The driver's table says what the block says, and names the block after the command that sent it.
TEST_P(CommandBlocks, TableRowDescribesTheBlock)
{
    // Needs no scanner: it compares the expected block of the case with the row that the driver
    // keeps for the same command.
    const CasBloc& cas = GetParam();
    const SCommande& ligne = Donne_Commande(cas.commande);
    // Shows that the lookup by enumeration value lands on that command's row, which would fail if
    // the rows and the enumeration got out of step.
    EXPECT_EQ(ligne.id, cas.commande);
    const eSens sens = cas.fonction == MON   ? eSens::Monitor
                       : cas.fonction == CTL ? eSens::Control
                                             : eSens::Status;
    EXPECT_EQ(ligne.sens, sens);
    // Byte 2 holds the command number in both the six-byte and the sixteen-byte form, so no
    // distinction is needed here or for byte 3 below.
    EXPECT_EQ(ligne.numero, cas.bloc[2]);
    EXPECT_EQ(ligne.poll, cas.poll);
    // A row marked PARAM1_LIBRE does not fix its first parameter, so there is nothing to compare.
    // Where the row does fix it, the value is part of the command's identity, as with the two DMA
    // commands that share number 0x76.
    if (ligne.param1 != SCommande::PARAM1_LIBRE)
    {
        EXPECT_EQ(ligne.param1, cas.bloc[3]);
    }
    // Rows with compte set are left out, and only the others have their size compared with the
    // length in the block.
    if (!ligne.compte)
    {
        // Reads the length back from where the helpers put it: one byte for the monitor, four
        // bytes with the high byte first otherwise. For 64012 those four are 00 00 FA 0C. The
        // first byte is widened to unsigned before its shift because a value of 0x80 or more moved
        // up by 24 bits would not fit in a signed int.
        const std::uint32_t longueur =
            sens == eSens::Monitor
                ? cas.bloc[4]
                : std::uint32_t(cas.bloc[10]) << 24 | cas.bloc[11] << 16 | cas.bloc[12] << 8 | cas.bloc[13];
        EXPECT_EQ(ligne.taille, longueur);
    }
    // The reverse lookup, from the bytes of a block to its command. Comparing addresses demands
    // the very same row and not merely an equal one. The first parameter has to be passed because
    // the number alone can belong to several commands.
    EXPECT_EQ(TrouveCommande(sens, cas.bloc[2], cas.bloc[3]), &ligne);
}

// GoogleTest requires generated names to be unique and made of letters, digits and underscores.
// The case macros turn an identifier into the name, which settles the characters; uniqueness is
// why a second case of a command goes through VARIANTE.
INSTANTIATE_TEST_SUITE_P(Table, CommandBlocks, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasBloc>& info)
                         { return std::string(info.param.nom); });

// Guards against a command entering the table without a case here. The parameterised tests can't
// notice that, since they only go through the cases that exist.
TEST(CommandTable, EveryRowIsSentByACaseAndNamedOnce)
{
    std::set<std::string> noms;
    for (const SCommande& ligne : TableCommandes())
    {
        // The insertion reports false when the name is already in the set, so the second of two
        // rows with one name is the one shown.
        EXPECT_TRUE(noms.insert(ligne.nom).second) << ligne.nom;
        // Both the command and the name must match, so a variant alone does not cover its command.
        // Building a string makes the comparison one of text and not of pointers.
        const bool couvert =
            std::any_of(kCas.begin(), kCas.end(),
                        [&](const CasBloc& cas)
                        { return cas.commande == ligne.id && ligne.nom == std::string(cas.nom); });
        EXPECT_TRUE(couvert) << ligne.nom << " has no case of its name";
    }
    // Ties the number of rows to the enumeration's NOMBRE, so that the two have to grow together.
    EXPECT_EQ(TableCommandes().size(), static_cast<std::size_t>(eCommande::NOMBRE));
}

// Looks up numbers that no case uses, then one number that two commands share.
TEST(CommandTable, NumbersTheDriverNeverSendsHaveNoName)
{
    // Control 0x07 is a gap between two numbers in use, 0x06 and 0x08, while monitor 0x0C lies
    // just past the highest one in the list, 0x0B. An unknown number must give a null pointer and
    // not a neighbouring row.
    EXPECT_EQ(TrouveCommande(eSens::Control, 0x07, 0), nullptr);
    EXPECT_EQ(TrouveCommande(eSens::Status, 0xFF, 0), nullptr);
    EXPECT_EQ(TrouveCommande(eSens::Monitor, 0x0C, 0), nullptr);
    // The first parameter decides between the commands sharing 0x76: 0 ends the transfer and 1
    // starts it.
    EXPECT_STREQ(TrouveCommande(eSens::Control, 0x76, 0)->nom, "DMA_Control_FinTransfert");
    EXPECT_STREQ(TrouveCommande(eSens::Control, 0x76, 1)->nom, "DMA_Control_DebutTransfert");
}

// Every control and status command of the table in turn on one running scanner: the whole command
// set's traffic, with the names the driver gives it and the digests of what went each way. (Boot
// monitor commands would reset the scanner under it: the firmware logs cover them.)
TEST(CommandSetTraffic, TheWholeTableMatchesItsKnownGoodLog)
{
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    GoldenTraffic trafic("running");
    CScannerDeTest scanner(nullptr, GoldenTraffic::NOM);
    ASSERT_TRUE(scanner.EstOuvert());
    trafic.Sim().SetPeripheralSignature(2, {0x1E, 0x93, 0x07});
    // Comes after the opening and the signature setup, so the compared log begins with the first
    // command of the list.
    trafic.Efface();
    // The scanner keeps whatever state earlier commands left, so the list order is part of the
    // expected result.
    for (const CasBloc& cas : kCas)
    {
        if (cas.fonction == MON)
            continue;
        // New areas for each command: an answer written by one status can't become data sent by a
        // later control, which would make the digests depend on earlier answers.
        Zones zones;
        cas.appel(scanner, zones);
    }
    EXPECT_TRUE(trafic.Conforme("command_set.log"));
}
