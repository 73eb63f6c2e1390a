/*
 * Tests the diagnostics for the model, the firmware, the supply rails, electric safety, the SCSI
 * switch and the front LEDs. The base fixture owns the bench and writes the files that the
 * diagnostics read; a test then runs a diagnostic by its number and compares its result, its
 * advice, the page's log and the simulator's state. Answers to message boxes are queued before the
 * run in the order of the questions, and an answer can carry an action that changes the simulator
 * at that moment. The firmware fixtures add images, EEPROM contents and version reads.
 */
#include "BancBench.h"

#include "platform/message_pump.h"
#include "platform/profile.h"
#include "stillimage/StiTypes.h"

#include <hexwriter/HexWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <utility>

namespace
{

using scannersim::SimCarrier;

constexpr std::uint32_t kReglageControl = stillimage::kEscapeControl;
constexpr std::uint32_t kReglageStatus = stillimage::kEscapeStatus;
// Read before the write, to see whether the options can be written, and again after it, to follow
// its progress. 0 means not available, 1 idle and 3 busy; another code such as 7 ends up in the
// result as an error number.
constexpr std::uint8_t kFlashOptionsState = 0xB5;
constexpr std::uint8_t kFlashOptionsWrite = 0xB2;

// Everything here is public because the functions in the Set Model case table are outside the
// class and call Model and Constants on it.
class BancReglagesTest : public ::testing::Test
{
  public:
    // The scanner's flash options command is there and idle (the simulator's own answer is "not available").
    BancReglagesTest() { b.Sim().ScriptStatus(kFlashOptionsState, {1}); }

    // The program settings file with the login's "MODEL" (none when empty).
    void Model(const std::string& model)
    {
        // The section is named after the current login, so the model is set for the operator the
        // bench runs as. An empty model leaves the section without the key, which is not the same
        // as a model of "?".
        const std::string section = "[" + CLoginManager::Donne_Instance()->Donne_NomLogin() + "]\n";
        b.bench.r.Write("Parametres/scanbench.ini",
                        model.empty() ? section : section + "MODEL=" + model + "\n");
    }
    // The constants file with one text replaced.
    void Constants(const std::string& from, const std::string& to)
    {
        // The text to replace is a regular expression and every match changes, so characters such
        // as '.' or '?' in it need escaping.
        std::ifstream in(b.bench.r.File("Constantes/scanbench.cst"));
        std::stringstream text;
        text << in.rdbuf();
        b.bench.r.Write("Constantes/scanbench.cst", std::regex_replace(text.str(), std::regex(from), to));
    }
    // The words of the flash options block the simulator kept.
    std::vector<std::uint32_t> OptionWords()
    {
        const std::vector<std::uint8_t>& bytes = b.Sim().State().flashOptions;
        // Copies whole words in the byte order of the machine; bytes left over after the last full
        // word would be dropped. On a little-endian machine the text "TQ44" reads as 0x34345154.
        std::vector<std::uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }
    CDiagnostic& Run(int id)
    {
        CDiagnostic& test = b.Test(id);
        test.Run(b.bench.fenetre);
        return test;
    }

