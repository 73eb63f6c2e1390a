/*
 * Drives the film carrier page against a simulated scanner and checks what it leaves behind: the
 * page's own fields, the message boxes and the exchanges that reached the scanner. Each test gets
 * a fresh fixture, which opens the scanner, lets the worker's greeting pass and clears the
 * recorded traffic before the page is used. A test then arranges the simulator, calls the page's
 * handlers as button presses would and reads the result. Boxes and traffic accumulate, so a test
 * that repeats a command clears them between passes. The later tests cover the HEX download: path
 * resolution, failure reasons and the wait cursor.
 */
#include "pages/PasseVuePage.h"

#include "RefusTelechargement.h"
#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"

#include <gtest/gtest.h>

namespace
{

class PasseVuePageTest : public ::testing::Test
{
  protected:
    PasseVuePageTest() : scanner(r.OpenScanner()), page(scanner.get())
    {
        // The worker's greeting of the carrier clears a pending error: let it pass before the failures.
        r.WaitCarrierGreeting();
        // Drops the exchanges of the opening and of the greeting, so that a test counts from its
        // own first command.
        r.ClearTraffic();
    }

    // The page's exchanges of one kind ("CTL", "MON") since the last ClearTraffic: the scanner's
    // worker polls the carrier on its own meanwhile.
    std::vector<std::string> Sent(const std::string& kind) const
    {
        // Keeps the lines that begin with the kind and cuts each to six characters: the kind, a
        // space and the two-digit command, as in "MON 06". Tests can then compare the number and
        // order of commands without depending on the data that follows.
        std::vector<std::string> lines;
        for (const std::string& line : r.recorders.at(0)->Lines())
            if (line.rfind(kind, 0) == 0)
                lines.push_back(line.substr(0, 6));
        return lines;
    }

