/*
 * Checks how the scanner object keeps, words, forwards and posts its error, action and warning
 * codes. Each test drives a simulated scanner: faults are raised in the simulator, the object is
 * then given a command or a code, and its getters, the scanner's own error pair or the window's
 * message queue are compared. Two error states run side by side, the pair pending in the object
 * and the pair held by the scanner, and the tests pin down when one passes into the other.
 */
#include "ScannerObjetTestSupport.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// The scanner's own error as it reads it.
std::pair<int, int> ErreurScanner(CScannerTq4400& scanner)
{
    // Both start at zero, the pair the tests take as "no error". EXPECT is needed here, since a
    // gtest ASSERT cannot be used in a function that returns a value.
    int code = 0;
    int action = 0;
    EXPECT_TRUE(scanner.GetScannerError(&code, &action));
    return {code, action};
}

} // namespace

TEST(TextesGS, CodesAreShownWithTheirTexts)
{
    ScannerSimule s;
    CScannerTq4400& scanner = s.Scanner();
    EXPECT_EQ(scanner.GetGS_ErrorText(0xC017), "[0xC017] Film DMin could not be determined");
    EXPECT_EQ(scanner.GetGS_ErrorText(0x0007), "[0x0007] ???");
    EXPECT_EQ(scanner.GetModeText(3), "[0x0003] StantBy");
    EXPECT_EQ(scanner.GetLedText(2), "RED");
    EXPECT_EQ(scanner.GetLedText(9), "?????");
    EXPECT_EQ(scanner.GetGS_ActionText(0x8001), "[0x8001] Select at least one photo");
    EXPECT_EQ(scanner.GetGS_WarningText(1), "[0x0001] SPI Failure");
    // From here 0xFFFF stands for the pending pair: the texts come back with 0xC00B and 0x8001,
    // the codes just set.
    scanner.SetGS_Error(0xC00B, 0x8001);
    EXPECT_EQ(scanner.GetGS_ErrorText(0xFFFF), "[0xC00B] SCAN_WHITHOUT_SELECTION");
    EXPECT_EQ(scanner.GetGS_ActionText(0xFFFF), "[0x8001] Select at least one photo");
}

TEST(ErreursGS, OnlyARealErrorOtherThanTheRecoverableOverflowBlocks)
{
    ScannerSimule s;
    struct Cas
    {
        int code;
        bool bloquant;
    };
    // The cases share one scanner, so each code must replace the one before it: 0x8001 does not
    // block, and 0x0001 set over it does.
    for (const Cas& c : {Cas{0, false}, Cas{0x8001, false}, Cas{0x0001, true}, Cas{0xC002, true}})
    {
        s.Scanner().SetGS_Error(c.code, 0);
        EXPECT_EQ(s.Scanner().IsGS_ErrorBlocking(), c.bloquant) << std::hex << c.code;
    }
}

TEST(ErreursGS, PcErrorsWithAnOperatorActionAreShownOnTheScanner)
{
    struct Cas
    {
        int code;
        int action;
        std::pair<int, int> scanner;
    };
    // Just the first pair reaches the scanner, with its code turned into 0x4001 and its action
    // kept. Changing either the code or the action leaves the scanner at zero.
    for (const Cas& c : {Cas{0xC011, 1, {0x4001, 1}}, Cas{0xC003, 1, {0, 0}}, Cas{0x4002, 1, {0, 0}},
                         Cas{0xC011, 0x8001, {0, 0}}})
    {
        // A fresh scanner for each case, so that a pair forwarded earlier cannot be taken for this
        // one's.
        ScannerSimule s;
        s.Scanner().SetGS_Error(c.code, c.action);
        EXPECT_EQ(ErreurScanner(s.Scanner()), c.scanner) << std::hex << c.code << " " << c.action;
    }
}

TEST(ErreursGS, ClearingTheErrorClearsTheScannersPcErrorOnly)
{
    ScannerSimule s;
    s.Scanner().SetGS_Error(0xC011, 1);
    s.Scanner().SetGS_Error(0, 0);
    EXPECT_EQ(ErreurScanner(s.Scanner()), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0);

    // An error raised by the scanner itself must survive the same clearing call that removed the
    // forwarded one above.
    s.Sim().RaiseHardwareError(0x4002, 2);
    s.Scanner().SetGS_Error(0, 0);
    EXPECT_EQ(ErreurScanner(s.Scanner()), (std::pair<int, int>{0x4002, 2}));
}