    BancBench b;
};

// ---- Set Model

TEST_F(BancReglagesTest, SetModelOnAScannerWithoutOptionsWritesNothing)
{
    // Replaces the answer 1 that the fixture's constructor scripted.
    b.Sim().ScriptStatus(kFlashOptionsState, {0});
    Model("TQ4400");
    CDiagnostic& test = Run(4);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    // The run counts as accepted with "OK", so only the empty block and the log line show that
    // nothing was written.
    EXPECT_TRUE(b.Sim().State().flashOptions.empty());
    EXPECT_EQ(b.page.LogTexts().back(), "Skipped. \"Set Model\" not available for this scanner");
}

TEST_F(BancReglagesTest, SetModelWithoutAModelAsksTheOperatorAndWritesTheBlockWordByWord)
{
    Model("");
    b.bench.op.modele = "TQ4400";
    CDiagnostic& test = Run(4);
    // The operator was asked once, and with no model in the settings the proposal was empty.
    EXPECT_EQ(b.bench.op.modelesProposes, std::vector<std::string>{""});
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(b.Sim().State().flashOptionsParam, 118);
    // MAXMEMSIZE 128MB, GEARTYPE FWD, SCSIPRODID "TQ4400" in two words, SN "07-12-0042" with its zero.
    const std::vector<std::uint32_t> expected{
        0, 1, 134217728, 1, 1, 0, 2, 2, 0x34345154, 0x3030, 5, 3, 0x312D3730, 0x30302D32, 0x3234};
    // The block is a row of options, each with its number, its length in words and its value.
    // MAXMEMSIZE is 0, 1 and 128 * 1024 * 1024 = 134217728. Texts are stored with a closing zero
    // and filled up to whole words: "TQ4400" needs 7 bytes and so 2 words, the serial number 11
    // bytes and so 3.
    EXPECT_EQ(OptionWords(), expected);
    EXPECT_NE(std::find(b.page.LogTexts().begin(), b.page.LogTexts().end(), "Set Model TQ4400..."),
              b.page.LogTexts().end());
}

TEST_F(BancReglagesTest, SetModelProposesTheModelAfterTheQuestionMark)
{
    // A question mark in front means that the operator is still asked, with the rest of the text
    // as the proposal.
    Model("?TQ4400_Pro");
    b.bench.op.modele = "TQ4400_Pro";
    CDiagnostic& test = Run(4);
    EXPECT_EQ(b.bench.op.modelesProposes, std::vector<std::string>{"TQ4400_Pro"});
    EXPECT_TRUE(test.IsAccepted());
    ASSERT_GE(OptionWords().size(), 6u);
    // Word 2 is the value of the first option, here 512 * 1024 * 1024.
    EXPECT_EQ(OptionWords()[2], 536870912u);
    // Word 5 is the value of the second option, the gear type; the plain TQ4400 has 0 here.
    EXPECT_EQ(OptionWords()[5], 1u);
}

struct SetModelCase
{
    const char* name;
    // Gets the fixture, to rewrite the files, and the bench, to script the simulator.
    std::function<void(BancReglagesTest&, BancBench&)> arrange;
    const char* result;
    // Whether the block reached the simulator: true only where the write went out and the trouble
    // showed in the state read after it.
    bool written;
};

class BancSetModelFailureTest : public BancReglagesTest, public ::testing::WithParamInterface<SetModelCase>
{
};

TEST_P(BancSetModelFailureTest, AFailureIsTheResultAndRejects)
{
    const SetModelCase& c = GetParam();
    // The valid model is written first, so a case that needs another one simply overwrites it.
    Model("TQ4400");
    c.arrange(*this, b);
    // Taken after the preparation, so that the time measured below is that of the run alone.
    const std::uint64_t start = b.Sim().Now();
    CDiagnostic& test = Run(4);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    EXPECT_EQ(!b.Sim().State().flashOptions.empty(), c.written);
    if (std::string(c.result) == "FAILED: write error (timeout)")
    {
        // Measured on the simulator's clock: a scanner that stays busy has to be polled this long
        // before the run gives up.
        EXPECT_GE(b.Sim().Now() - start, 31000u);
    }
}

// An unknown model, option or value is found before the block is sent, so nothing is written in
// those cases. Once the write has gone out, the block stays in the simulator even though the run
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, BancSetModelFailureTest,
    ::testing::Values(SetModelCase{"UnknownMemorySize",
                                   [](BancReglagesTest& t, BancBench&)
                                   { t.Constants("MAXMEMSIZE=128MB", "MAXMEMSIZE=256MB"); },
                                   "FAILED: Unknown value 256MB for option MAXMEMSIZE", false},
                      SetModelCase{"UnknownOption",
                                   [](BancReglagesTest& t, BancBench&)
                                   { t.Constants("GEARTYPE=FWD", "GEARKIND=FWD"); },
                                   "FAILED: Unknown option GEARKIND", false},
                      SetModelCase{"UnknownModel", [](BancReglagesTest& t, BancBench&) { t.Model("TQ5500"); },
                                   "FAILED: Unknown model TQ5500", false},
                      SetModelCase{"OperatorCancels", [](BancReglagesTest& t, BancBench&) { t.Model("?"); },
                                   "FAILED : cancelled by User", false},
                      SetModelCase{"AlwaysBusy",
                                   [](BancReglagesTest&, BancBench& b) {
                                       // The 1 lets the write go ahead; from then on the state
                                       // stays at 3 until the poll gives up.
                                       b.Sim().ScriptStatus(kFlashOptionsState, {1, 3}, true);
                                   },
                                   "FAILED: write error (timeout)", true},
                      SetModelCase{"ErrorState",
                                   [](BancReglagesTest&, BancBench& b) {
                                       // The first answer again allows the write, and the 7 read
                                       // after it is quoted in the result.
                                       b.Sim().ScriptStatus(kFlashOptionsState, {1, 7});
                                   },
                                   "FAILED: write error 7", true},
                      SetModelCase{"StateUnreadable",
                                   [](BancReglagesTest&, BancBench& b)
                                   { b.Sim().FailCommand(kReglageStatus, kFlashOptionsState); },
                                   "FAILED: write error (comm)", false},
                      SetModelCase{"WriteFails",
                                   [](BancReglagesTest&, BancBench& b)
                                   { b.Sim().FailCommand(kReglageControl, kFlashOptionsWrite); },
                                   "FAILED: write error", false}),
    [](const ::testing::TestParamInfo<SetModelCase>& info) { return info.param.name; });

