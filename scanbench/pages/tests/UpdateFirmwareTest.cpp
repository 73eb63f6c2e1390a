/*
 * Exercises the firmware loader for the scanner's peripheral modules on a simulated scanner:
 * finding and checking a HEX file, loading it, programming a module and verifying it. Programming
 * reads the module's EEPROM first and writes it back afterwards, so several tests seed that memory
 * and compare it at the end. Failures come from scripted status replies or refused commands and
 * are seen in message boxes or, in silent mode, in m_strMessage and m_nErreur. ChargeFichierHex
 * comes before ProgrammeAvecProgression and VerifieAvecProgression, and the image stays loaded for
 * further calls.
 */
#include "pages/UpdateFirmware.h"

#include "ModuleImages.h"
#include "RegistresCpu.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace
{

// Monitor command numbers: MonitorValues uses them to pick out what the simulator received, and
// FailCommand to refuse one.
constexpr std::uint8_t kProgram = 7, kVerify = 8, kWriteEeprom = 9, kReadEeprom = 10, kWriteBlock = 6;
// Status numbers the loader polls. kEepromState answers both for the read before programming and
// for the write-back after it, so a script for it lists the read's reply first.
constexpr std::uint8_t kConfigDone = 0x34, kVerifDone = 0x36, kEepromState = 0x90;
// The first two signature bytes already differ between the two controllers, yet a different third
// byte is enough for the check to call the type unknown.
constexpr std::array<std::uint8_t, 3> kAtmega8{0x1E, 0x93, 0x07};
constexpr std::array<std::uint8_t, 3> kAt90s4433{0x1E, 0x92, 0x03};

class UpdateFirmwareTest : public ::testing::Test
{
  protected:
    UpdateFirmwareTest()
        : scanner(r.OpenScanner()),
          loader(scanner.get(), r.File("Tq4400/Constantes/tq4400data.cst"), r.File("Tq4400"))
    {
        r.WaitCarrierGreeting();
    }

    std::uint8_t Version(std::uint8_t module)
    {
        std::uint8_t type = 0;
        std::uint8_t version = 0;
        EXPECT_TRUE(scanner->SPI_Status_VersionModule(module, &type, &version));
        return version;
    }
    // Turns the boxes off for the rest of the test: reports then go to m_strMessage and m_nErreur,
    // where a later one replaces an earlier one.
    void Silent()
    {
        loader.m_bInteractif = false;
        r.box.clear();
    }
    // Loads a fresh image for the light source, ready to program.
    void Loaded(std::uint8_t version = 41)
    {
        // A failed ASSERT_TRUE leaves only this helper; the calling test goes on.
        ASSERT_TRUE(loader.ChargeFichierHex(WriteModuleImage(r, "ATMEG8_light.hex", version)));
        r.box.clear();
        r.Sim().ClearReceived();
    }

    // The order of declaration matters: the scanner is opened from r and the loader is given the
    // scanner's pointer, so destruction runs the other way, loader first.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    CUpdateFirmware loader;
};

TEST_F(UpdateFirmwareTest, TheControllerCheckAndTheProgrammingCodeFollowTheSignatureAndTheFileName)
{
    struct Case
    {
        std::array<std::uint8_t, 3> signature;
        const char* file;
        int answer; // to the question about a file of unknown target, 0 when none is asked
        bool accepted;
        int code; // the programming command's value, -1 when nothing is programmed
        const char* firstBox;
    };
    // An ATmega8 is programmed with bit 7 set, 0x80 | kLight, and an AT90S4433 with the bare
    // module number. The target is taken from the file name whatever its case. A name that tells
    // nothing raises a question, and after a yes the code follows the signature.
    const Case cases[] = {
        {kAtmega8, "ATMEG8_light.hex", 0, true, 0x80 | kLight, "HEX File loaded in"},
        {kAt90s4433, "AT4433_light.hex", 0, true, kLight, "HEX File loaded in"},
        {kAt90s4433, "atmeg8_light.hex", 0, false, -1, "The file \""},
        {kAtmega8, "at4433_light.hex", 0, false, -1, "The file \""},
        {kAtmega8, "light.hex", IDYES, true, 0x80 | kLight, "Impossible de get microcontroler type"},
        {kAtmega8, "light.hex", IDNO, false, -1, "Impossible de get microcontroler type"},
        {{0x1E, 0x93, 0x05},
         "ATMEG8_light.hex",
         0,
         false,
         -1,
         "Type de microcontrôleur inconnu !\nSignature=0x1E 0x93 0x 5"},
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().ClearReceived();
        r.Sim().SetPeripheralSignature(kLight, c.signature);
        // Queued only for a case that asks, so that no unused answer waits for a later question.
        if (c.answer)
            r.box.queueAnswer(c.answer);
        const std::string path = WriteModuleImage(r, c.file, 41);
        // The load runs only if the check passes, so the first box of an accepted file is the load
        // report unless a question came before it.
        const bool accepted = loader.VerifieTypeControleur(kLight, path) && loader.ChargeFichierHex(path);
        EXPECT_EQ(accepted, c.accepted) << c.file;
        if (accepted)
            loader.ProgrammeAvecProgression(kLight, nullptr);
        EXPECT_EQ(MonitorValues(r.Sim(), kProgram),
                  c.code < 0 ? std::vector<int>{} : std::vector<int>{c.code})
            << c.file;
        ASSERT_FALSE(r.Boxes().empty()) << c.file;
        EXPECT_EQ(r.Boxes()[0].rfind(c.firstBox, 0), 0u) << r.Boxes()[0];
    }
}

TEST_F(UpdateFirmwareTest, TheIncompatibilityReportNamesTheFileAndBothControllers)
{
    r.Sim().SetPeripheralSignature(kMotor, kAt90s4433);
    const std::string path = WriteModuleImage(r, "ATMEG8_motor.hex", 27);
    EXPECT_FALSE(loader.VerifieTypeControleur(kMotor, path));
    EXPECT_EQ(r.Boxes(),
              std::vector<std::string>{"The file \"" + path +
                                       "\" targets a microcontroler of type ATMEGA8.\nSCANBENCH "
                                       "detected incompatible microcontroleur type AT90s4433 on the "
                                       "peripheral.\n\nit is not possible to continue the "
                                       "programmation.\n\n"});
}

TEST_F(UpdateFirmwareTest, AnUnexpectedThirdSignatureByteProgramsWithThePlainCode)
{
    // VerifieTypeControleur refuses this signature, but programming called directly does not: it
    // goes ahead with bit 7 clear, as for an AT90S4433.
    r.Sim().SetPeripheralSignature(kLight, {0x1E, 0x93, 0x05});
    Loaded();
    loader.ProgrammeAvecProgression(kLight, nullptr);
    EXPECT_EQ(MonitorValues(r.Sim(), kProgram), std::vector<int>{kLight});
}

TEST_F(UpdateFirmwareTest, TheFileOfAModuleComesFromTheDriverConstantsUnderItsDataFolder)
{
    const std::string constants = r.File("Tq4400/Constantes/tq4400data.cst");
    // Three spellings of a path: with a leading .\tq4400 in another case, with slashes, and with
    // backslashes. Each must come out under the loader's data folder with forward slashes.
    platform::profile_write(constants, "GENERAL", "ATMEGA8_SOURCE", ".\\tq4400\\HEX\\ATMEG8_light.hex");
    platform::profile_write(constants, "GENERAL", "AT4433_MOTEUR_PASSEVUE", "HEX/AT4433_motor.hex");
    platform::profile_write(constants, "GENERAL", "ATMEGA8_PASSEVUE_APS", "HEX\\ATMEG8_aps.hex");
    // A null value removes the key, which the fourth case below relies on.
    platform::profile_write(constants, "GENERAL", "AT4433_SOURCE", nullptr);
    struct Case
    {
        int controller;
        int kind;
        std::string path;
    };
    const Case cases[] = {
        {CUpdateFirmware::CONTROLEUR_ATMEGA8, 4, r.File("Tq4400/HEX/ATMEG8_light.hex")},
        {CUpdateFirmware::CONTROLEUR_AT90S4433, 3, r.File("Tq4400/HEX/AT4433_motor.hex")},
        {CUpdateFirmware::CONTROLEUR_ATMEGA8, 1, r.File("Tq4400/HEX/ATMEG8_aps.hex")},
        {CUpdateFirmware::CONTROLEUR_AT90S4433, 4, ""}, // no key
        {CUpdateFirmware::CONTROLEUR_INCONNU, 4, ""},
        {CUpdateFirmware::CONTROLEUR_ATMEGA8, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loader.Donne_FichierHex(c.controller, c.kind), c.path) << c.controller << " " << c.kind;
    // A kind is not a module address: 0 and 2 share address 0, 4 gives 2, and 255 stands for a
    // kind without a module.
    EXPECT_EQ(CUpdateFirmware::Donne_AdresseModule(0), 0);
    EXPECT_EQ(CUpdateFirmware::Donne_AdresseModule(2), 0);
    EXPECT_EQ(CUpdateFirmware::Donne_AdresseModule(3), 1);
    EXPECT_EQ(CUpdateFirmware::Donne_AdresseModule(4), 2);
    EXPECT_EQ(CUpdateFirmware::Donne_AdresseModule(5), 255);
}

TEST_F(UpdateFirmwareTest, AModuleWithoutAFileEndsWithNoSpecifiedFileNameAndReleasesTheDocumentType)
{
    // Either half of the pair can leave no file: a kind that has none, or a controller that was
    // not recognised. The early end must still release the forced document type, or it would stay
    // in force on the driver.
    for (const auto& [controller, kind] : {std::pair{CUpdateFirmware::CONTROLEUR_ATMEGA8, 5},
                                           std::pair{CUpdateFirmware::CONTROLEUR_INCONNU, 4}})
    {
        Silent();
        loader.ProgrammeModule(controller, kind, nullptr);
        EXPECT_EQ(loader.m_strMessage, "No specified file name");
        EXPECT_EQ(loader.m_nErreur, 1);
        EXPECT_TRUE(r.Boxes().empty());
        EXPECT_FALSE(scanner->EstTypeDocumentForce());
    }
}

TEST_F(UpdateFirmwareTest, ProgrammingAndVerifyingEachModuleChangesItsVersionAndKeepsItsEeprom)
{
    struct Case
    {
        std::uint8_t module;
        scannersim::SimCarrier carrier;
        std::uint8_t version;
    };
    const Case cases[] = {{kLight, scannersim::SimCarrier::Film135, 41},
                          {kMotor, scannersim::SimCarrier::Film135, 27},
                          {kCarrier, scannersim::SimCarrier::Film135, 28},
                          {kCarrier, scannersim::SimCarrier::Aps, 38},
                          {kCarrier, scannersim::SimCarrier::MountedSlide, 18}};
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().InsertCarrier(c.carrier);
        // The contents follow the version, so an EEPROM left from the previous case would not
        // match.
        r.Sim().SetPeripheralEeprom(c.module, SomeEeprom(c.version));
        ASSERT_TRUE(loader.ChargeFichierHex(WriteModuleImage(r, "ATMEG8_module.hex", c.version, 1000)));
        RecordingProgress progress;
        EXPECT_TRUE(loader.ProgrammeAvecProgression(c.module, &progress));
        EXPECT_TRUE(loader.VerifieAvecProgression(c.module, nullptr));
        EXPECT_EQ(Version(c.module), c.version);
        EXPECT_EQ(r.Sim().State().peripherals.at(c.module).eeprom, SomeEeprom(c.version));
        // One box each for load, programming and verification; the EEPROM steps report nothing
        // when they succeed.
        ASSERT_EQ(r.Boxes().size(), 3u);
        EXPECT_EQ(r.Boxes()[1].rfind("Programmation successful in : ", 0), 0u);
        EXPECT_EQ(r.Boxes()[2].rfind("Verification succeeded in : ", 0), 0u);
        // Progress is counted in bytes of the 1000-byte image: it ends there, does not go back,
        // and moves in several steps.
        EXPECT_EQ(progress.high, 1000);
        EXPECT_EQ(progress.positions.back(), 1000);
        EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
        EXPECT_GT(progress.positions.size(), 2u);
    }
}

TEST_F(UpdateFirmwareTest, TheLightSourcesProgrammingAndVerificationMatchTheKnownTraffic)
{
    const std::string path = WriteModuleImage(r, "ATMEG8_light.hex", 41);
    r.ClearTraffic();
    ASSERT_TRUE(loader.ChargeFichierHex(path));
    ASSERT_TRUE(loader.ProgrammeAvecProgression(kLight, nullptr));
    ASSERT_TRUE(loader.VerifieAvecProgression(kLight, nullptr));
    // The lamp's record carries the clock's time stamp, which the worker's polls before the test move.
    std::vector<std::string> lines = r.recorders.at(0)->Lines();
    // Only the part from the last '<' is replaced, so the rest of the lamp's record is still
    // compared with the log.
    for (std::string& line : lines)
        if (line.find("FL_Status_Lampe") != std::string::npos)
            line = line.substr(0, line.rfind('<')) + "<(time stamped)";
    EXPECT_TRUE(testsupport::matches_golden_log(
        lines, testsupport::golden_path("scanbench/pages", "module_programming.log")));
}

TEST_F(UpdateFirmwareTest, EachOutcomeOfAStepGivesItsReport)
{
    struct Case
    {
        std::uint8_t status;
        std::vector<std::uint32_t> answers;
        bool verify;
        const char* message;
        int error;
    };
    // The same reply means different things in each step: 0x8004 is success for the EEPROM read
    // and the verification but an error for the write-back, while programming succeeds with
    // 0x8000. Pairs such as {0x8004, 0x8002} let the read pass and fail the write-back; in {10,
    // 20, 0x8000} the first two replies keep the wait going.
    const std::vector<Case> cases = {
        {kEepromState, {0x8006}, false, "Version error when reading EEPROM", 1},
        {kEepromState, {0x8007}, false, "Synchronisation error when reading EEPROM", 1},
        {kEepromState, {0x8000}, false, "Error when reading EEPROM", 1},
        {kEepromState, {0x8004, 0x8002}, false, "Version error when writing EEPROM", 1},
        {kEepromState, {0x8004, 0x8003}, false, "Synchronisation error when writing EEPROM", 1},
        {kEepromState, {0x8004, 0x8004}, false, "Error when writing EEPROM", 1},
        {kConfigDone, {0x8002}, false, "Programmation not possible on that board release", 1},
        {kConfigDone, {0x8003}, false, "Programmation stopped, synchronization error", 1},
        {kConfigDone, {10, 20, 0x8000}, false, "Programmation successful in : ", 0},
        {kConfigDone, {0x8005}, false, "Timeout on programmation after : ", 1},
        {kVerifDone, {0x8004}, true, "Verification succeeded in : ", 0},
        {kVerifDone, {0x8006}, true, "Programmation not possible on that board release", 1},
        {kVerifDone, {0x8007}, true, "Programmation stopped, synchronization error", 1},
        {kVerifDone, {0x8008}, true, "Programmation stopped, bad program : ", 1},
        {kVerifDone, {0x8002}, true, "Timeout on verification after : ", 1},
    };
    // One load serves every case, since neither programming nor verifying uses up the image.
    Loaded();
    for (const Case& c : cases)
    {
        Silent();
        r.Sim().ScriptStatus(c.status, c.answers);
        if (c.verify)
            loader.VerifieAvecProgression(kLight, nullptr);
        else
            loader.ProgrammeAvecProgression(kLight, nullptr);
        // Removes the script, so that its replies do not reach the next case.
        r.Sim().ScriptStatus(c.status, {});
        EXPECT_EQ(loader.m_strMessage.rfind(c.message, 0), 0u) << loader.m_strMessage;
        EXPECT_EQ(loader.m_nErreur, c.error) << c.message;
        EXPECT_TRUE(r.Boxes().empty()) << c.message;
    }
}

TEST_F(UpdateFirmwareTest, AModuleBusyPastTheTimeOutIsReportedAndItsEepromStillWrittenBack)
{
    Loaded();
    r.Sim().SetPeripheralEeprom(kLight, SomeEeprom(3));
    // The final true makes the busy reply 0x8001 repeat, so only the time limit ends the wait.
    r.Sim().ScriptStatus(kConfigDone, {0x8001}, true);
    Silent();
    const DWORD start = GetTickCount();
    EXPECT_FALSE(loader.ProgrammeAvecProgression(kLight, nullptr));
    const DWORD spent = GetTickCount() - start;
    r.Sim().ScriptStatus(kConfigDone, {});
    // Every report is kept in silent mode: the last is the time-out, the write-back said nothing.
    EXPECT_EQ(loader.m_strMessage.rfind("Timeout on programmation after : ", 0), 0u);
    // 33 is the length of the text before the number, so the parse starts at the milliseconds.
    const int reported = std::stoi(loader.m_strMessage.substr(33));
    EXPECT_GE(reported, 26000); // two pauses of 3 s and the 20 s of programming
    // The tick difference covers the whole call, EEPROM steps included, so the reported time must
    // stay below it.
    EXPECT_LT(reported, static_cast<int>(spent));
    EXPECT_EQ(MonitorValues(r.Sim(), kWriteEeprom).size(), 1u);
    EXPECT_EQ(r.Sim().State().peripherals.at(kLight).eeprom, SomeEeprom(3));
    EXPECT_EQ(r.Sim().State().mode, 3);
}

TEST_F(UpdateFirmwareTest, AFailedStepStopsWithItsReportAndLeavesTheEeprom)
{
    struct Case
    {
        std::uint32_t function;
        std::uint8_t command;
        bool verify;
        const char* message;
        bool eepromWritten;
    };
    // A refused command ends the run without a write-back. A failing kConfigDone status is
    // different: it is reported as a time-out, after which the saved EEPROM is still written.
    const Case cases[] = {
        {0x1002, 0x0D, false, "Failed to read signature", false},
        {kMonitor, kReadEeprom, false, "Failed to read EEPROM", false},
        {kMonitor, kProgram, false, "Programmation error", false},
        {kMonitor, kWriteEeprom, false, "EEPROM writing error", false},
        {kStatus, kEepromState, false, "Error when reading EEPROM", false},
        {kStatus, kConfigDone, false, "Timeout on programmation after : ", true},
        {kMonitor, kVerify, true, "Error during verification", false},
        {kStatus, kVerifDone, true, "Timeout on verification after : ", false},
    };
    Loaded();
    for (const Case& c : cases)
    {
        r.Sim().SetPeripheralEeprom(kLight, SomeEeprom(9));
        r.Sim().ClearReceived();
        Silent();
        r.Sim().FailCommand(c.function, c.command);
        if (c.verify)
            loader.VerifieAvecProgression(kLight, nullptr);
        else
            loader.ProgrammeAvecProgression(kLight, nullptr);
        EXPECT_EQ(loader.m_strMessage.rfind(c.message, 0), 0u) << loader.m_strMessage;
        EXPECT_EQ(loader.m_nErreur, 1);
        // The second condition leaves out the case where the write-back itself is refused: its
        // request may be among those received although nothing was written.
        EXPECT_EQ(MonitorValues(r.Sim(), kWriteEeprom).size() == 1 && c.command != kWriteEeprom,
                  c.eepromWritten)
            << c.message;
        EXPECT_EQ(r.Sim().State().peripherals.at(kLight).eeprom, SomeEeprom(9)) << c.message;
    }
}

TEST_F(UpdateFirmwareTest, ACorruptFileIsRefusedBeforeAnythingIsSent)
{
    const std::string path = r.File("HEX/ATMEG8_corrupt.hex");
    std::filesystem::create_directories(r.File("HEX"));
    // The first record's bytes add up to 0x10 + 0x78 = 0x88, so a valid checksum would be 0x78;
    // the 00 makes it corrupt.
    r.Write("HEX/ATMEG8_corrupt.hex", ":10000000000102030405060708090A0B0C0D0E0F00\n:00000001FF\n");
    r.Sim().ClearReceived();
    EXPECT_FALSE(loader.ChargeFichierHex(path));
    EXPECT_FALSE(loader.ChargeFichierHex(r.File("HEX/missing.hex")));
    EXPECT_FALSE(loader.ChargeFichierHex(""));
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Failed to load HEX file", "Failed to load HEX file",
                                                   "No specified file name"}));
    EXPECT_TRUE(MonitorValues(r.Sim(), kWriteBlock).empty());
}

