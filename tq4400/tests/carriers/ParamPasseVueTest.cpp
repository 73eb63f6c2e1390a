/*
 * Checks how a film carrier reads its settings and constants from two INI files, what it does with
 * them and what it writes back. A typical test writes the sections it needs under the fixture's
 * data root, builds a carrier on the scanner double, loads it with Charge and reads the values
 * through Donne_Parametres(). The files have to be written before Charge, because the carrier
 * takes its values during that call. The scanner double counts the calibration requests made while
 * the line window moves, and that count runs on through a whole test.
 */
#include "carriers/PasseVue.h"

#include "scanner/ParametresTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// One carrier's constants: the 135 timings of every resolution with a window from 400 to 5600.
std::string ConstantesTimings(const char* type)
{
    std::string texte;
    // The loop follows the resolution indexes used below, from ScanHR at 0 to PrescanMR at 3. With
    // type "135" the first section is TIMINGS_CCD_ScanHR_135, and each window is 5600 - 400 = 5200
    // pixels wide.
    for (const char* r : {"ScanHR", "ScanMR", "PrescanHR", "PrescanMR"})
        texte += std::string("[TIMINGS_CCD_") + r + "_" + type +
                 "]\nLEND=0\nLENF=6000\nHBLANKD=400\nHBLANKF=5600\n";
    return texte;
}

// GoogleTest builds a new fixture for each test, so files and the calibration count never pass
// from one test to the next. The carriers are locals of the test body and are destroyed before the
// scanner double they point to.
class PasseVue : public ::testing::Test
{
  protected:
    // Taking the base class lets one helper load every carrier type. The settings path comes first
    // and the constants path second, as in Sauvegarde_INI.
    void Charge(CPasseVue& passeVue)
    {
        passeVue.Lecture_INI(m_Racine.Parametres().c_str(), m_Racine.Constantes().c_str());
    }

    RacineDonnees m_Racine;
    CScannerCalibrationDeTest m_Scanner;
};

} // namespace

// The shift is rounded away from zero to a multiple of 8, and a positive offset moves the window
// towards the line's start. Offset 13 becomes 16 and gives 400 - 16 = 384; offset -13 gives 400 +
// 16 = 416; offset 1 already costs a full 8 pixels.
TEST_F(PasseVue, CenteringOffsetMovesTheWindowByWholeGroupsOfEightPixels)
{
    struct Cas
    {
        const char* decalage;
        std::uint32_t hblankd;
    };
    RacineDonnees::Ecrit(m_Racine.Constantes(), ConstantesTimings("135"));
    for (const Cas& cas : {Cas{"8", 392}, Cas{"0", 400}, Cas{"-8", 408}, Cas{"1", 392}, Cas{"-1", 408},
                           Cas{"13", 384}, Cas{"-13", 416}})
    {
        RacineDonnees::Ecrit(m_Racine.Parametres(),
                             std::string("[FILM_CARRIER_135]\nCENTERING_VERTICAL_OFFSET=") + cas.decalage +
                                 "\n");
        // A new carrier for each case starts again from the 400 of the constants, so shifts do not
        // add up from case to case.
        CPasseVue135 passeVue(&m_Scanner);
        Charge(passeVue);
        for (int r = 0; r < 4; ++r)
        {
            const TimingsCCD t = passeVue.Donne_Parametres()->Donne_TimingsCCD(r);
            EXPECT_EQ(t.dwHBlankD, cas.hblankd) << cas.decalage;
            EXPECT_EQ(t.dwHBlankF - t.dwHBlankD, 5200u);
            // The line's end follows the window by the same amount. For a negative offset the
            // inner unsigned subtraction wraps and the outer one wraps back: 6000 - (400 - 408)
            // gives 6008.
            EXPECT_EQ(t.dwLenF, 6000u - (400u - cas.hblankd));
            EXPECT_EQ(t.dwLenD, 0u);
        }
        // The offset is kept as written, unrounded: 13 stays 13 although the window moved by 16.
        EXPECT_EQ(passeVue.Donne_Parametres()->Donne_DecalageCentrage(), std::stoi(cas.decalage));
    }
    // Seven cases with one request for each of the four resolutions make 28.
    EXPECT_EQ(m_Scanner.nbCalibrations, 7 * 4); // every load asks again, even for no shift
}