// ---- Update Firmware

class BancFirmwareTest : public BancReglagesTest
{
  protected:
    // A HEX image of this version named in the driver constants for the ATmega8 of the module kind.
    void Image(const char* key, std::uint8_t version)
    {
        // Named relative to the driver's data folder, as the shipped constants name theirs.
        const std::string name = "HEX/" + std::string(key) + ".hex";
        const std::string path = b.bench.r.File("Tq4400/" + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The image is 64 bytes long, and the progress bar test counts on that as the top of its
        // range. A failed ASSERT leaves only this helper, so the calling test goes on after it.
        ASSERT_TRUE(hexwriter::write_file(path, {{0, hexwriter::module_image(64, version, version)}}));
        platform::profile_write(b.bench.r.File("Tq4400/Constantes/tq4400data.cst"), "GENERAL",
                                std::string("ATMEGA8_") + key, name.c_str());
    }
    // A recognisable EEPROM content: what programming must keep.
    std::array<std::uint8_t, 255> Eeprom() const
    {
        const std::vector<std::uint8_t> bytes = hexwriter::pattern(255, 3);
        std::array<std::uint8_t, 255> content{};
        std::copy(bytes.begin(), bytes.end(), content.begin());
        return content;
    }
    // Asks the scanner object and not the simulator, so the answer comes over the same path as in
    // the program. If the read fails, the test is marked as failed and 0 comes back.
    std::uint8_t Version(std::uint8_t module)
    {
        std::uint8_t type = 0;
        std::uint8_t version = 0;
        EXPECT_TRUE(b.bench.scanner->SPI_Status_VersionModule(module, &type, &version));
        return version;
    }
};

TEST_F(BancFirmwareTest, TheMotorIsProgrammedWithItsFile)
{
    Image("MOTEUR_PASSEVUE", 31);
    CDiagnostic& test = Run(5);
    EXPECT_TRUE(test.IsAccepted()) << ::testing::PrintToString(b.page.LogTexts());
    EXPECT_EQ(Version(1), 31);
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log[1], "Module Type : Motor");
    EXPECT_EQ(log[2], "Processor Type: ATMega8");
    EXPECT_NE(log[3].find("File to load: "), std::string::npos);
    EXPECT_EQ(log[4], "Firmware update in progress...");
}

