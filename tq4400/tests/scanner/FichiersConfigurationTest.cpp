/*
 * Checks how the parameter set exchanges its values with two INI files, the settings file and the
 * constants file. The tests write a file, open a parameter set on it, compare the values in
 * memory, then destroy or reload the set and look at the file again. Loading may fill in missing
 * keys, limit or correct values and pass timings on to the lamp; saving happens when the set is
 * destroyed and concerns the settings file, while the constants file must keep its bytes. The last
 * test runs the same load and save on the shipped files.
 */
#include "ParametresTestSupport.h"

#include "carriers/PasseVue.h"
#include "scanner/Lamp.h"

#include <gtest/gtest.h>

namespace
{

// Gives each test its own data root, whose settings and constants files the test overwrites before
// it opens a parameter set. Cases looped inside one test share that root, so they must rewrite the
// files they depend on.
class FichiersConfiguration : public ::testing::Test
{
  protected:
    // Reads the file itself and not the parameter set, so it shows what was really written. A key
    // that is not there comes back as "<absent>".
    std::string Parametre(const char* section, const char* cle) const
    {
        return RacineDonnees::Lit(m_Racine.Parametres(), section, cle);
    }

    RacineDonnees m_Racine;
};

} // namespace

TEST_F(FichiersConfiguration, LoadingAnEmptySettingsFileWritesEveryExchangedKeyButNotTheDxKeys)
{
    // With nothing in the file, the values found after loading can only be defaults that the load
    // wrote out.
    RacineDonnees::Ecrit(m_Racine.Parametres(), "");
    auto params = m_Racine.Nouveau(nullptr, false);
    struct Cle
    {
        const char* section;
        const char* cle;
        const char* valeur;
    };
    for (const Cle& c :
         {Cle{"LAMP", "MILLIVOLTS_COLOR_NEGATIVE", "19000"}, Cle{"LAMP", "SECONDS_PREHEAT", "20"},
          Cle{"LAMP", "SECONDS_SHUTDOWN", "1800"}, Cle{"LAMP", "SECONDS_FAN_IDLE_ON", "30"},
          Cle{"DSNU", "USE_DSNU_CORRECTION", "1"}, Cle{"DSNU", "PRESCAN_HR_COMPENSATION_B", "0"},
          Cle{"FRAMING_COMPENSATION", "MINIMUM_SUMG_DYNAMIC", "5"},
          Cle{"GENERAL", "OVER_DENSITY_THRESHOLD", "60"}, Cle{"APS_REGULATION", "KPWM", "1800"},
          Cle{"SCAN_OFFSETS", "NB_FRAMES_TO_APPLY_OFFSETS", "23"}, Cle{"SCAN_OFFSETS", "FRAME_35", "120"},
          Cle{"FILM_CARRIER_135", "BARCODE_TOP_POSITION", "-1"}, Cle{"FILM_CARRIER_APS", "LOW_TRACTION", "1"},
          Cle{"FILM_CARRIER_MSLIDE", "AUTOFOCUS_POSITION", "8200"}})
        EXPECT_EQ(Parametre(c.section, c.cle), c.valeur) << c.section << " " << c.cle;
    // These keys are read but not filled in: the file stays without them while the set in memory
    // still has its defaults, true and 6 below.
    for (const char* cle : {"CYCLE_DX", "NEW_DX_PROCESSING", "DX_INTERFACE_MAX", "DX_INTERFACE_WIN"})
        EXPECT_EQ(Parametre("GENERAL", cle), "<absent>") << cle;
    EXPECT_TRUE(params->EstCycleDx());
    EXPECT_EQ(params->Donne_DxInterfaceWin(), 6);
}

TEST_F(FichiersConfiguration, LampVoltagesAreHeldWithinTheLampsRange)
{
    struct Cas
    {
        const char* fichier;
        int negatif;
    };
    // One case above the range, one below and one inside: 30000 is cut to 23000, 5000 is raised to
    // 12000 and 18500 passes unchanged.
    for (const Cas& cas : {Cas{"30000", 23000}, Cas{"5000", 12000}, Cas{"18500", 18500}})
    {
        RacineDonnees::Ecrit(m_Racine.Parametres(),
                             std::string("[LAMP]\nMILLIVOLTS_COLOR_NEGATIVE=") + cas.fichier + "\n");
        EXPECT_EQ(m_Racine.Nouveau(nullptr, false)->Donne_MillivoltsNegatif(), cas.negatif) << cas.fichier;
    }
}