TEST_F(PasseVue, The120CarrierNeverShiftsItsWindowOnLoad)
{
    RacineDonnees::Ecrit(m_Racine.Constantes(), ConstantesTimings("120"));
    RacineDonnees::Ecrit(m_Racine.Parametres(), "[FILM_CARRIER_120]\nCENTERING_VERTICAL_OFFSET=16\n");
    CPasseVue120 passeVue(&m_Scanner);
    Charge(passeVue);
    EXPECT_EQ(passeVue.Donne_Parametres()->Donne_TimingsCCD(2).dwHBlankD, 400u);
    EXPECT_EQ(m_Scanner.nbCalibrations, 0);
    // A setter moves it from the current value, unrounded.
    passeVue.Donne_Parametres()->Affecte_DecalageCentrage(19);
    // Loading took 16 as the current offset without moving the window. The setter then applies
    // only the difference, 19 - 16 = 3, so the start goes from 400 to 397 with no rounding to
    // eight.
    EXPECT_EQ(passeVue.Donne_Parametres()->Donne_TimingsCCD(2).dwHBlankD, 397u);
    EXPECT_EQ(passeVue.Donne_Parametres()->Donne_DecalageCentrage(), 19);
    EXPECT_EQ(m_Scanner.nbCalibrations, 4);
}

TEST_F(PasseVue, MissingConstantsSectionsGiveTheRecordDefaults)
{
    CPasseVueDiapo passeVue(&m_Scanner);
    Charge(passeVue);
    const CParamPasseVue& p = *passeVue.Donne_Parametres();
    // Index 9 lies past the four resolutions and must still be answered with the default record.
    for (int r : {0, 3, 9})
    {
        EXPECT_EQ(p.Donne_ParamDMA(r).dwNbBlocs, 32u);
        EXPECT_EQ(p.Donne_ParamDMA(r).dwTaille, 32768u);
        EXPECT_EQ(p.Donne_ParamDMA(r).dwDmaReady, 1u);
        EXPECT_EQ(p.Donne_IntMaxPrnu(r).dwB, 1000u);
        // This default equals the DMA block count times the block size: 32 x 32768 = 1048576.
        EXPECT_EQ(p.Donne_Granularite(r), 1048576);
        EXPECT_EQ(p.Donne_TaillePhoto(r).dwLongueur, 1500);
        EXPECT_EQ(p.Donne_NbPhotosASauver(r), 2);
    }
    EXPECT_EQ(p.Donne_SeuilDetectionFilm(), 128);
    EXPECT_EQ(p.Donne_BarcodeTopPosition(), -1);
    EXPECT_EQ(p.Donne_ParamAcqIntensitePro().NB_ECH_DEPART, 100);
    EXPECT_EQ(passeVue.Donne_PositionChariotAutofocus(), 8200);
}

