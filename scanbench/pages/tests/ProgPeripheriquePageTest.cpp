/*
 * Covers the page that reads the versions and controllers of five modules (light source, motor and
 * three film carriers), derives a default HEX file for each, then programs and verifies them. An
 * update reads the software versions, then the controller signatures; the texts, flags and file
 * paths follow from these. Tests set signatures, carriers and faults in the simulator, call the
 * page and check controls, boxes and received commands. Answers to the page's questions must be
 * queued before the call that asks them. The later tests check that the forced document type and
 * the busy state are released when work ends or is refused.
 */
#include "pages/ProgPeripheriquePage.h"

#include "ModuleImages.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

using P = CProgPeripheriquePage;
using scannersim::SimCarrier;

// The monitor commands that program and verify; the refusal test looks for them to prove that
// neither went out.
constexpr std::uint8_t kProgram = 7, kVerify = 8;
// Signature bytes as the controllers return them. The page shows the first two as ATMEGA8 and
// AT90s4433, and the third, with its last two bytes at zero, as "--".
constexpr std::array<std::uint8_t, 3> kAtmega8{0x1E, 0x93, 0x07};
constexpr std::array<std::uint8_t, 3> kAt90s4433{0x1E, 0x92, 0x03};
constexpr std::array<std::uint8_t, 3> kNoController{0x1E, 0x00, 0x00};
constexpr const char* kActivation =
    "La mise à jour de cette page provoque un RESET des modules\nvoulez vous cette mise à jour?\n"
    "     ----------------\nThe update of this page causes a RESET of the modules\n Do you really want this "
    "update?";

// Processor and software controls of each module.
constexpr int kLightCpu = 1677, k135Cpu = 1678, kSlideCpu = 1679, kApsCpu = 1680, kMotorCpu = 1681;
constexpr int kLightSoft = 1439, k135Soft = 1163, kSlideSoft = 1166, kApsSoft = 1164, kMotorSoft = 1165;

// A progress bar noting whether the document type was forced when the work began.
class ForceWatch final : public CProgressInterface
{
  public:
    explicit ForceWatch(const CScannerTq4400& scanner) : scanner_(scanner) {}
    // The range is set once as each job starts, so this records one entry per job, taken while the
    // job runs. Looking after the job would be too late, since the type is released by then.
    void SetRange(int, int) override { forced.push_back(scanner_.EstTypeDocumentForce()); }
    void GetRange(int& lower, int& upper) const override { lower = upper = 0; }
    int SetPos(int) override { return 0; }
    int GetPos() const override { return 0; }
    std::vector<bool> forced;

  private:
    // A reference, so the scanner must outlive the watch; the tests take it from the fixture.
    const CScannerTq4400& scanner_;
};

class ProgPeripheriquePageTest : public ::testing::Test
{
  protected:
    ProgPeripheriquePageTest()
        : scanner(r.OpenScanner()),
          page(scanner.get(), r.File("Tq4400/Constantes/tq4400data.cst"), r.File("Tq4400"), r.File(""))
    {
        r.WaitCarrierGreeting();
    }