TEST_F(FichiersConfiguration, ShortShutdownIsRaisedInTheFileAndTheLampGetsThirtySecondFanCycles)
{
    // Three values with three fates: preheat 25 is kept, shutdown 60 is raised to 1800 in the file
    // itself, and fan period 90 reaches the lamp as 30 but stays 90 in the file.
    RacineDonnees::Ecrit(m_Racine.Parametres(),
                         "[LAMP]\nSECONDS_PREHEAT=25\nSECONDS_SHUTDOWN=60\nSECONDS_FAN_IDLE_PERIOD=90\n");
    auto params = m_Racine.Nouveau();
    EXPECT_EQ(Parametre("LAMP", "SECONDS_SHUTDOWN"), "1800");
    // Zeros differ from all the expected timings, so a value the lamp did not fill in would show.
    long preheat = 0, extinction = 0, periode = 0, allume = 0;
    CLamp::Donne_Timings(&preheat, &extinction, &periode, &allume);
    EXPECT_EQ(preheat, 25);
    EXPECT_EQ(extinction, 1800);
    EXPECT_EQ(periode, 30);
    EXPECT_EQ(allume, 30);
    params.reset(); // saves
    EXPECT_EQ(Parametre("LAMP", "SECONDS_PREHEAT"), "25");
    EXPECT_EQ(Parametre("LAMP", "SECONDS_FAN_IDLE_PERIOD"), "90"); // the file's own value survives
    // The lamp's timings are static and outlive the parameter set, so they are put back for the
    // tests that follow in this process. The EXPECT checks above do not stop the test, so this
    // line is still reached when one of them fails.
    CLamp::Affecte_Timings(20, 1800, 30, 30);
}

TEST_F(FichiersConfiguration, DebugMaskComesOnlyFromTheConstantsFile)
{
    // A mask in the settings file must have no effect. The first load also has to remove its
    // section from that file, which the key list checks; the second pass checks that it does not
    // come back.
    RacineDonnees::Ecrit(m_Racine.Parametres(), "[MODE_DEBUG]\nDEBUG=0xFFFFFFFF\n");
    // The same mask in hexadecimal and in decimal: 0x110 is 256 + 16 = 272.
    for (const char* texte : {"0x00000110", "272"})
    {
        RacineDonnees::Ecrit(m_Racine.Constantes(), std::string("[MODE_DEBUG]\nDEBUG=") + texte + "\n");
        auto params = m_Racine.Nouveau(nullptr, false);
        EXPECT_EQ(params->Donne_ModeDebug(), 0x110u) << texte;
        EXPECT_TRUE(platform::profile_keys(m_Racine.Parametres(), "MODE_DEBUG").empty());
    }
}

TEST_F(FichiersConfiguration, SavingWritesTheFrameControlPointsBack)
{
    // Three control points, at frames 0, 18 and 35, from which the values of the frames between
    // them are worked out.
    RacineDonnees::Ecrit(
        m_Racine.Parametres(),
        "[SCAN_OFFSETS]\nNB_FRAMES_TO_APPLY_OFFSETS=12\nFRAME_0=5\nFRAME_18=70\nFRAME_35=90\n");
    auto params = m_Racine.Nouveau();
    // Halfway between the points the exact value is 5 + 32.5 = 37.5, and the fraction is dropped.
    EXPECT_EQ(params->Donne_ValeurTable40(9, 12), 37); // 5 + 65 x 9 / 18
    // Frame 39 lies beyond the last control point, so it keeps that point's 90 and the slope is
    // not carried on.
    EXPECT_EQ(params->Donne_ValeurTable40(39, 12), 90);
    // The file is emptied while the set is open, so the keys found after the save must have come
    // from memory.
    RacineDonnees::Ecrit(m_Racine.Parametres(), "");
    params.reset();
    EXPECT_EQ(Parametre("SCAN_OFFSETS", "NB_FRAMES_TO_APPLY_OFFSETS"), "12");
    EXPECT_EQ(Parametre("SCAN_OFFSETS", "FRAME_0"), "5");
    EXPECT_EQ(Parametre("SCAN_OFFSETS", "FRAME_18"), "70");
    EXPECT_EQ(Parametre("SCAN_OFFSETS", "FRAME_35"), "90");
    EXPECT_EQ(Parametre("GENERAL", "CYCLE_DX"), "<absent>"); // read-only keys are never saved
}