TEST_F(PasseVue, ConstantsSectionsAreNamedByResolutionAndCarrier)
{
    RacineDonnees::Ecrit(m_Racine.Constantes(),
                         "[CONSIGNES_PV_PrescanMR_APS]\nPV_DIRECTION=-1\nPV_CONSIGNE=500\n"
                         "[DECOUPAGE_ScanMR_APS]\nMOYENNE_MIN_X=12.5\nTAILLE_INTERVUE=21\n"
                         "[PARAM_PRNU_ScanHR_APS]\nOFFSET_PRNU_G=-3\nNB=1\nLUT_PRNU_0=0.00,1.00,2.00,3.00\n"
                         "[INFO_ACQ_INTENSITE_APS_PRO]\nNB_GLISS=8\n");
    CPasseVueAPS passeVue(&m_Scanner);
    Charge(passeVue);
    const CParamPasseVue& p = *passeVue.Donne_Parametres();
    EXPECT_EQ(p.Donne_ConsignesPV(3).dwDirection, -1);
    EXPECT_EQ(p.Donne_ConsignesPV(3).dwConsigne, 500);
    // PrescanHR has no section here, so its direction stays 0 while its neighbour PrescanMR took
    // -1.
    EXPECT_EQ(p.Donne_ConsignesPV(2).dwDirection, 0);
    EXPECT_EQ(p.Donne_Decoupage(1).fMoyenneMinX, 12.5);
    EXPECT_EQ(p.Donne_Decoupage(1).dwTailleIntervue, 21u);
    EXPECT_EQ(p.Donne_OffsetsPrnu(0).dwG, -3);
    EXPECT_EQ(p.Donne_FonctionPrnu(0).Donne_NbPoints(), 1);
    EXPECT_EQ(p.Donne_ParamAcqIntensitePro().NB_GLISS, 8);
    // The section ending in _PRO fills only the professional record; the ordinary one keeps its
    // default of 5.
    EXPECT_EQ(p.Donne_ParamAcqIntensite().NB_GLISS, 5);
}

TEST_F(PasseVue, SavingWritesOnlyTheSettingsKeysAndNeverTheConstants)
{
    RacineDonnees::Ecrit(m_Racine.Constantes(), "[TIMINGS_CCD_ScanHR_135]\nHBLANKD=400\n");
    const std::string constantes = testsupport::read_file(m_Racine.Constantes());
    CPasseVue135 passeVue(&m_Scanner);
    // The carrier is not loaded first, so the six other keys expected below are written from the
    // values it was built with.
    passeVue.Donne_Parametres()->Affecte_SlowScanOffset(12);
    passeVue.Sauvegarde_INI(m_Racine.Parametres().c_str(), m_Racine.Constantes().c_str());
    EXPECT_EQ(testsupport::read_file(m_Racine.Constantes()), constantes);
    EXPECT_EQ(platform::profile_sections(m_Racine.Parametres()),
              std::vector<std::string>{"FILM_CARRIER_135"});
    // The vectors are compared element by element, so the order in which the keys are written
    // counts as well as their names.
    EXPECT_EQ(platform::profile_keys(m_Racine.Parametres(), "FILM_CARRIER_135"),
              (std::vector<std::string>{"FILM_DETECTION_THRESHOLD", "CENTERING_VERTICAL_OFFSET",
                                        "BARCODE_TOP_POSITION", "BARCODE_BOTTOM_POSITION",
                                        "USE_BARCODE_POSITIONS", "TRANSMISSION_PLAY", "SLOW_SCAN_OFFSET"}));
    EXPECT_EQ(RacineDonnees::Lit(m_Racine.Parametres(), "FILM_CARRIER_135", "SLOW_SCAN_OFFSET"), "12");
}

TEST_F(PasseVue, FewIgnoredSamplesAreReportedAndKept)
{
    struct Cas
    {
        const char* nbIgnore;
        bool trace;
    };
    for (const Cas& cas : {Cas{"29", true}, Cas{"30", false}})
    {
        // The tracer must exist before the load to catch its messages, and a new one for each case
        // keeps the warning for 29 out of the check for 30.
        CurrentTestTracer tracer;
        RacineDonnees::Ecrit(m_Racine.Constantes(),
                             std::string("[INFO_ACQ_INTENSITE_120]\nNB_IGNORE=") + cas.nbIgnore + "\n");
        CPasseVue120 passeVue(&m_Scanner);
        Charge(passeVue);
        // The low value is reported but not raised to 30: the record still holds 29.
        EXPECT_EQ(passeVue.Donne_Parametres()->Donne_ParamAcqIntensite().NB_IGNORE, std::stoi(cas.nbIgnore));
        const auto textes = TextesTrace(tracer);
        EXPECT_EQ(ContientTrace(
                      textes, "[INFO_ACQ_INTENSITE_120] : NbIgnore < 30 : il risque d'y avoir des blocages"),
                  cas.trace)
            << ::testing::PrintToString(textes);
        EXPECT_EQ(ContientTrace(textes, "NbEchDepart = 100 NbGliss = 5 NbIgnore = 29"), cas.trace);
        EXPECT_EQ(ContientTrace(textes, "OvertorqueFwd = 46 OvertorqueRwd = 46"), cas.trace);
    }
}