    // Returns the texts in the order of the ids given, which lets a test compare several controls
    // at once with a plain list.
    std::vector<std::string> Texts(std::initializer_list<int> ids) const
    {
        std::vector<std::string> texts;
        for (int id : ids)
            texts.push_back(page.Donne_Texte(id));
        return texts;
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    P page;
};

TEST_F(ProgPeripheriquePageTest, TheCarrierTypeByteTellsWhichCarrierShowsItsVersionAndController)
{
    // Both lists follow the order 135/120, slide, APS. The module in flagged is the carrier whose
    // AT90S4433 flag must be false, because an ATMEGA8 was read there.
    struct Case
    {
        SimCarrier carrier;
        std::vector<std::string> software; // 135/120, slide, APS
        std::vector<std::string> cpus;
        P::eModule flagged;
    };
    // The 135 and 120 carriers share one module, hence identical rows. Carriers that are not
    // inserted show version "0" and controller "--".
    const Case cases[] = {
        {SimCarrier::Film135, {"27", "0", "0"}, {"ATMEGA8", "--", "--"}, P::PASSE_VUE_135},
        {SimCarrier::Film120, {"27", "0", "0"}, {"ATMEGA8", "--", "--"}, P::PASSE_VUE_135},
        {SimCarrier::MountedSlide, {"0", "17", "0"}, {"--", "ATMEGA8", "--"}, P::PASSE_VUE_DIAPO},
        {SimCarrier::Aps, {"0", "0", "37"}, {"--", "--", "ATMEGA8"}, P::PASSE_VUE_APS},
    };
    // Signature 1 belongs to the motor; a different controller there shows that the page does not
    // copy one module's answer to the others.
    r.Sim().SetPeripheralSignature(1, kAt90s4433);
    for (const Case& c : cases)
    {
        r.Sim().InsertCarrier(c.carrier);
        page.MiseAJourVersions();
        EXPECT_TRUE(r.Boxes().empty());
        EXPECT_EQ(Texts({k135Soft, kSlideSoft, kApsSoft}), c.software);
        EXPECT_EQ(Texts({k135Cpu, kSlideCpu, kApsCpu}), c.cpus);
        EXPECT_EQ(Texts({kLightSoft, kLightCpu, kMotorSoft, kMotorCpu}),
                  (std::vector<std::string>{"40", "ATMEGA8", "26", "AT90s4433"}));
        // The flag is false for the inserted carrier and the light source. It is true for the
        // motor, which has that controller, but also for the absent carriers: true is what a
        // module keeps when no ATMEGA8 is found.
        for (int m = 0; m < P::NB_MODULES; ++m)
            EXPECT_EQ(page.m_AT90S4433[m], m == c.flagged || m == P::SOURCE ? false : true) << m;
    }
    EXPECT_EQ(r.Sim().State().mode, 3);
}

TEST_F(ProgPeripheriquePageTest, ACarrierOfUnknownTypeIsReportedByItsController)
{
    struct Case
    {
        std::array<std::uint8_t, 3> signature;
        const char* cpu;
        const char* message;
    };
    const Case cases[] = {
        {kNoController, "--", "Film carrier not detected \n"},
        {kAtmega8, "ATMEGA8",
         "Film carrier not correctly identified \nPlease check it and program it with the good release.\nFor "
         "your "
         "information its microprocessor is a \"ATMEGA8\"\n"},
    };
    // A type byte that none of the known carriers uses, so the page has only the controller's
    // signature left to go by.
    r.Sim().SetCarrierTypeByte('9');
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().SetPeripheralSignature(0, c.signature);
        page.MiseAJourVersions();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(Texts({k135Soft, kSlideSoft, kApsSoft}), (std::vector<std::string>{"0", "0", "0"}));
        // With the type unknown, the page cannot pick one of the three controls and shows the
        // controller in all of them. The versions stay at "0" and the 135 flag stays true, even
        // when an ATMEGA8 answers.
        EXPECT_EQ(Texts({k135Cpu, kSlideCpu, kApsCpu}), (std::vector<std::string>{c.cpu, c.cpu, c.cpu}));
        EXPECT_TRUE(page.m_AT90S4433[P::PASSE_VUE_135]);
    }
}

TEST_F(ProgPeripheriquePageTest, AnUnreadableSignatureGivesOnlyItsMessage)
{
    // A complete update first gives known texts and flags to compare with.
    page.MiseAJourVersions();
    const std::vector<std::string> before = Texts({k135Cpu, kLightCpu, kMotorCpu});
    const auto flags = page.m_AT90S4433;
    // The motor's controller is changed as well, so a page that displayed what it could read
    // before or after the failure would be caught by the comparison below.
    r.Sim().SetPeripheralSignature(1, kAt90s4433);
    // The final 1 lets one such command through before the failure, so the carrier's signature is
    // read and the light source's is not.
    r.Sim().FailCommandAfter(0x1002, 0x0D, 1); // the light source's signature
    page.MiseAJourVersions();
    EXPECT_EQ(r.Boxes(),
              std::vector<std::string>{"Erreur USB/SCSI lors de la lecture de la signature : impossible "
                                       "de déterminer le type de microcontroleur du module filtre"});
    EXPECT_EQ(Texts({k135Cpu, kLightCpu, kMotorCpu}), before);
    EXPECT_EQ(page.m_AT90S4433, flags);
}