// The barcode pass switch the service program sets is saved with the parameter set; a value only
// loaded, or one a reload replaced, is never written, and the other edge-code keys never are.
TEST_F(FichiersConfiguration, TheBarcodePassSwitchIsSavedOnlyOnceTheServiceProgramSetIt)
{
    struct Cas
    {
        const char* nom;
        const char* fichier; // the settings file at opening
        int choix;           // -1 none, else the switch set
        bool recharge;       // the settings are loaded again after the choice
        const char* sauve;   // CYCLE_DX in the file after the final save
        bool relu;           // the switch as the next opening reads it
    };
    // In the untouched cases the file keeps what it had, be it no key or 0. A choice is written
    // even where the file had no key. In the last case the choice is dropped: the reload finds no
    // key, the switch returns to its default, true, and the save writes nothing.
    const Cas cas[] = {
        {"untouched", "", -1, false, "<absent>", true},
        {"untouched off", "[GENERAL]\nCYCLE_DX=0\n", -1, false, "0", false},
        {"switched off", "", 0, false, "0", false},
        {"switched on", "[GENERAL]\nCYCLE_DX=0\n", 1, false, "1", true},
        {"reloaded", "", 0, true, "<absent>", true},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // Rewritten for each case, as the data root is shared and the previous case may have left
        // a CYCLE_DX behind.
        RacineDonnees::Ecrit(m_Racine.Parametres(), c.fichier);
        auto params = m_Racine.Nouveau();
        if (c.choix >= 0)
        {
            params->Affecte_DetectionCodeBarrePrescan(c.choix == 1);
            EXPECT_EQ(params->EstCycleDx(), c.choix == 1);
            // Only the value in memory changes until the save.
            EXPECT_EQ(Parametre("GENERAL", "CYCLE_DX"), c.fichier[0] ? "0" : "<absent>");
        }
        // Reloading after the choice makes the value a merely loaded one again, which the save
        // must leave out.
        if (c.recharge)
            params->Echange_INI(true);
        params.reset(); // saves
        EXPECT_EQ(Parametre("GENERAL", "CYCLE_DX"), c.sauve);
        for (const char* cle : {"NEW_DX_PROCESSING", "DX_INTERFACE_MAX", "DX_INTERFACE_WIN"})
            EXPECT_EQ(Parametre("GENERAL", cle), "<absent>") << cle;
        // A new set is opened on the saved file, since what counts is what the next start of the
        // program reads.
        EXPECT_EQ(m_Racine.Nouveau(nullptr, false)->EstCycleDx(), c.relu);
    }
}

TEST_F(FichiersConfiguration, ConstantsLoadFillsMissingKeysAndSavingNeverWritesThem)
{
    // 65537 is one past what 16 bits can hold plus one: cutting it to 16 bits would give 1, so the
    // 0 expected below shows that it was refused. OFFSET_G alone is given, so the other two
    // offsets show the default, 64.
    RacineDonnees::Ecrit(m_Racine.Constantes(),
                         "[GAINS_ADC]\nGAIN_R=65537\nOFFSET_G=70\n[SPK]\nDLL_NAME=autre.dll\n");
    auto params = m_Racine.Nouveau();
    EXPECT_EQ(params->Donne_GainsADCGlobaux(), (TripletADC{0, 0, 0})); // beyond 16 bits: refused
    EXPECT_EQ(params->Donne_OffsetsADC(), (TripletADC{64, 70, 64}));
    EXPECT_EQ(params->Donne_NomDllSpk(), "autre.dll");
    EXPECT_EQ(params->Donne_DistanceCcdIR(), 1500);
    EXPECT_EQ(params->Donne_TypeCalibration(), "CALCULATION");
    // Loading writes a missing constant into the file with its default, yet leaves the debug mask
    // out.
    EXPECT_EQ(RacineDonnees::Lit(m_Racine.Constantes(), "CALIBRATION", "TARGET_OVER_SET_LEVEL"), "7600");
    EXPECT_EQ(RacineDonnees::Lit(m_Racine.Constantes(), "MODE_DEBUG", "DEBUG"), "<absent>");

    // Changes a constant in memory so that a save that did write this file would alter its bytes.
    // The copy is taken after the load, which has already added the missing keys.
    params->Affecte_DistanceCcdIR(42);
    const std::string avant = testsupport::read_file(m_Racine.Constantes());
    params.reset();
    EXPECT_EQ(testsupport::read_file(m_Racine.Constantes()), avant);
}