// The page's bar while the motor's firmware goes in: the window's thread paints through the update's waits
// and polls and finds the bar between its ends there, its range the image's bytes.
TEST_F(BancFirmwareTest, TheWindowPaintsTheBarMovingThroughTheUpdate)
{
    // A page with a progress bar, used in place of the bench's own page for this test only.
    class PageAvecBarre : public BancPage
    {
      public:
        CProgressInterface* Donne_ProgressCtrl() override { return &barre; }
        BarreEnregistree barre;
    } page;
    b.bench.Manager().SetInterface(&page);
    Image("MOTEUR_PASSEVUE", 31);
    std::vector<int> peintes;
    {
        // Notes the bar's position each time the window's thread paints. The inner scope removes
        // the painter before the positions are examined.
        platform::ScopedThreadPainter peintre([&] { peintes.push_back(page.barre.pos); });
        EXPECT_TRUE(Run(5).IsAccepted()) << ::testing::PrintToString(page.LogTexts());
    }
    // The local page goes away at the end of this test while the bench lives on, so the manager
    // must be given the bench's page again or it would keep a pointer to a destroyed object.
    b.bench.Manager().SetInterface(&b.page);
    EXPECT_EQ(page.barre.haut, 64);
    ASSERT_FALSE(peintes.empty());
    EXPECT_EQ(peintes.back(), 64);
    // A position strictly between the ends shows that the bar was painted on its way and did not
    // just jump from 0 to 64.
    EXPECT_TRUE(std::any_of(peintes.begin(), peintes.end(), [](int p) { return p > 0 && p < 64; }))
        << ::testing::PrintToString(peintes);
}

TEST_F(BancFirmwareTest, TheSignatureNamesTheController)
{
    // The three signature bytes of module 2, the light source, which diagnostic 6 programs; the
    // name in the log comes from them.
    b.Sim().SetPeripheralSignature(2, {0x1E, 0x92, 0x03});
    Run(6);
    EXPECT_EQ(b.page.LogTexts()[2], "Processor Type: AT4433");
    b.Sim().SetPeripheralSignature(2, {0x1E, 0x11, 0x11});
    CDiagnostic& test = Run(6);
    // The same entry as before: it can only hold the second run's line if a run starts with a
    // fresh log.
    EXPECT_EQ(b.page.LogTexts()[2], "Processor Type: Unknown");
    // The loader refuses an unknown controller: its error is the result, with the advice.
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAILED");
    EXPECT_EQ(test.Donne_Conseil(), "1) Insert Film Carrier or check PCBA\n2) Run 'Update Firmware'\n");
}

TEST_F(BancFirmwareTest, AFirstProgrammingTakesTheOperatorsWord)
{
    b.Carrier(SimCarrier::None);
    Image("PASSEVUE_135", 28);
    // Yes to the first question skips the check of the carrier's kind; what follows is only a
    // reminder to insert it.
    b.box.answers.push_back({IDYES, {}});
    // The carrier is put in as the second box is answered, so the programming that follows finds
    // it.
    b.box.answers.push_back({IDOK, [this] { b.Sim().InsertCarrier(SimCarrier::Film135); }});
    CDiagnostic& test = Run(27);
    EXPECT_EQ(b.box.Texts(),
              (std::vector<std::string>{"Film Carrier interface board 1st time programmation ?",
                                        "Please make sure 135 Film Carrier is inserted !"}));
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
}

TEST_F(BancFirmwareTest, OtherwiseTheCarrierMustBeTheModulesOne)
{
    b.Carrier(SimCarrier::Aps);
    Image("PASSEVUE_135", 28);
    // No means that the carrier was programmed before, so the run insists on finding the right
    // kind.
    b.box.answers.push_back({IDNO, {}});
    // A retry with nothing changed: the APS carrier is still in and the same request comes again.
    b.box.answers.push_back({IDRETRY, {}});
    // This retry swaps the carrier first, so the next check passes and the update goes on.
    b.box.answers.push_back({IDRETRY, [this] { b.Sim().InsertCarrier(SimCarrier::Film135); }});
    CDiagnostic& test = Run(27);
    EXPECT_EQ(b.box.Texts(), (std::vector<std::string>{
                                 "Film Carrier interface board 1st time programmation ?",
                                 "Please Insert 135 Film Carrier !", "Please Insert 135 Film Carrier !"}));
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
}