TEST(PasseVueTypes, EachTypeHasItsNameAndEdgeBarcodePass)
{
    CPasseVue135 p135(nullptr);
    CPasseVueAPS aps(nullptr);
    CPasseVue120 p120(nullptr);
    CPasseVueDiapo diapo(nullptr);
    // Type 7 matches no known carrier and gets the fallback name, type -1 and index 0.
    CPasseVue inconnu(nullptr, 7);
    EXPECT_TRUE(p135.EstPassageDXPossible());
    EXPECT_TRUE(aps.EstPassageDXPossible());
    EXPECT_FALSE(p120.EstPassageDXPossible());
    EXPECT_FALSE(diapo.EstPassageDXPossible());
    EXPECT_STREQ(inconnu.Donne_Nom(), "???");
    EXPECT_EQ(inconnu.Donne_Type(), -1);
    EXPECT_EQ(inconnu.Donne_Index(), 0);
    // The argument is a one-bit mask. Mask 8 gives index 3, while 3, with two bits set, falls back
    // to index 0.
    for (const auto& [masque, index] :
         std::vector<std::pair<int, int>>{{1, 0}, {2, 1}, {4, 2}, {8, 3}, {3, 0}})
        EXPECT_EQ(CPasseVue::IndexResolutionPasseVue(masque), index);
}

TEST_F(PasseVue, LedDeltaPartsAndCalibratedFocusAreSavedWithTheCarrier)
{
    CPasseVueAPS aps(&m_Scanner);
    Charge(aps);
    aps.Affecte_DeltaLedCcdBase(97);
    aps.Affecte_OffsetDeltaLedCcd(-3);
    EXPECT_EQ(aps.Donne_DeltaLedCcd(), 94);
    aps.Sauvegarde_INI(m_Racine.Parametres().c_str(), m_Racine.Constantes().c_str());
    // Both carriers save to the same settings file. The APS values are read back only after the
    // slide carrier's save, so they must survive it.
    CPasseVueDiapo diapo(&m_Scanner);
    Charge(diapo);
    diapo.Affecte_PositionChariotAutofocus(7650);
    diapo.Sauvegarde_INI(m_Racine.Parametres().c_str(), m_Racine.Constantes().c_str());

    // Reading back through new objects proves that the values came from the file: base 97 and
    // offset -3 are stored apart, not as their sum 94.
    CPasseVueAPS apsRelu(&m_Scanner);
    Charge(apsRelu);
    EXPECT_EQ(apsRelu.Donne_DeltaLedCcdBase(), 97);
    EXPECT_EQ(apsRelu.Donne_OffsetDeltaLedCcd(), -3);
    CPasseVueDiapo diapoRelu(&m_Scanner);
    Charge(diapoRelu);
    EXPECT_EQ(diapoRelu.Donne_PositionChariotAutofocus(), 7650);
    // 0 is no position: the default stands.
    diapoRelu.Affecte_PositionChariotAutofocus(0);
    EXPECT_EQ(diapoRelu.Donne_PositionChariotAutofocus(), CPasseVueDiapo::POSITION_AUTOFOCUS_DEFAUT);
}
