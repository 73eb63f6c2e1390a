/*
 * Runs the linearity quantification and control diagnostics against a temporary folder, then tests
 * the lamp wait and the control lines on their own. The fixture writes the serial number and
 * constants files first, then gives both diagnostics the same log page, scripted dialogs and
 * results folder. A test changes the script or the files, calls Execute and, for a quantification,
 * Termine, then reads back the logged lines, the dialog titles and the files on disk. The lamp and
 * control-line tests need none of this and call free functions with plain values.
 */
#include "sensito/DiagLinearitySaturation.h"

#include "shell/DiagnosticInterface.h"
#include "testsupport/TempFolder.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Keeps the colour and text of each line in the order logged; the second integer is dropped
// because no test looks at it.
class LogLinearite : public CDiagnosticInterface
{
  public:
    void AddLogLineColour(int couleur, int, const char* ligne) override
    {
        lignes.push_back({couleur, ligne});
    }
    std::vector<std::pair<int, std::string>> lignes;
};

// The operator of a script: the twin set entered (none: cancelled), the folder chosen, the CD offers.
class DialoguesScriptes : public CDialoguesLinearite
{
  public:
    // The title is recorded before the answer is chosen, so a cancelled question still shows in
    // titres. On cancel valeur is left untouched and only the false return tells the caller.
    bool DemandeValeur(const std::string& titre, const std::string&, const std::string&, int& valeur) override
    {
        titres.push_back(titre);
        if (!twinSet)
            return false;
        valeur = *twinSet;
        return true;
    }
    std::optional<std::string> ChoisitDossier(const std::string& titre, HWND) override
    {
        titres.push_back(titre);
        return dossier;
    }
    // Joins the three arguments with bars so that a test can compare the whole request as one
    // string, then returns the prepared outcome without touching any device.
    SGravureCD GraveCD(int type, const std::string& dossierCD, const std::string& nom) override
    {
        cds.push_back(std::to_string(type) + "|" + dossierCD + "|" + nom);
        return gravure;
    }

    // The default twin set 7 is what turns up as 0007 in the folder names, file names and messages
    // expected below.
    std::optional<int> twinSet = 7;
    std::optional<std::string> dossier;
    std::vector<std::string> titres;
    std::vector<std::string> cds;
    SGravureCD gravure;
};

// Scale and origin differ on both axes (100 against 0), which Execute requires; the degenerate
// target test leaves these keys out to get the refusal.
constexpr const char* MIRE_LIN =
    "MIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=100\nMIRE_ECHELLE_Y=100\n";

class LinearityDiag : public ::testing::Test
{
  protected:
    // The ini and constants files must exist before a test calls Execute, so they are written
    // here, ahead of the wiring. Both diagnostics are given the same section name, so a change to
    // that section affects the control tests as well as the quantification ones.
    LinearityDiag()
    {
        std::filesystem::create_directories(root.path() / "Tq4400");
        std::filesystem::create_directories(root.path() / "Diagnostics");
        root.write("Tq4400/tq4400data.ini", "[SCANNER]\nSN=07-12-0042\n");
        constantes = root.write("scanbench_diag.cst", std::string("[eDbg_135_Scanner_Quantif]\n") + MIRE_LIN +
                                                          "FRAMES_TO_ANALYSE=1\nCODE_VUE_00=4\n");
        for (CDiagLinearitySaturationType* d : {static_cast<CDiagLinearitySaturationType*>(&quantif),
                                                static_cast<CDiagLinearitySaturationType*>(&controle)})
        {
            d->Affecte_Textes(constantes, root.file("scanbench_diag.ini"), "eDbg_135_Scanner_Quantif");
            d->Affecte_DiagnosticInterface(&page);
            d->Affecte_Dialogues(&dialogues);
            d->Affecte_Manager(nullptr, diagnostics);
        }
    }

    // Looks for the exact whole line and ignores its colour; a line with any extra text does not
    // match.
    bool Logue(const std::string& texte) const
    {
        for (const auto& [couleur, ligne] : page.lignes)
            if (ligne == texte)
                return true;
        return false;
    }

    // A quantification target of that twin set in a folder of its own.
    std::string Cible(const std::string& twinSet)
    {
        // The file name stays at 0007 whatever twin set is passed; only the TWIN_SET key changes.
        // With "0008" the control therefore finds the file it looks for and has to reject it by
        // its content.
        const std::string dossier = root.folder("reference");
        platform::profile_write_keys(dossier + "/Quantification0007Target.cst", "GENERAL",
                                     {{"TWIN_SET", twinSet},
                                      {"MIRE_ECHELLE_X", "100"},
                                      {"MIRE_ECHELLE_Y", "100"},
                                      {"MIRE_ORIGINE_X", "0"},
                                      {"MIRE_ORIGINE_Y", "0"},
                                      {"FRAMES_TO_ANALYSE", "1"}});
        return dossier;
    }