TEST_F(BancFirmwareTest, CancelWhileWaitingForTheCarrierRejects)
{
    b.Carrier(SimCarrier::Aps);
    // Only the first box has an answer. The request for the carrier then finds none, which counts
    // as a cancel.
    b.box.answers.push_back({IDNO, {}});
    CDiagnostic& test = Run(27);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAILED : Diagnostic cancelled by User");
}

// The images the driver's data ships, as a fresh data root has them.
struct ShippedCase
{
    const char* name;
    // The numbers of the two diagnostics that belong to the module, the one that programs it and
    // the one that checks its version.
    int update;
    int check;
    std::uint8_t module;
    SimCarrier carrier;
    int versionIndex; // the module's entry in the configuration record
    // The release that the check expects and that the shipped image must bring.
    std::uint8_t version;
};

// Uses the firmware fixture for its EEPROM content and version read, but none of its generated
// images: the files named by the shipped constants are loaded.
class BancShippedFirmwareTest : public BancFirmwareTest, public ::testing::WithParamInterface<ShippedCase>
{
};

// A module of an older release is brought to the one its firmware check expects, its EEPROM kept.
TEST_P(BancShippedFirmwareTest, TheShippedImageBringsTheModuleToTheCheckedVersion)
{
    const ShippedCase& c = GetParam();
    b.Carrier(c.carrier);
    // One release below the expected one, for example 25 for the motor, whose check wants 26.
    b.Sim().SetModuleVersion(c.versionIndex, c.version - 1u, 0, 0);
    // A known content, so that the comparison after the update shows whether programming kept it.
    b.Sim().SetPeripheralEeprom(c.module, Eeprom());
    ASSERT_TRUE(Run(c.check).IsRejected()) << "the older release must fail the check first";

    b.box.answers.push_back({IDNO, {}}); // a carrier programmed before
    CDiagnostic& update = Run(c.update);
    EXPECT_TRUE(update.IsAccepted()) << ::testing::PrintToString(b.page.LogTexts());
    EXPECT_EQ(update.Donne_Resultat(), "OK");
    EXPECT_EQ(Version(c.module), c.version);
    EXPECT_EQ(b.Sim().State().peripherals.at(c.module).eeprom, Eeprom());
    // The operator checks once the scanner has found its carrier again after the module restarted.
    b.AwaitCarrier();
    CDiagnostic& check = Run(c.check);
    EXPECT_TRUE(check.IsAccepted()) << check.Donne_Resultat();
}

// The motor and the light source share check 7, while each carrier kind has its own pair. All
// carriers are module 0, so it is the version index that tells them apart: 6 for 135, 7 for APS, 5
// for 120 and 8 for slides.
INSTANTIATE_TEST_SUITE_P(Modules, BancShippedFirmwareTest,
                         ::testing::Values(ShippedCase{"Motor", 5, 7, 1, SimCarrier::Film135, 3, 26},
                                           ShippedCase{"LightSource", 6, 7, 2, SimCarrier::Film135, 4, 40},
                                           ShippedCase{"Carrier135", 27, 28, 0, SimCarrier::Film135, 6, 27},
                                           ShippedCase{"CarrierAps", 63, 64, 0, SimCarrier::Aps, 7, 37},
                                           ShippedCase{"Carrier120", 93, 94, 0, SimCarrier::Film120, 5, 27},
                                           ShippedCase{"CarrierSlide", 113, 114, 0, SimCarrier::MountedSlide,
                                                       8, 17}),
                         [](const ::testing::TestParamInfo<ShippedCase>& info) { return info.param.name; });