TEST_F(ProgPeripheriquePageTest, AnUnreadableVersionZeroesTheSoftwareAndStops)
{
    struct Case
    {
        // A function and not a value, because the two faults are of different kinds: a slow answer
        // and a missing carrier.
        std::function<void()> fault;
        const char* message;
    };
    const Case cases[] = {
        {[this] { r.Sim().SetSpiAnswerDelay(50); }, "Erreur lors de la lecture de version du module filtre"},
        {[this] { r.Sim().InsertCarrier(SimCarrier::None); },
         "Erreur lors de la lecture de version du module passe vues"},
    };
    for (const Case& c : cases)
    {
        // A successful update shows real versions first, so the zeros expected later are written
        // by the failed one.
        page.MiseAJourVersions();
        ASSERT_EQ(page.Donne_Texte(kLightSoft), "40");
        r.box.clear();
        r.Sim().ClearReceived();
        c.fault();
        page.MiseAJourVersions();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
        // All five versions fall to "0", even when just one reading failed, so that no mixture of
        // old and new numbers is shown.
        EXPECT_EQ(Texts({kSlideSoft, kLightSoft, kMotorSoft, kApsSoft, k135Soft}),
                  (std::vector<std::string>(5, "0")));
        const std::vector<std::string> received = r.Sim().ReceivedText();
        // The signature command 0x0D must not follow an unreadable version. The received list was
        // cleared after the successful update, whose own signature readings would otherwise be
        // found here.
        EXPECT_TRUE(std::none_of(received.begin(), received.end(),
                                 [](const std::string& line) { return line.rfind("CTL 0D", 0) == 0; }));
        // Puts the delay and the carrier back, because the next pass begins with an update that
        // has to succeed.
        r.Sim().SetSpiAnswerDelay(5);
        r.Sim().InsertCarrier(SimCarrier::Film135);
    }
}

TEST_F(ProgPeripheriquePageTest, ActivationAsksAndAnsweredNoKeepsTheVersionsAndDerivesThePaths)
{
    r.Sim().SetPeripheralSignature(1, kAt90s4433);
    // Before any update the flags are true, so the default path names the AT4433 file although the
    // light source holds an ATMEGA8.
    EXPECT_EQ(page.m_Chemins[P::SOURCE], ".\\HEX\\AT4433_source_v40.hex");
    r.box.queueAnswer(IDYES);
    page.OnSetActive();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kActivation});
    // After the answer yes, the ATMEGA8 modules, light source and inserted carrier, change to
    // ATMEG8 files. The absent slide and APS carriers keep their AT4433 names, and the motor has
    // that controller.
    EXPECT_EQ(page.m_Chemins, (std::array<std::string, P::NB_MODULES>{
                                  ".\\HEX\\ATMEG8_source_v40.hex", ".\\HEX\\ATMEG8_pv135_120_v27.hex",
                                  ".\\HEX\\AT4433_pvdiapo_v17.hex", ".\\HEX\\AT4433_pvaps_v37.hex",
                                  ".\\HEX\\AT4433_moteur_v26.hex"}));
    const std::vector<std::string> shown = Texts({kLightSoft, kLightCpu, kMotorCpu, k135Cpu});

    // The light source now has another controller and its path was edited. With the answer no,
    // nothing is read: the path is derived again from the flags of the last update, which replaces
    // the edit by the ATMEG8 name and ignores the new signature.
    r.Sim().SetPeripheralSignature(2, kAt90s4433);
    page.m_Chemins[P::SOURCE] = "/elsewhere.hex";
    r.box.clear();
    r.box.queueAnswer(IDNO);
    r.Sim().ClearReceived();
    page.OnSetActive();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{kActivation});
    EXPECT_TRUE(r.Sim().Received().empty());
    EXPECT_EQ(Texts({kLightSoft, kLightCpu, kMotorCpu, k135Cpu}), shown);
    EXPECT_EQ(page.m_Chemins[P::SOURCE], ".\\HEX\\ATMEG8_source_v40.hex");
}