    // Declaration order matters: diagnostics is built from root, and boite installs the address of
    // boites, so each must come after what it uses. Destruction runs the other way, which
    // uninstalls the message box before the object behind it goes.
    testsupport::TempRoot root{"lindiag"};
    std::string diagnostics = (root.path() / "Diagnostics").string() + "/";
    std::string constantes;
    platform::MemoryMessageBox boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boite{&boites};
    LogLinearite page;
    DialoguesScriptes dialogues;
    CDiagLinearitySaturationQuantif quantif;
    CDiagLinearitySaturationControl controle;
};

TEST_F(LinearityDiag, ACancelledTwinSetEndsTheRunBeforeAnyFolder)
{
    // An empty optional makes DemandeValeur return false, as if the operator had cancelled. The
    // results folder must still be empty afterwards, so nothing may be created before the twin set
    // is known.
    dialogues.twinSet.reset();
    EXPECT_FALSE(quantif.Execute());
    EXPECT_TRUE(Logue("No TwinSet: Diagnostic aborted"));
    EXPECT_TRUE(std::filesystem::is_empty(diagnostics));
}

TEST_F(LinearityDiag, TheQuantificationFolderIsNamedAfterTheSerialAndTheFourDigitTwinSet)
{
    ASSERT_TRUE(quantif.Execute());
    const std::string dossier = quantif.Donne_DossierResultats();
    // Only the two ends of the path are compared, because the part between the first brackets is
    // not fixed by the test.
    EXPECT_THAT(dossier, ::testing::StartsWith(diagnostics + "Scanner_Unknown/["));
    EXPECT_THAT(dossier, ::testing::EndsWith("]Scanner[07-12-0042]QuantifOf[0007]"));
    EXPECT_TRUE(std::filesystem::is_directory(dossier));
    EXPECT_TRUE(Logue("Lamp steady for Linearity and Saturation measure"));
}

TEST_F(LinearityDiag, ASerialNumberWithPathPartsStaysOneNameInsideTheDiagnosticFolder)
{
    // The witness file sits in x, beside the Diagnostics folder, where "../x" would lead from
    // Diagnostics and "../../x" from a folder one level below it. It must survive all four runs.
    const std::string temoin = root.write("x/keep.txt", "kept");
    for (const char* serie : {"../x", "../../x", "/tmp", "a\\..\\..\\x"})
    {
        root.write("Tq4400/tq4400data.ini", std::string("[SCANNER]\nSN=") + serie + "\n");
        // The ini file is rewritten directly on disk and not through the profile functions, hence
        // the flush before Execute reads the serial number again.
        platform::profile_flush(root.file("Tq4400/tq4400data.ini"));
        ASSERT_TRUE(quantif.Execute()) << serie;
        const std::filesystem::path dossier = quantif.Donne_DossierResultats();
        // The results folder must lie exactly two levels below Diagnostics: Scanner_Unknown, then
        // the bracketed name. A separator surviving from the serial number would add a level and
        // break the equality. parent_path gives no trailing slash, so one is added to match
        // diagnostics.
        EXPECT_EQ(dossier.parent_path().parent_path().string() + "/", diagnostics) << serie;
        EXPECT_EQ(dossier.filename().string().find('/'), std::string::npos) << serie;
    }
    EXPECT_TRUE(std::filesystem::exists(temoin));
}

TEST_F(LinearityDiag, DegenerateTargetPointsRefuseTheRun)
{
    // Replaces the constants with a section that has no MIRE keys, so scale and origin are no
    // longer told apart on either axis and Execute must refuse.
    root.write("scanbench_diag.cst", "[eDbg_135_Scanner_Quantif]\nFRAMES_TO_ANALYSE=1\n");
    platform::profile_flush(constantes);
    EXPECT_FALSE(quantif.Execute());
    EXPECT_TRUE(Logue("Bad target: MIRE_ECHELLE_X/Y must differ from MIRE_ORIGINE_X/Y"));
}