// A damaged image is refused whole: the update fails with the loader's report and the module keeps
// its program, its version and its EEPROM.
TEST_F(BancFirmwareTest, ADamagedShippedImageFailsTheUpdateAndLeavesTheModuleAsItWas)
{
    const std::string path = b.bench.r.File("Tq4400/Firmware/ATMEG8_moteur_v26.hex");
    std::ifstream in(path, std::ios::binary);
    // Read in binary mode, so the line ends stay as they are and the damage below is the only
    // difference.
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // Makes sure that the image is long enough for the positions used below to lie inside it.
    ASSERT_GT(image.size(), 200u);
    struct Damage
    {
        const char* name;
        std::string text;
    };
    std::string checksum = image;
    // Two characters before the line feed lies one of the two checksum digits, whether or not a
    // carriage return stands in between.
    checksum[image.find('\n') - 2] ^= 1; // the first record's checksum
    std::string notHex = image;
    // Character 12 after the first line feed lies in the data of the second record, since the
    // colon, length, address and type take the first nine; 'G' is no hex digit.
    notHex[image.find('\n') + 12] = 'G';
    const Damage damages[] = {{"BadChecksum", checksum},
                              {"NotHex", notHex},
                              {"CutShort", image.substr(0, image.size() / 2)},
                              {"Empty", ""}};
    b.Sim().SetPeripheralEeprom(1, Eeprom());
    // A copy and not a reference, because the runs work on the simulator's own state.
    const scannersim::SimPeripheral before = b.Sim().State().peripherals.at(1);
    for (const Damage& damage : damages)
    {
        // Each turn starts from the intact text with one kind of damage, so the kinds do not add
        // up.
        b.bench.r.Write("Tq4400/Firmware/ATMEG8_moteur_v26.hex", damage.text);
        // The load failure looked for below must come from this turn and not from an earlier one.
        b.page.log.clear();
        CDiagnostic& test = Run(5);
        EXPECT_TRUE(test.IsRejected()) << damage.name;
        EXPECT_EQ(test.Donne_Resultat(), "FAILED") << damage.name;
        EXPECT_EQ(test.Donne_Conseil(), "1) Insert Film Carrier or check PCBA\n2) Run 'Update Firmware'\n");
        const std::vector<std::string> log = b.page.LogTexts();
        EXPECT_NE(std::find(log.begin(), log.end(), "Failed to load HEX file"), log.end())
            << damage.name << ::testing::PrintToString(log);
        const scannersim::SimPeripheral& after = b.Sim().State().peripherals.at(1);
        EXPECT_EQ(after.program, before.program) << damage.name;
        EXPECT_EQ(after.softwareVersion, before.softwareVersion) << damage.name;
        EXPECT_EQ(after.eeprom, before.eeprom) << damage.name;
        EXPECT_TRUE(b.Sim().State().peripheralImage.Empty()) << damage.name << ": nothing sent";
    }
    // Read through the scanner once more: after all four refusals the motor still answers with its
    // old version.
    EXPECT_EQ(Version(1), 26);
}

// ---- Check Firmware

struct VersionCase
{
    const char* name;
    int test;
    int module; // the profile's [Versions] index, -1 none changed
    // The three parts of the version the module will report; not used when no module is changed.
    std::array<std::uint32_t, 3> version;
    const char* result;
    const char* advice;
};

class BancCheckFirmwareTest : public BancReglagesTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(BancCheckFirmwareTest, EachModuleIsCheckedAgainstItsVersion)
{
    const VersionCase& c = GetParam();
    // Diagnostic 28 checks the 135 carrier's module and needs that carrier in; the rows for
    // diagnostic 7 run without one.
    if (c.test == 28)
        b.Carrier(SimCarrier::Film135);
    if (c.module >= 0)
        b.Sim().SetModuleVersion(c.module, c.version[0], c.version[1], c.version[2]);
    CDiagnostic& test = Run(c.test);
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    EXPECT_EQ(test.Donne_Conseil(), c.advice);
    EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
}