TEST_F(ProgPeripheriquePageTest, EachModuleIsProgrammedAndVerifiedFromThePageWithItsDefaultFile)
{
    struct Case
    {
        P::eModule module;
        SimCarrier carrier;
        const char* file;
        std::uint8_t version;
        int softwareControl;
    };
    // Each image carries a version one above the simulator's, such as 41 for a light source at 40,
    // so the new number can only appear if the module was programmed and read again. The file name
    // keeps the old version, from which the default path is built. Each case takes another module,
    // so an earlier upgrade does not alter a later file name.
    const Case cases[] = {
        {P::SOURCE, SimCarrier::Film135, "ATMEG8_source_v40.hex", 41, kLightSoft},
        {P::MOTEUR, SimCarrier::Film135, "ATMEG8_moteur_v26.hex", 27, kMotorSoft},
        {P::PASSE_VUE_135, SimCarrier::Film135, "ATMEG8_pv135_120_v27.hex", 28, k135Soft},
        {P::PASSE_VUE_APS, SimCarrier::Aps, "ATMEG8_pvaps_v37.hex", 38, kApsSoft},
        {P::PASSE_VUE_DIAPO, SimCarrier::MountedSlide, "ATMEG8_pvdiapo_v17.hex", 18, kSlideSoft},
    };
    // The watches serve all the cases and are therefore emptied before each one.
    ForceWatch programming(*scanner);
    ForceWatch verification(*scanner);
    page.m_pProgrammation = &programming;
    page.m_pVerification = &verification;
    std::vector<bool> busy;
    page.Affecte_Occupe([&](bool on) { busy.push_back(on); });
    for (const Case& c : cases)
    {
        r.Sim().InsertCarrier(c.carrier);
        WriteModuleImage(r, c.file, c.version, 500);
        r.box.queueAnswer(IDYES); // the carrier's controller sets its default file
        page.OnSetActive();
        r.box.clear();
        programming.forced.clear();
        verification.forced.clear();
        busy.clear();
        page.OnProgramme(c.module);
        page.OnVerifie(c.module);
        // Each command shows two boxes and its result is the second, hence indexes 1 and 3.
        ASSERT_EQ(r.Boxes().size(), 4u) << c.file << ": " << ::testing::PrintToString(r.Boxes());
        EXPECT_EQ(r.Boxes()[1].rfind("Programmation successful in : ", 0), 0u) << r.Boxes()[1];
        EXPECT_EQ(r.Boxes()[3].rfind("Verification succeeded in : ", 0), 0u) << r.Boxes()[3];
        EXPECT_EQ(page.Donne_Texte(c.softwareControl), std::to_string(c.version));
        // Only the film carriers hold the document type while they work; every one lets it go.
        const bool gate = P::MODULES[c.module].forceType;
        EXPECT_EQ(programming.forced, std::vector<bool>{gate}) << c.file;
        EXPECT_EQ(verification.forced, std::vector<bool>{gate}) << c.file;
        EXPECT_FALSE(scanner->EstTypeDocumentForce());
        // Each command raises the busy state and drops it once, and the first drops it before the
        // second raises it.
        EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));
    }
}

TEST_F(ProgPeripheriquePageTest, ARefusedOrFailedCommandProgramsNothingAndReleasesTheDocumentType)
{
    struct Case
    {
        P::eModule module;
        std::string path;
        bool verify;
        const char* message;
    };
    // The carrier answers as an AT90S4433 while the first case's file name says ATMEG8. That file
    // does exist, so its case differs from those whose file is missing.
    r.Sim().SetPeripheralSignature(0, kAt90s4433);
    WriteModuleImage(r, "ATMEG8_carrier.hex", 30);
    const Case cases[] = {
        {P::PASSE_VUE_135, "HEX/ATMEG8_carrier.hex", false, "The file \""},
        {P::PASSE_VUE_135, "HEX/missing.hex", true, "Failed to load HEX file"},
        {P::PASSE_VUE_APS, "", false, "No specified file name"},
        {P::SOURCE, "HEX/missing.hex", false, "Failed to load HEX file"},
    };
    std::vector<bool> busy;
    page.Affecte_Occupe([&](bool on) { busy.push_back(on); });
    for (const Case& c : cases)
    {
        busy.clear();
        r.box.clear();
        r.Sim().ClearReceived();
        page.m_Chemins[c.module] = c.path;
        c.verify ? page.OnVerifie(c.module) : page.OnProgramme(c.module);
        ASSERT_FALSE(r.Boxes().empty());
        // Compares the beginning of the last box, as the texts go on with details and other boxes
        // may come before.
        EXPECT_EQ(r.Boxes().back().rfind(c.message, 0), 0u) << r.Boxes().back();
        EXPECT_TRUE(MonitorValues(r.Sim(), kProgram).empty());
        EXPECT_TRUE(MonitorValues(r.Sim(), kVerify).empty());
        EXPECT_FALSE(scanner->EstTypeDocumentForce());
        EXPECT_TRUE(busy.empty())
            << "refused before it works, the command neither shows the wait nor drops one";
    }
}

TEST_F(ProgPeripheriquePageTest, OpenPutsTheChosenFileInTheModulesEdit)
{
    std::string offered;
    // Notes the path offered to the chooser, which must be the module's current one, and returns a
    // choice.
    page.Affecte_ChoixFichier(
        [&](const std::string& initial) -> std::optional<std::string>
        {
            offered = initial;
            return std::string("/chosen.hex");
        });
    page.OnOuvrir(P::MOTEUR);
    EXPECT_EQ(offered, ".\\HEX\\AT4433_moteur_v26.hex");
    EXPECT_EQ(page.m_Chemins[P::MOTEUR], "/chosen.hex");
    // An empty result means that the choice was cancelled, and the path chosen before must stay.
    page.Affecte_ChoixFichier([](const std::string&) { return std::nullopt; });
    page.OnOuvrir(P::MOTEUR);
    EXPECT_EQ(page.m_Chemins[P::MOTEUR], "/chosen.hex");
}

} // namespace