    // The declaration order matters, since members are built from top to bottom and destroyed in
    // reverse. The scanner is opened through r and the page is given the scanner's raw pointer, so
    // r has to come first and the page last.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    CPasseVuePage page;
};

TEST_F(PasseVuePageTest, TheReadingsShowTheCarrierAsTheScannerSeesIt)
{
    r.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
    r.Sim().SetFilmPresent(true);
    page.OnLireType();
    page.OnLireVersion();
    page.OnLireFilmPresent();
    EXPECT_EQ(page.m_strType, "1");
    EXPECT_FALSE(page.m_strVersion.empty());
    EXPECT_TRUE(page.m_bFilmPresent);
    // Reading again with the film removed shows that the handler also clears the flag, which a
    // single positive reading would not prove.
    r.Sim().SetFilmPresent(false);
    page.OnLireFilmPresent();
    EXPECT_FALSE(page.m_bFilmPresent);
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(PasseVuePageTest, EachFailedCommandSaysWhichAndChangesNothingShown)
{
    // One button, the exchange that is made to fail under it, and the exact text expected. Two
    // buttons may lose the same command: control 0x30 serves both OnResetLow and OnProgramEnable.
    struct Case
    {
        void (CPasseVuePage::*press)();
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    // The OnCalibrer row loses the type reading and expects a single box. The calibration
    // therefore reads the carrier type before it asks to check for film, as that question would
    // add a second box.
    const Case cases[] = {
        {&CPasseVuePage::OnLireVersion, kStatus, 0x31, "Erreur lors de la Recuperation de la Version"},
        {&CPasseVuePage::OnLireType, kStatus, 0x32, "Erreur lors de la Recuperation du Type"},
        {&CPasseVuePage::OnLireFilmPresent, kStatus, 0x30, "Erreur lors de la Verification"},
        {&CPasseVuePage::OnEjecte, kControl, 0x34, "Erreur lors de l'Ejection du Film"},
        {&CPasseVuePage::OnProgrammer, kMonitor, 7, "Erreur lors de la programmation du périphérique"},
        {&CPasseVuePage::OnLireConfigDone, kStatus, 0x34, "Erreur lors de la Verification"},
        {&CPasseVuePage::OnDemandeEcriture, kControl, 0x31, "Erreur lors de la Lecture (Controle) "},
        {&CPasseVuePage::OnRecuperationLecture, kStatus, 0x35, "Erreur lors de la Lecture (Status) "},
        {&CPasseVuePage::OnResetLow, kControl, 0x30, "Erreur lors du Reset du Passe vue"},
        {&CPasseVuePage::OnProgramEnable, kControl, 0x30, "Erreur lors du Reset du Passe vue"},
        {&CPasseVuePage::OnCalibrer, kStatus, 0x32, "Erreur lors de la Recuperation du Type"},
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        // Recognisable values planted before each press: a handler that wrote its result before
        // checking the exchange would replace "kept" or the bytes 1, 2, 3, 4.
        page.m_strVersion = page.m_strType = "kept";
        page.m_Lecture = {1, 2, 3, 4};
        r.Sim().FailCommand(c.function, c.command);
        (page.*c.press)();
        // Comparing the whole list also refuses a second box, not just a wrong text.
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
        EXPECT_EQ(page.m_strVersion, "kept");
        EXPECT_EQ(page.m_strType, "kept");
        EXPECT_EQ(page.m_Lecture, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    }
}

TEST_F(PasseVuePageTest, ProgramEnableThenReadBackShowsTheControllersAnswer)
{
    r.ClearTraffic();
    page.OnProgramEnable();
    page.OnRecuperationLecture();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "gate_program_enable.log"));
    // Program enable leaves the reset box ticked and the word it sent in m_Envoi, so the page's
    // fields agree with what the scanner received.
    EXPECT_EQ(page.m_nResetLow, 1u);
    EXPECT_EQ(page.m_Envoi, (std::array<std::uint8_t, 4>{0xAC, 0x53, 0x00, 0x00}));
    // The answer is shown most significant byte first: a reply of 0x11223344 would give 0x11,
    // 0x22, 0x33, 0x44. Each cast keeps the low eight bits of the shifted word.
    const std::uint32_t reply = r.Sim().Profile().programEnableReply;
    EXPECT_EQ(page.m_Lecture,
              (std::array<std::uint8_t, 4>{std::uint8_t(reply >> 24), std::uint8_t(reply >> 16),
                                           std::uint8_t(reply >> 8), std::uint8_t(reply)}));
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(PasseVuePageTest, OutOfResetTheRawWordComesBackAsSent)
{
    // The same four bytes as program enable sends, but with the reset line not held low: the
    // read-back is then the word itself and not the profile's programming reply.
    page.m_Envoi = {0xAC, 0x53, 0x00, 0x00};
    page.OnDemandeEcriture();
    page.OnRecuperationLecture();
    EXPECT_EQ(page.m_Lecture, page.m_Envoi);
}

TEST_F(PasseVuePageTest, IsResetLowSendsTheBoxsNewState)
{
    // Plays the dialog's data exchange: when the page calls it with true, the box's state is
    // copied into m_nResetLow. The handler has to run this exchange before it sends, or the second
    // press below would still send the 1 left by the first.
    page.Affecte_Echange(
        [this](bool sauve)
        {
            if (sauve)
                page.m_nResetLow = 1;
        });
    page.OnResetLow();
    EXPECT_TRUE(r.Sim().State().carrierResetLow);
    page.Affecte_Echange(
        [this](bool sauve)
        {
            if (sauve)
                page.m_nResetLow = 0;
        });
    page.OnResetLow();
    EXPECT_FALSE(r.Sim().State().carrierResetLow);
}

TEST_F(PasseVuePageTest, TheThresholdCalibratedOn135IsStoredForItsCarrier)
{
    // Plants -1, which the check for a threshold of at least 0 rejects, so a calibration that
    // stored nothing cannot pass on a value left from before.
    scanner->Donne_GestionDonnees()->Affecte_SeuilDetectionFilm135(-1);
    r.ClearTraffic();
    page.OnCalibrer();
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "gate_calibrate_135.log"));
    const int seuil = scanner->Donne_GestionDonnees()->Donne_SeuilDetectionFilm135();
    EXPECT_GE(seuil, 0);
    EXPECT_EQ(page.m_strSeuil, std::to_string(seuil));
    // The question about the film comes first and the result second; both the box and the field
    // show the number read back from the stored data.
    EXPECT_EQ(r.Boxes(),
              (std::vector<std::string>{"Vérifiez qu'il n'y a pas de film dans le passe vues",
                                        "Seuil debut/fin film calibré, Seuil: " + std::to_string(seuil)}));
}

TEST_F(PasseVuePageTest, OnlyThe135AndApsCarriersAreCalibrated)
{
    // Both carriers are refused on their type alone: one box, without the question about the film,
    // and no control command sent.
    for (const auto carrier : {scannersim::SimCarrier::Film120, scannersim::SimCarrier::MountedSlide})
    {
        r.box.clear();
        r.Sim().InsertCarrier(carrier);
        r.ClearTraffic();
        page.OnCalibrer();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Le passe vues n'est pas un passe vues 135 ou APS"});
        EXPECT_TRUE(Sent("CTL").empty());
        EXPECT_TRUE(page.m_strSeuil.empty());
    }
}

TEST_F(PasseVuePageTest, AFailedMeasureKeepsTheStoredThreshold)
{
    // The failing status command is met after the question, hence two boxes. The stored threshold
    // is compared with its value before the press, so a failed measure must not write a partial
    // result.
    const int avant = scanner->Donne_GestionDonnees()->Donne_SeuilDetectionFilm135();
    r.Sim().FailCommand(kStatus, 0x10);
    page.OnCalibrer();
    EXPECT_EQ(r.Boxes(), (std::vector<std::string>{"Vérifiez qu'il n'y a pas de film dans le passe vues",
                                                   "Erreur lors de la calibration"}));
    EXPECT_EQ(scanner->Donne_GestionDonnees()->Donne_SeuilDetectionFilm135(), avant);
}

TEST_F(PasseVuePageTest, ADownloadSendsTheFileRecordByRecordAndAnEmptyPathNothing)
{
    // No file has been chosen yet, so the path is empty and the download stops before its first
    // monitor command.
    page.OnDownload();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Nom de fichier non specifié"});
    EXPECT_TRUE(Sent("MON").empty());

    r.box.clear();
    // Two data records and an end record. The end record is not sent, which leaves two "MON 06"
    // exchanges. The last byte of each line makes its sum zero: 04+01+02+03+04 is 0x0E, and 0xF2
    // completes it to 0x100.
    page.OnOuvrir(r.root.write("carrier.hex", ":0400000001020304F2\n:02000400AA55FB\n:00000001FF\n"));
    page.OnDownload();
    ASSERT_EQ(r.Boxes().size(), 1u);
    EXPECT_EQ(r.Boxes()[0].rfind("Chargement Périphérique Effectué en : ", 0), 0u) << r.Boxes()[0];
    EXPECT_EQ(Sent("MON"), (std::vector<std::string>{"MON 06", "MON 06"}));

    r.box.clear();
    const std::string bad = r.root.write("bad.hex", ":04000000010203\n");
    page.OnOuvrir(bad);
    page.OnDownload();
    ASSERT_EQ(r.Boxes().size(), 1u);
    EXPECT_EQ(r.Boxes()[0].rfind("Le chargement a echoué\nNot a valid HEX file: " + bad + " (line 1: ", 0),
              0u)
        << r.Boxes()[0];
}

constexpr const char* kCarrierHex = ":0400000001020304F2\n:02000400AA55FB\n:00000001FF\n";

// A path typed relative to the data root, in any of the forms the Boot page takes, is the root's file.
TEST_F(PasseVuePageTest, ARelativePathIsTheDataRootsFile)
{
    const std::string racine = r.root.path().string();
    const std::string fichier = r.root.write("HEX/carrier.hex", kCarrierHex);
    CPasseVuePage surRacine(scanner.get(), racine);
    // The three spellings must give the very same string as the file written above, so a leading
    // "./" is dropped and backslashes become slashes before the path is joined to the root.
    for (const char* tape : {"HEX/carrier.hex", "./HEX/carrier.hex", ".\\HEX\\carrier.hex"})
    {
        SCOPED_TRACE(tape);
        r.box.clear();
        r.ClearTraffic();
        surRacine.m_strFichierHex = tape;
        EXPECT_EQ(surRacine.CheminFichierHex(), fichier);
        surRacine.OnDownload();
        ASSERT_EQ(r.Boxes().size(), 1u);
        EXPECT_EQ(r.Boxes()[0].rfind("Chargement Périphérique Effectué en : ", 0), 0u) << r.Boxes()[0];
        EXPECT_EQ(Sent("MON"), (std::vector<std::string>{"MON 06", "MON 06"}));
    }
    // An absolute path stays what it is.
    surRacine.m_strFichierHex = fichier;
    EXPECT_EQ(surRacine.CheminFichierHex(), fichier);
}

TEST_F(PasseVuePageTest, TheFileDialogOpensAtTheFileTypedOrInTheDataRoot)
{
    const std::string racine = r.root.path().string();
    CPasseVuePage surRacine(scanner.get(), racine);
    EXPECT_EQ(surRacine.CheminOuverture(), racine);
    // Nothing is written at this path in the test: the dialog's starting point is worked out from
    // the text alone.
    surRacine.m_strFichierHex = "HEX/carrier.hex";
    EXPECT_EQ(surRacine.CheminOuverture(), r.root.file("HEX/carrier.hex"));
    surRacine.m_strFichierHex = "/elsewhere/carrier.hex";
    EXPECT_EQ(surRacine.CheminOuverture(), "/elsewhere/carrier.hex");
}

// The box keeps its text and says on its next line why the download failed.
TEST_F(PasseVuePageTest, AFailedDownloadSaysWhy)
{
    const std::string racine = r.root.path().string();
    const std::string bon = r.root.write("HEX/carrier.hex", kCarrierHex);
    r.root.write("HEX/short.hex", ":0400000001020304F2\n");
    // Built on a null first argument, it lets the list include a scanner that is not there. It is
    // declared before the loop because the cases point to it.
    CScannerTq4400 absent(nullptr, "TQ4400 absent", ServicesScannerTq4400());
    for (const RefusTelechargement& c :
         RefusTelechargements(r.root, scanner.get(), &absent, "HEX/carrier.hex", bon))
    {
        SCOPED_TRACE(c.name);
        r.box.clear();
        // Here the scanner refuses the download command, 6, so the reason shown must come from the
        // exchange and not from the file.
        if (c.refused)
            r.Sim().FailCommand(kMonitor, 6);
        CPasseVuePage surRacine(c.scanner, racine);
        surRacine.m_strFichierHex = c.path;
        surRacine.OnDownload();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Le chargement a echoué\n" + c.reason});
    }
}

TEST_F(PasseVuePageTest, TheDownloadRunsUnderTheWaitCursorAndDropsItBeforeItsMessage)
{
    // What the page had sent and shown when the cursor changed.
    struct Changement
    {
        // The new cursor state, with the number of monitor exchanges and of boxes already counted
        // at that moment.
        bool enAttente;
        std::size_t envois;
        std::size_t messages;
    };
    std::vector<Changement> changements;
    page.Affecte_Attente(
        [&](bool enAttente) {
            // Counts inside the callback, because the order of cursor, sending and message can no
            // longer be told once OnDownload has returned.
            changements.push_back({enAttente, Sent("MON").size(), r.Boxes().size()});
        });
    const struct
    {
        const char* fichier;
        const char* contenu;
        std::size_t envois;
    } cas[] = {
        {"carrier.hex", ":0400000001020304F2\n:02000400AA55FB\n:00000001FF\n", 2},
        {"bad.hex", ":04000000010203\n", 0},
    };
    for (const auto& c : cas)
    {
        changements.clear();
        r.box.clear();
        r.ClearTraffic();
        page.OnOuvrir(r.root.write(c.fichier, c.contenu));
        page.OnDownload();
        // Exactly one switch on and one off. For the good file the counts are 0 sent at the first
        // and 2 at the second; for the bad file they are 0 and 0. No box is up at the second
        // switch, so the message is not shown under the wait cursor, even on failure.
        ASSERT_EQ(changements.size(), 2u) << c.fichier;
        EXPECT_TRUE(changements[0].enAttente);
        EXPECT_EQ(changements[0].envois, 0u);
        EXPECT_FALSE(changements[1].enAttente);
        EXPECT_EQ(changements[1].envois, c.envois) << c.fichier;
        EXPECT_EQ(changements[1].messages, 0u) << c.fichier;
        EXPECT_EQ(r.Boxes().size(), 1u) << c.fichier;
    }

    changements.clear();
    page.m_strFichierHex.clear();
    page.OnDownload();
    EXPECT_TRUE(changements.empty()) << "an empty path sends nothing and waits for nothing";
}

} // namespace