TEST(ErreursGS, TheFirstHardwareErrorStaysAndAWarningIsTakenOnce)
{
    ScannerSimule s;
    s.Sim().RaiseHardwareError(0x4004, 3);
    s.Scanner().GEN_Control_Mode(3); // the poll ahead of the command reads the error
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0x4004);
    EXPECT_EQ(s.Scanner().GetGS_Action(), 3);
    // The second fault must not replace the pending 0x4004, so the operator keeps seeing the first
    // cause.
    s.Sim().RaiseHardwareError(0x4005, 1);
    s.Scanner().GEN_Control_Mode(3);
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0x4004);

    s.Sim().RaiseWarning(1);
    s.Scanner().GEN_Control_Mode(3);
    EXPECT_EQ(s.Scanner().GetGS_Warning(), 1);
    s.Scanner().SetGS_Warning(0);
    s.Scanner().GEN_Control_Mode(3); // the same stamp again
    EXPECT_EQ(s.Scanner().GetGS_Warning(), 0);
}

TEST(ErreursGS, PostedErrorsTakeTheScannersOwnAndAnOvertorqueLeavesItsFiles)
{
    ScannerSimule s;
    s.Sim().RaiseHardwareError(0x4002, 2);
    // The caller posts 0xC00A, but the message must carry the scanner's pair: the code in wParam
    // and the action in lParam.
    s.Scanner().PostError(0xC00A, 0);
    const auto message = platform::WindowRegistry::instance().peek(s.Fenetre(), true);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, WM_APP + 6);
    EXPECT_EQ(message->wParam, 0x4002u);
    EXPECT_EQ(message->lParam, 2);
    int niveaux = 0;
    int intensite = 0;
    for (const auto& entree : std::filesystem::directory_iterator(s.Racine().Fichier("../Logs")))
    {
        const std::string nom = entree.path().filename().string();
        // A comparison adds 0 or 1, so the sums count matching files; rfind from position 0 tests
        // the prefix.
        niveaux += nom.rfind("OVERTORQUE_", 0) == 0 && nom.find("_LEVELS.TXT") != std::string::npos;
        intensite += nom.rfind("OVERTORQUE_", 0) == 0 && nom.find("_INTENSTY.TXT") != std::string::npos;
    }
    EXPECT_EQ(niveaux, 1);
    EXPECT_EQ(intensite, 1);
}

TEST(ErreursGS, APostWithoutAScannerErrorKeepsItsOwnPair)
{
    ScannerSimule s;
    // With no fault raised in the simulator, nothing overrides the posted pair, and action 0 stays
    // 0 and is traced as "No Action".
    s.Scanner().PostError(0xC011, 0);
    const auto message = platform::WindowRegistry::instance().peek(s.Fenetre(), true);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->wParam, 0xC011u);
    EXPECT_EQ(message->lParam, 0);
    EXPECT_TRUE(ContientTrace(
        s.Textes(), "#ERR ScanTq4400 PostMsg([0xC011] IMAGE DATA PROCESS FAILURE [0x0000] No Action)"));
}

TEST(ErreursGS, TheErrorStateIsReadWithoutTouchingThePendingError)
{
    ScannerSimule s;
    // Starts as true, so that the false expected below must have been written by the call.
    bool erreur = true;
    ASSERT_TRUE(s.Scanner().Donne_EtatErreurScanner(&erreur));
    EXPECT_FALSE(erreur);

    s.Sim().RaiseHardwareError(0x4002, 2);
    ASSERT_TRUE(s.Scanner().Donne_EtatErreurScanner(&erreur));
    EXPECT_TRUE(erreur);
    // The fault is reported through the flag alone: the pending error stays 0 and the scanner
    // still holds its pair.
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0);
    EXPECT_EQ(ErreurScanner(s.Scanner()), (std::pair<int, int>{0x4002, 2}));

    // A failed command shows in the return value; the flag is not checked after it.
    s.Sim().FailCommand(0x1003, 0x60);
    EXPECT_FALSE(s.Scanner().Donne_EtatErreurScanner(&erreur));
}