TEST_F(LinearityDiag, TheQuantificationEndWritesItsTargetAndOffersTheCd)
{
    ASSERT_TRUE(quantif.Execute());
    EXPECT_TRUE(quantif.Termine());
    EXPECT_TRUE(std::filesystem::exists(quantif.Donne_DossierResultats() + "/Quantification0007Target.cst"));
    // The leading 7 is the type argument passed to GraveCD, followed by the results folder and the
    // disc name. Comparing the whole vector also proves that the CD is offered exactly once.
    EXPECT_EQ(dialogues.cds,
              (std::vector<std::string>{"7|" + quantif.Donne_DossierResultats() + "|Tq4400Contr"}));
    EXPECT_TRUE(std::filesystem::exists(quantif.Donne_DossierResultats() + "/log.txt"));
}

// Pairs the outcome returned by the burn dialog with the line the log must then hold.
struct CasGravure
{
    SGravureCD gravure;
    const char* ligne; // "" when nothing is logged
};

TEST_F(LinearityDiag, TheLogSaysHowTheCdBurnEnded)
{
    // The three cases are a burn not attempted, one that succeeded and one attempted that failed.
    // Only the failure carries a message, and the log must repeat it after "CD burn failed: ".
    const std::vector<CasGravure> cas{
        {{false, false, ""}, ""},
        {{true, true, ""}, "Results burnt on CD"},
        {{true, false, "Binary Magic error: the recorder did not write the session"},
         "CD burn failed: Binary Magic error: the recorder did not write the session"},
    };
    for (const CasGravure& c : cas)
    {
        // The page is shared by all cases, so without this a line from the previous burn would
        // satisfy Logue for the next one.
        page.lignes.clear();
        dialogues.gravure = c.gravure;
        ASSERT_TRUE(quantif.Execute());
        EXPECT_TRUE(quantif.Termine());
        EXPECT_EQ(Logue("Results burnt on CD"), c.ligne == std::string("Results burnt on CD")) << c.ligne;
        if (*c.ligne)
        {
            EXPECT_TRUE(Logue(c.ligne)) << c.ligne;
        }
        // Failure lines are counted by their prefix, so one with an unexpected message is caught
        // too. The first case is neither attempted nor successful and must give 0: a declined burn
        // is not a failure.
        int echecs = 0;
        for (const auto& [couleur, ligne] : page.lignes)
            echecs += ligne.rfind("CD burn failed", 0) == 0 ? 1 : 0;
        EXPECT_EQ(echecs, !c.gravure.reussie && c.gravure.tentee ? 1 : 0) << c.ligne;
    }
}

TEST_F(LinearityDiag, TheControlLooksForTheTargetOfTheFourDigitTwinSet)
{
    // The chosen folder holds no target file, so the control must stop and name the full path it
    // tried.
    dialogues.dossier = root.folder("vide");
    EXPECT_FALSE(controle.Execute(nullptr));
    EXPECT_TRUE(Logue("Failed to found " + root.folder("vide") +
                      "/Quantification0007Target.cst quantification file"));
    // back() is the title of the last question asked, the folder one, which comes after the twin
    // set question.
    EXPECT_EQ(dialogues.titres.back(),
              "Search for [XXXX-XX-XX_XXhXXmn]Scanner[XX-XX-XXXX]QuantifOf[0007] directory");
}

TEST_F(LinearityDiag, AControlOnAnotherFilmIsRefused)
{
    dialogues.dossier = Cible("0008");
    EXPECT_FALSE(controle.Execute(nullptr));
    EXPECT_TRUE(Logue("Bad TwinCheck: wanted 0007 found 0008"));
}

TEST_F(LinearityDiag, NoFolderChosenEndsTheControlSilently)
{
    // The twin set is still answered with 7 here; only the folder choice is cancelled. The empty
    // log shows that nothing may be logged before a folder is chosen.
    dialogues.dossier.reset();
    EXPECT_FALSE(controle.Execute(nullptr));
    EXPECT_TRUE(page.lignes.empty());
}

TEST_F(LinearityDiag, AControlOfTheSameFilmCopiesItsTargetAndStarts)
{
    dialogues.dossier = Cible("0007");
    ASSERT_TRUE(controle.Execute(nullptr));
    EXPECT_TRUE(std::filesystem::exists(controle.Donne_DossierResultats() + "/Quantification0007Target.cst"));
    EXPECT_THAT(controle.Donne_DossierResultats(), ::testing::EndsWith("MeasureOf[0007]"));
}