// MAX only needs to be at least the expected version: 3-1-0 passes against 3-0-0 and 2-9-9 fails.
// The others have to match exactly, so the light source fails with 41 against 40 although it is
// newer. A carrier that reports 0-0-0 was never programmed and passes.
INSTANTIATE_TEST_SUITE_P(
    Modules, BancCheckFirmwareTest,
    ::testing::Values(
        VersionCase{"Defaults", 7, -1, {}, "OK", ""},
        VersionCase{"NewerMaxPasses", 7, 2, {3, 1, 0}, "OK", ""},
        VersionCase{"OlderMaxFails",
                    7,
                    2,
                    {2, 9, 9},
                    "FAIL : MAX Version Expected (3-0-0) != Returned (2-9-9)",
                    "Update MAX componant\n"},
        VersionCase{
            "OtherCpuFails",
            7,
            9,
            {3, 1, 4},
            "FAIL : TQ44RAM Version Expected (3-1-3) != Returned (3-1-4)",
            "1) onglet 'Boot' / 'Boot' tab\n2) Verifier les fichier hex / Check HEX File\n3) Click 'Reset + "
            "Progam All'"},
        VersionCase{"OtherMotorFails",
                    7,
                    3,
                    {25, 0, 0},
                    "FAIL : Motor Version Expected (26-0-0) != Returned (25-0-0)",
                    "Run 'Update Motor Firmware'\n"},
        VersionCase{"OtherFilterFails",
                    7,
                    4,
                    {41, 0, 0},
                    "FAIL : Light Source Version Expected (40-0-0) != Returned (41-0-0)",
                    "Run 'Update Light Firmware'\n"},
        VersionCase{"Carrier135", 28, -1, {}, "OK", ""},
        VersionCase{"CarrierNeverProgrammedPasses", 28, 6, {0, 0, 0}, "OK", ""},
        VersionCase{"OtherCarrierFails",
                    28,
                    6,
                    {26, 0, 0},
                    "FAIL : FC 135 Version Expected (27-0-0) != Returned (26-0-0)",
                    "Run '135 Update Firmware'\n"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

// ---- Power Supply, Electric Safety

struct RailCase
{
    const char* name;
    int rail;
    // The ADC reading the simulator gives for the rail; the volts follow from the rail's own
    // scale.
    std::uint8_t raw;
    const char* result;
};

class BancSupplyTest : public BancReglagesTest, public ::testing::WithParamInterface<RailCase>
{
};

TEST_P(BancSupplyTest, EachRailStaysWithinFivePercent)
{
    const RailCase& c = GetParam();
    b.Sim().SetSupplyRail(c.rail, c.raw);
    CDiagnostic& test = Run(8);
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
    // On the 5 V rail 255 stands for 6.1 V, so 209 gives about 5.00 V. A case that changes another
    // rail leaves this one at 209.
    EXPECT_NEAR(test.Donne_Mesures().Donne_Valeur(0), (c.rail == 0 ? c.raw : 209) * 6.1 / 255, 1e-9);
    // One entry before the checks and one for each of the four rails.
    EXPECT_EQ(b.page.LogTexts().size(), 5u);
}

// The pairs mark where the limits lie. On the 5 V rail 198 (about 4.74 V) still passes and 197
// (about 4.71 V) is too low; on the 8 V rail 214 passes and 215 is too high.
INSTANTIATE_TEST_SUITE_P(Rails, BancSupplyTest,
                         ::testing::Values(RailCase{"Nominal", 0, 209, "OK"},
                                           RailCase{"LowLimit5v", 0, 198, "OK"},
                                           RailCase{"Below5v", 0, 197, "FAIL : 5v  too low"},
                                           RailCase{"HighLimit8v", 1, 214, "OK"},
                                           RailCase{"Above8v", 1, 215, "FAIL : 8v  too high"},
                                           RailCase{"Below24v", 3, 100, "FAIL : 24v too low"}),
                         [](const ::testing::TestParamInfo<RailCase>& info) { return info.param.name; });

TEST_F(BancReglagesTest, EveryRailIsLoggedEvenAfterAFailure)
{
    b.Sim().SetSupplyRail(0, 150);
    b.Sim().SetSupplyRail(2, 230);
    CDiagnostic& test = Run(8);
    // Two rails are bad, 5 V and 17 V, and the result names the later one; the log below still
    // holds the line for 5 V.
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : 17v too high");
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_EQ(log.size(), 5u);
    // 150 * 6.1 / 255 = 3.588, shown with two decimals.
    EXPECT_EQ(log[1], "Check 5v  : BAD (read 150 -> 3.59v)");
    EXPECT_EQ(log[4], "Check 24v : OK  (read 204 -> 24.00v)");
}

TEST_F(BancReglagesTest, ElectricSafetyJudgesTheIdentitysValues)
{
    struct Case
    {
        int continuity;
        bool rigidity;
        const char* result;
    };
    // The limit itself passes: 100 is accepted and 101 is not. The last row has a good continuity,
    // so only the rigidity can reject it.
    for (const Case& c : {Case{100, true, "Ok"}, Case{101, true, "Not OK (101 > 100)"},
                          Case{20, false, "Not Ok : rigidity = NOK"}})
    {
        b.bench.Manager().m_ContinuiteMasse = c.continuity;
        b.bench.Manager().m_RigiditeElectrique = c.rigidity;
        CDiagnostic& test = Run(9);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        // This diagnostic spells its good result "Ok", unlike the "OK" of the others.
        EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "Ok");
    }
}

// ---- SCSI Switch, Front Leds

TEST_F(BancReglagesTest, TheOperatorTurnsTheScsiSwitchToTwoThenFive)
{
    b.Sim().SetScsiSwitch(7);
    // A retry without turning the switch: position 2 is asked for again.
    b.box.answers.push_back({IDRETRY, {}});
    b.box.answers.push_back({IDRETRY, [this] { b.Sim().SetScsiSwitch(2); }});
    b.box.answers.push_back({IDRETRY, [this] { b.Sim().SetScsiSwitch(5); }});
    CDiagnostic& test = Run(10);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(b.box.Texts(), (std::vector<std::string>{"Please rotate SCSI switch to position 2",
                                                       "Please rotate SCSI switch to position 2",
                                                       "Please rotate SCSI switch to position 5"}));
    const std::vector<std::string> log = b.page.LogTexts();
    // The first entry is skipped. The switch is read once at the start and again after each of the
    // three answers, which gives 7, 7, 2 and 5.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
              (std::vector<std::string>{"SCSI swith on position 7", "SCSI swith on position 7",
                                        "SCSI swith on position 2", "SCSI swith on position 5"}));
}

TEST_F(BancReglagesTest, CancellingTheScsiSwitchRejectsWithoutResult)
{
    // No answer is queued, so the first box ends as a cancel: the run is rejected but gives no
    // text.
    CDiagnostic& test = Run(10);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "");
}