TEST_F(FichiersConfiguration, LowTractionLowersTheDisengageStartValuesAtEachLoadFromTheFile)
{
    // Must exist before the set is opened, as the lowering is traced during the load.
    CurrentTestTracer tracer;
    RacineDonnees::Ecrit(
        m_Racine.Constantes(),
        "[CONSIGNES_PV_APS_1]\nAPS_PWM_INIT_BAS=101\nAPS_PWM_INIT_HAUT=-55\nAPS_PWM_MAX=300\n");
    auto params = m_Racine.Nouveau(nullptr, false);
    // The expected values are nine tenths of those in the file, cut towards zero: 101 gives 90.9
    // and so 90, -55 gives -49.5 and so -49. The maximum, 300, is left alone.
    EXPECT_EQ(params->Donne_ConsignesPVAps(1).APS_PWM_INIT_BAS, 90);
    EXPECT_EQ(params->Donne_ConsignesPVAps(1).APS_PWM_INIT_HAUT, -49);
    EXPECT_EQ(params->Donne_ConsignesPVAps(1).APS_PWM_MAX, 300);
    // A second load starts again from the 101 in the file. Lowering the value in memory once more
    // would give 81.
    params->Echange_INI(true);
    EXPECT_EQ(params->Donne_ConsignesPVAps(1).APS_PWM_INIT_BAS, 90);
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(
        ContientTrace(textes, "-Dbg ScanDegage APS Degage Low Traction ON: PWMInitBas change from 101 to 90"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "PWMInitHaut change from -55 to -49"));

    // With low traction off the file's 101 returns, which also shows that the lowered value was
    // never written to the constants file.
    RacineDonnees::Ecrit(m_Racine.Parametres(), "[FILM_CARRIER_APS]\nLOW_TRACTION=0\n");
    params->Echange_INI(true);
    EXPECT_EQ(params->Donne_ConsignesPVAps(1).APS_PWM_INIT_BAS, 101);
}

TEST_F(FichiersConfiguration, FilmLevelPercentIsReadAtEachCall)
{
    auto params = m_Racine.Nouveau(nullptr, false);
    EXPECT_EQ(params->Donne_FilmLevelPercentAps(), 120);
    // Written behind the open set's back, with no reload: the next call must already return 95, so
    // the value cannot be kept from the opening.
    platform::profile_write(m_Racine.Parametres(), "FILM_CARRIER_APS", "FILM_LEVEL_PERCENT", "95");
    EXPECT_EQ(params->Donne_FilmLevelPercentAps(), 95);
}

TEST_F(FichiersConfiguration, LoadAndSaveTraceTheirFiles)
{
    CurrentTestTracer tracer;
    // Opens the set and destroys it at once, so one statement produces both the loading and the
    // saving traces.
    m_Racine.Nouveau().reset();
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(ContientTrace(textes, "-Inf ScanTq4400 Chargement depuis " + m_Racine.Parametres()))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "-Inf ScanTq4400 Chargement depuis " + m_Racine.Constantes()));
    EXPECT_TRUE(ContientTrace(textes, "-Inf ScanTq4400 Sauvegarde dans " + m_Racine.Parametres()));
}

TEST(FichiersLivres, ShippedFilesLoadCompleteAndTheSettingsRoundTrip)
{
    RacineDonnees racine(true);
    // Both files are copied before the set is opened. The inner block then destroys the set, and
    // so saves, before they are compared.
    const std::string constantes = testsupport::read_file(racine.Constantes());
    const std::string parametres = testsupport::read_file(racine.Parametres());
    {
        auto params = racine.Nouveau();
        EXPECT_EQ(params->Donne_FichierFirmwareCPU(), "Firmware/TQ44RAM.hex");
        EXPECT_EQ(params->Donne_FichierFirmwareACEX(), "Firmware/ACEX.hex");
        // Goes through four film types with four masks. Masks 1 and 2 expect the scan direction, 4
        // and 8 the prescan one; type 1 differs from the others in the scan masks alone.
        for (int type = 0; type < 4; ++type)
            for (int masque : {1, 2, 4, 8})
            {
                // Scans run the film back out of the carrier (1), but an APS scan runs it in (0): its
                // encoder counts down and its infrared line sees the film after the colour line.
                // Prescans run it in with 2, as 0 would leave the resolution unavailable.
                const int attendue = masque > 2 ? 2 : type == 1 ? 0 : 1;
                EXPECT_EQ(params->Donne_ConsignesPV(masque, type).dwDirection, attendue)
                    << type << " " << masque;
                // The comparisons are strict, so an entry left at zero on both sides fails as
                // well.
                const TimingsCCD t = params->Donne_TimingsCCD(masque, type);
                EXPECT_GT(t.dwHBlankF, t.dwHBlankD);
                EXPECT_GT(t.dwTgF, t.dwLogG);
            }
    }
    EXPECT_EQ(testsupport::read_file(racine.Constantes()), constantes); // nothing was missing
    EXPECT_EQ(testsupport::read_file(racine.Parametres()), parametres);
    for (const char* nom : {"Firmware/TQ44RAM.hex", "Firmware/ACEX.hex", "Cod135.ini", "CodAPS.ini",
                            "Cod120.ini", "CodMountedSlide.ini"})
        EXPECT_TRUE(std::filesystem::is_regular_file(racine.Fichier(nom))) << nom;
}