TEST(LinearityLamp, AnsweringNoLogsTheRemainingSecondsAndGoesOn)
{
    platform::MemoryMessageBox boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boite(&boites);
    // The answer has to be queued before the call, since the question is asked and answered inside
    // AttenteLampeDiagnostic.
    boites.queueAnswer(IDNO);
    std::vector<std::pair<int, std::string>> lignes;
    // The remaining time is given in milliseconds and shown in whole seconds, rounded down: 42500
    // becomes 42 in both the question and the log. Refusing to wait logs at level 10, while a
    // steady lamp logs at level 3.
    AttenteLampeDiagnostic([] { return 42500; },
                           [&](int niveau, const std::string& texte) { lignes.emplace_back(niveau, texte); });
    ASSERT_EQ(boites.shown().size(), 1u);
    EXPECT_EQ(boites.shown()[0].text,
              "For good measure precision, we recommend to wait 42 seconds\nDo you want to wait ?");
    EXPECT_EQ(lignes, (std::vector<std::pair<int, std::string>>{
                          {10, "Should have waited 42 Sec for lamp steady...wait aborted"}}));
}

TEST(LinearityLamp, ASteadyLampAsksNothing)
{
    platform::MemoryMessageBox boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boite(&boites);
    std::vector<std::pair<int, std::string>> lignes;
    AttenteLampeDiagnostic([] { return 0; },
                           [&](int niveau, const std::string& texte) { lignes.emplace_back(niveau, texte); });
    EXPECT_TRUE(boites.shown().empty());
    EXPECT_EQ(lignes, (std::vector<std::pair<int, std::string>>{
                          {3, "Lamp steady for Linearity and Saturation measure"}}));
}

TEST(LinearityChecks, LinesPassBelowTheToleranceAndFailAtItWithTheirShare)
{
    const struct
    {
        SLigneControle ligne;
        const char* texte;
    } cas[] = {
        {{"EcartDg[P][3]", -1.5, 2.0, true}, "EcartDg[P][3] = |-1.50| < 2.00 OK"},
        {{"EcartDg[S][3]", 3.0, 2.0, false}, "EcartDg[S][3] = |3.00| >= 2.00 Fail (50 %)"},
        {{"EcartPscScDg[1]", -2.0, 2.0, false}, "EcartPscScDg[1] = |-2.00| >= 2.00 Fail (0 %)"},
        {{"EcartPscScDg[2]", 0.0, 0.0, false}, "EcartPscScDg[2] = |0.00| >= 0.00 Fail (100 %)"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteLigneControle(c.ligne), c.texte);
}

TEST(LinearityChecks, AControlEqualToItsQuantificationPassesEveryLine)
{
    // The same prescan-to-scan gain in every channel: the fidelity lines judge the scanner alone.
    const MoyennesGris q = {{{{{400, 410, 420}}, {{1000, 1010, 1020}}}},
                            {{{{800, 790, 780}}, {{2000, 1990, 1980}}}}};
    // The scan minus prescan difference is 600 in each channel of the first view (1000 - 400, 1010
    // - 410, 1020 - 420) and 1200 in the second. With no spread between channels, even a tolerance
    // of 0.01 passes.
    const std::vector<STolerancesVue> t(2, {0.01, 0.01, 0.01, 0.01, 0.01});
    for (const SLigneControle& ligne : ControleLinearite(q, q, {1, 2}, t))
        EXPECT_TRUE(ligne.ok) << ligne.cle;
}

TEST(LinearityChecks, AGreyShiftFailsTheGreyLevelButNotTheColourCast)
{
    const MoyennesGris q = {{{{{400, 400, 400}}, {{1000, 1000, 1000}}}}};
    MoyennesGris m = q;
    // Lowers the three prescan channels of the only view from 400 to 395 and leaves the scan at
    // 1000. All channels move together, so the colour balance does not change.
    for (double& v : m[0][0])
        v -= 5;
    const std::vector<STolerancesVue> t(1, {1, 1, 1, 1, 1});
    // The deviation is quantification minus measure: 400 - 395 gives +5. The prescan-to-scan
    // difference goes from 600 to 605, also 5 away. Both exceed the tolerance of 1, and every
    // other line must still pass.
    const std::vector<SLigneControle> lignes = ControleLinearite(q, m, {4}, t);
    for (const SLigneControle& ligne : lignes)
    {
        if (ligne.cle == "EcartDg[P][4]")
        {
            EXPECT_DOUBLE_EQ(ligne.valeur, 5.0);
        }
        // Prescan darker by 5 everywhere: the prescan-to-scan gain differs by 5 as well.
        const bool attenduOk = ligne.cle != "EcartDg[P][4]" && ligne.cle != "EcartPscScDg[4]";
        EXPECT_EQ(ligne.ok, attenduOk) << ligne.cle;
    }
}

} // namespace