TEST_F(BancReglagesTest, TheFrontLedsRunTheirSequenceAndLeaveTheVerdictToTheOperator)
{
    b.box.answers.push_back({IDOK, {}});
    const std::uint64_t start = b.Sim().Now();
    CDiagnostic& test = Run(273);
    // The panel modes in the order they were sent; the sequence begins and ends with the same
    // mode, 20.
    EXPECT_EQ(b.Sim().PanelModes(), (std::vector<std::uint8_t>{20, 16, 15, 14, 13, 16, 19, 18, 17, 20}));
    EXPECT_EQ(b.Sim().State().mode, 3);
    // The run cannot see the LEDs, so it neither accepts nor rejects and asks the operator to
    // judge.
    EXPECT_TRUE(test.IsQualify());
    EXPECT_EQ(test.Donne_Resultat(), "Done.");
    EXPECT_EQ(test.Donne_Conseil(), "Accept if LEDs are OK");
    EXPECT_EQ(b.box.Texts(), std::vector<std::string>{"Front Led will change.\nPlease watch sequence"});
    // The steps have to last long enough to be watched; the time is taken on the simulator's
    // clock.
    EXPECT_GE(b.Sim().Now() - start, 8100u);
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[1], "BOTH LED OFF");
    // The blanks at the end are part of the logged text and are compared with it.
    EXPECT_EQ(log[5], "LED IHM OFF     ");
    EXPECT_EQ(log[9], "LED POWER OFF     ");
}

} // namespace
