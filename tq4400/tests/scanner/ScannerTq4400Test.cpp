/*
 * Checks what state the scanner object is in just after it is opened, for a running device, one in
 * its boot monitor, one with another protocol and one that is absent, and what closing it leaves
 * on disk. The constructor does the work under test, so the profile is prepared beforehand and the
 * tests mostly read getters and traces.
 */
#include "ScannerObjetTestSupport.h"

#include "scanner/GestionDonnees.h"

#include <gtest/gtest.h>

TEST(ScannerOuverture, ARunningScannerOfTheExpectedProtocolIsInitialised)
{
    ScannerSimule s;
    EXPECT_TRUE(s.Scanner().EstInitialise());
    ASSERT_NE(s.Scanner().Donne_GestionDonnees(), nullptr);
    EXPECT_EQ(s.Scanner().Donne_GestionDonnees()->Donne_ModeleScanner(), 0);
    EXPECT_NE(s.Scanner().Donne_Travailleur(), nullptr);
    EXPECT_NE(s.Scanner().Donne_BufferParametreCourant(1), nullptr);
    // No pattern has been given yet, so the default name is used, with four digits and the current
    // folder.
    EXPECT_STREQ(s.Scanner().Donne_CheminImageScannee(0), "./scan0000.jpg");
    EXPECT_EQ(s.Scanner().Donne_Resolution(), 3);
    const auto textes = s.Textes();
    EXPECT_TRUE(
        ContientTrace(textes, "-Dbg ScanMode MODE_DEBUG_BUFFER_COMPLET         BIT(0)  [0x00000001] = non"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "MODE_DEBUG_SAUVE_PLANAR_IS        BIT(25) [0x02000000] = non"));
}

TEST(ScannerOuverture, AScannerInItsBootMonitorIsOpenedButNotInitialised)
{
    ScannerSimule s(testsupport::sim_profile("monitor"));
    EXPECT_FALSE(s.Scanner().EstInitialise());
    // The settings data is there even though the scanner does not answer as initialised, which is
    // what allows a later reset to work on this object.
    EXPECT_NE(s.Scanner().Donne_GestionDonnees(), nullptr);
    EXPECT_TRUE(ContientTrace(s.Textes(), "-Inf ScanTq4400 Le scanner ne reponds pas ( pas telechargé ?)"));
}

TEST(ScannerOuverture, AnotherProtocolAsksForAReset)
{
    // 0x02010003 reads as 2-1-3. Any difference from 2-0-0 seen here leaves the object open but
    // asking for a reset.
    ScannerSimule s(Profil([](scannersim::SimProfile& p) { p.protocolVersion = 0x02010003; }));
    EXPECT_FALSE(s.Scanner().EstInitialise());
    const auto textes = s.Textes();
    EXPECT_TRUE(ContientTrace(
        textes, "#WRN ScanTq4400 Expected Protocole Version (2-0-0) != Returned Protocole Version (2-1-3)"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "#WRN ScanTq4400 ResetAndInit() required"));
}

TEST(ScannerOuverture, TheProModelIsKnownByItsName)
{
    // The name is in lower case on purpose: the model is recognised whatever the case.
    ScannerSimule s(Profil([](scannersim::SimProfile& p) { p.name = "tq4400 pro"; }));
    EXPECT_EQ(s.Scanner().Donne_GestionDonnees()->Donne_ModeleScanner(), 1);
}

TEST(ScannerOuverture, ADeviceThatCannotBeOpenedLeavesAnEmptyObject)
{
    CurrentTestTracer tracer;
    RacineDonnees racine(true);
    // No simulator is installed, so the opening has to fail. The object must still answer its
    // getters, refuse a scan and be destroyed without writing a flash copy of the settings.
    testsupport::InstalledScanners aucun({});
    auto scanner = std::make_unique<CScannerTq4400>(nullptr, "absent");
    EXPECT_EQ(scanner->Donne_GestionDonnees(), nullptr);
    EXPECT_EQ(scanner->Donne_Travailleur(), nullptr);
    EXPECT_FALSE(scanner->EstInitialise());
    EXPECT_FALSE(scanner->Scan());
    scanner.reset();
    EXPECT_FALSE(std::filesystem::exists(racine.Fichier("tq4400data.ini.flash")));
}

TEST(ScannerOuverture, ClosingSavesTheSettings)
{
    ScannerSimule s;
    s.Scanner().Donne_GestionDonnees()->Affecte_FastScanOffset(7);
    // The settings are written when the object is destroyed, so the file can be read only after
    // this.
    s.Detruit();
    EXPECT_EQ(RacineDonnees::Lit(s.Racine().Parametres(), "CCD_IR", "FAST_SCAN_OFFSET"), "7");
}