TEST_F(UpdateFirmwareTest, ALoadedFileReportsItsByteCount)
{
    ASSERT_TRUE(loader.ChargeFichierHex(WriteModuleImage(r, "ATMEG8_light.hex", 41, 300)));
    ASSERT_EQ(r.Boxes().size(), 1u);
    const std::string report = r.Boxes()[0];
    EXPECT_EQ(report.rfind("HEX File loaded in : ", 0), 0u);
    // The load time in front of ms varies, so the text is checked on both sides of it.
    EXPECT_NE(report.find(" ms \n 300 bytes programmed."), std::string::npos) << report;
}

TEST_F(UpdateFirmwareTest, ProgrammeModuleUpdatesTheModuleWithTheFileOfItsConstants)
{
    WriteModuleImage(r, "ATMEG8_light.hex", 44);
    std::filesystem::create_directories(r.File("Tq4400/HEX"));
    // The constants point under Tq4400/HEX while WriteModuleImage writes to HEX, hence the copy.
    std::filesystem::copy_file(r.File("HEX/ATMEG8_light.hex"), r.File("Tq4400/HEX/ATMEG8_light.hex"));
    platform::profile_write(r.File("Tq4400/Constantes/tq4400data.cst"), "GENERAL", "ATMEGA8_SOURCE",
                            ".\\tq4400\\HEX\\ATMEG8_light.hex");
    Silent();
    loader.ProgrammeModule(CUpdateFirmware::CONTROLEUR_ATMEGA8, 4, nullptr);
    EXPECT_EQ(loader.m_strMessage.rfind("Programmation successful in : ", 0), 0u) << loader.m_strMessage;
    EXPECT_EQ(loader.m_nErreur, 0);
    EXPECT_EQ(Version(kLight), 44);
    EXPECT_FALSE(scanner->EstTypeDocumentForce());
}

} // namespace
