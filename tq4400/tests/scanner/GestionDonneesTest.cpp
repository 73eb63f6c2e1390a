/*
 * Exercises CGestionDonnees, the store of scanner settings and calibration tables, through its
 * getters and setters. Arguments are resolution masks (1, 2, 4, 8), carrier types (0 to 3) and set
 * numbers, and much of the checking concerns which entry an unexpected value lands on, since that
 * rule differs from one accessor to another. Each fixture test gets its own data root and an
 * object created from it. Settings reach disk with Echange_INI(false) and come back with
 * Echange_INI(true) or through a second object created on the same root.
 */
#include "ParametresTestSupport.h"

#include "carriers/PasseVue.h"

#include <gtest/gtest.h>

namespace
{

class GestionDonnees : public ::testing::Test
{
  protected:
    RacineDonnees m_Racine{true};
    // Must stay declared after m_Racine: its initializer calls Nouveau() on that root, and members
    // are built in declaration order and destroyed in reverse.
    std::unique_ptr<CGestionDonnees> m_Params = m_Racine.Nouveau();
};

} // namespace

TEST(GestionDonneesIndex, UnknownMasksAndTypesFallToTheFirstEntry)
{
    struct Cas
    {
        int valeur;
        int resolution;
        int type;
    };
    // A mask is a single bit, so 1, 2, 4 and 8 give entries 0 to 3, while 3 has two bits and falls
    // to 0. As a type, 3 is valid and stands for itself, but 4 and 8 are out of range and give 0.
    for (const Cas& cas : {Cas{1, 0, 1}, Cas{2, 1, 2}, Cas{4, 2, 0}, Cas{8, 3, 0}, Cas{0, 0, 0}, Cas{3, 0, 3},
                           Cas{16, 0, 0}, Cas{-1, 0, 0}})
    {
        EXPECT_EQ(CGestionDonnees::IndexResolution(cas.valeur), cas.resolution) << cas.valeur;
        EXPECT_EQ(CGestionDonnees::IndexTypePasseVue(cas.valeur), cas.type) << cas.valeur;
    }
    EXPECT_EQ(CGestionDonnees::IndexTypePasseVue(4), 0);
}

TEST_F(GestionDonnees, CarriersAreKeptByTheirType)
{
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(m_Params->Donne_PasseVue(type)->Donne_Type(), type);
    EXPECT_EQ(m_Params->Donne_PasseVue(9), m_Params->Donne_PasseVue(0));
    EXPECT_STREQ(m_Params->Donne_PasseVue(3)->Donne_Nom(), "DIAPO");
}

TEST_F(GestionDonnees, CarrierValuesGoToTheCarrierAndResolutionAsked)
{
    TimingsCCD t;
    t.dwHBlankD = 123;
    m_Params->Affecte_TimingsCCD(8, 2, t);
    EXPECT_EQ(m_Params->Donne_TimingsCCD(8, 2).dwHBlankD, 123u);
    // The two values left alone differ from the written one by mask only, then by type only, so a
    // mix-up of either index would show.
    EXPECT_EQ(m_Params->Donne_TimingsCCD(4, 2).dwHBlankD, 400u);
    EXPECT_EQ(m_Params->Donne_TimingsCCD(8, 0).dwHBlankD, 1424u);
    // An unknown mask is the high scan entry, an unknown type the 135 carrier.
    m_Params->Affecte_NbLignes(5, 7, 999);
    EXPECT_EQ(m_Params->Donne_NbLignes(1, 0), 999);
    m_Params->Affecte_SlowScanOffset(-3, 17);
    EXPECT_EQ(m_Params->Donne_SlowScanOffset(0), 17);
}

TEST_F(GestionDonnees, HighMasksShareOneCalibrationRecordAndEverythingElseTheOther)
{
    // Here the fallback is reversed: mask 0 lands on the record of 2 and 8, whereas
    // IndexResolution(0) gives entry 0, that of mask 1.
    ResultatCalibration* haut = m_Params->Donne_ResultatCalibration(1);
    EXPECT_EQ(m_Params->Donne_ResultatCalibration(4), haut);
    ResultatCalibration* moyen = m_Params->Donne_ResultatCalibration(2);
    EXPECT_NE(moyen, haut);
    EXPECT_EQ(m_Params->Donne_ResultatCalibration(8), moyen);
    EXPECT_EQ(m_Params->Donne_ResultatCalibration(0), moyen);

    ResultatCalibration r;
    r.nbSets = 2;
    r.timings[1].dwTgF = 777;
    m_Params->Affecte_ResultatCalibration(4, r);
    // Written through mask 4 and read through mask 1, because both reach the same record. The
    // state returned is nbSets, hence 2 here and still 1 for the other record.
    EXPECT_EQ(m_Params->Donne_EtatCalibration(1), 2);
    EXPECT_EQ(m_Params->Donne_TimingsCalibres(1, 1).dwTgF, 777u);
    EXPECT_EQ(m_Params->Donne_EtatCalibration(8), 1);
}

TEST_F(GestionDonnees, NewCalibrationRecordsStartFromTheGlobalAdcValues)
{
    // Set 1 already holds the starting values although nbSets is 1, so a reader cannot tell from
    // the values whether a set was calibrated.
    const GainsADC g = m_Params->Donne_GainsCalibres(2, 1);
    EXPECT_EQ(g.dwOffsetR, 64u);
    EXPECT_EQ(g.dwOffsetB, 64u);
    EXPECT_EQ(g.dwGainG, 0u);
    EXPECT_EQ(m_Params->Donne_ResultatCalibration(1)->nbSets, 1);
}

TEST_F(GestionDonnees, PrescanCompensationBelongsToTheResolutionClass)
{
    m_Params->Affecte_CompensationPrescan(4, {1, 2, 3});
    m_Params->Affecte_CompensationPrescan(2, {4, 5, 6});
    // A write with mask 3 changes neither class: the triplet 7, 8, 9 is not found afterwards. A
    // read with an unknown mask is not refused, though; mask 0 returns the values of the 2 and 8
    // class.
    m_Params->Affecte_CompensationPrescan(3, {7, 8, 9});
    EXPECT_EQ(m_Params->Donne_CompensationPrescan(1), (TripletInt{1, 2, 3}));
    EXPECT_EQ(m_Params->Donne_CompensationPrescan(8), (TripletInt{4, 5, 6}));
    EXPECT_EQ(m_Params->Donne_CompensationPrescan(0), (TripletInt{4, 5, 6}));
}

TEST_F(GestionDonnees, FrameOffsetsFollowTheControlPointsOnceTheFilmIsLongEnough)
{
    struct Cas
    {
        int index;
        int attendu;
    };
    // The values fit anchors 0, 60 and 120 at frames 0, 18 and 35, truncated: frame 17 gives 17 *
    // 60 / 18 = 56.67, so 56, and frame 19 gives 60 + 60 / 17 = 63.53, so 63. Index 50 reads like
    // the last entry, 39.
    for (const Cas& cas : {Cas{1, 3}, Cas{17, 56}, Cas{18, 60}, Cas{19, 63}, Cas{34, 116}, Cas{39, 120},
                           Cas{50, 120}, Cas{-5, 0}, Cas{0, 0}})
    {
        EXPECT_EQ(m_Params->Donne_ValeurTable40(cas.index, 23), cas.attendu) << cas.index;
        // The second argument is the film length, and 23 is the first length that gets an offset;
        // at 22 the result is 0 for every index tried.
        EXPECT_EQ(m_Params->Donne_ValeurTable40(cas.index, 22), 0) << cas.index;
    }
}

TEST_F(GestionDonnees, NewAnchorsRebuildTheWholeOffsetTableAndAreSaved)
{
    // The anchors apply to frames 0, 18 and 35. Truncation comes after the sum: frame 19 is 40 -
    // 70 / 17 = 35.88, giving 35, while truncating the step of 4.12 first would give 36.
    m_Params->Affecte_OffsetsScan(10, 40, -30);
    struct Cas
    {
        int index;
        int attendu;
    };
    // Flat before frame 0 and after frame 35, linear (toward zero) between the anchors.
    for (const Cas& cas : {Cas{0, 10}, Cas{9, 25}, Cas{18, 40}, Cas{19, 35}, Cas{26, 7}, Cas{27, 2},
                           Cas{35, -30}, Cas{39, -30}})
        EXPECT_EQ(m_Params->Donne_ValeurTable40(cas.index, 40), cas.attendu) << cas.index;

    // Saving has to come before Nouveau(), as the second object knows the new anchors only from
    // the file.
    m_Params->Echange_INI(false);
    std::unique_ptr<CGestionDonnees> relu = m_Racine.Nouveau();
    for (int index : {0, 9, 18, 27, 35, 39})
        EXPECT_EQ(relu->Donne_ValeurTable40(index, 40), m_Params->Donne_ValeurTable40(index, 40)) << index;
}

TEST_F(GestionDonnees, ResetOfCalibrationClearsBlackLinesAndFreesBlackLevelRings)
{
    for (int masque : {1, 2, 4, 8})
    {
        // The two nodes point at each other, so following pSuivant never meets a null. Moving the
        // unique_ptr keeps the array at its address, which leaves these links valid after the
        // store takes ownership.
        auto anneau = std::make_unique<SNiveauNoir[]>(2);
        anneau[0].pSuivant = &anneau[1];
        anneau[1].pSuivant = &anneau[0];
        m_Params->Affecte_TableNiveauxNoir(masque, std::move(anneau));
        m_Params->Donne_TableNoirLigne(masque)[7999] = 5;
        m_Params->Donne_TableDsnu(masque, 1)[23999] = 6;
    }
    m_Params->Donne_TableCompensation16(2)[0] = 1024;
    m_Params->RazCalibration();
    for (int masque : {1, 2, 4, 8})
    {
        // The reset drops the rings themselves but only zeroes the black line tables, whose
        // pointers can still be fetched and read.
        EXPECT_EQ(m_Params->Donne_TableNiveauxNoir(masque), nullptr);
        EXPECT_EQ(m_Params->Donne_TableNoirLigne(masque)[7999], 0u);
        EXPECT_EQ(m_Params->Donne_TableDsnu(masque, 1)[23999], 6u); // left as it was
    }
    EXPECT_EQ(m_Params->Donne_TableCompensation16(2)[0], 0);
}

TEST_F(GestionDonnees, TablesAreDistinctPerResolutionAndSet)
{
    EXPECT_NE(m_Params->Donne_TableDsnu(4, 0), m_Params->Donne_TableDsnu(4, 1));
    EXPECT_NE(m_Params->Donne_TableDsnu(4, 1), m_Params->Donne_TableDsnu(8, 0));
    // An unknown set number falls back to set 0 instead of failing.
    EXPECT_EQ(m_Params->Donne_TableDsnu(4, 5), m_Params->Donne_TableDsnu(4, 0));
    // Both tables lie in one block, with table 2 first and table 1 starting 8000 elements later.
    // Unlike the other tables, an unknown number gives null here, so callers have to test the
    // result.
    EXPECT_EQ(m_Params->Donne_TableCompensation16(1) - m_Params->Donne_TableCompensation16(2), 8000);
    EXPECT_EQ(m_Params->Donne_TableCompensation16(0), nullptr);
    EXPECT_EQ(m_Params->Donne_TableCompensation16(3), nullptr);
    m_Params->Affecte_NiveauxNoir(8, 1, {1.5, 2.5, 3.5});
    EXPECT_EQ(m_Params->Donne_NiveauxNoir(8, 1)[1], 2.5);
    EXPECT_EQ(m_Params->Donne_NiveauxNoir(8, 0)[1], 0.0);
}

TEST_F(GestionDonnees, IntensityRecordFollowsTheScannerModel)
{
    ParamAcqIntensite pro;
    pro.NB_GLISS = 9;
    CParamPasseVue* p = m_Params->Donne_PasseVue(1)->Donne_Parametres();
    p->Affecte_ParamAcqIntensitePro(pro);
    // Until a model is set, the read gives 5 from the ordinary record and not the 9 just stored in
    // the Pro one.
    EXPECT_EQ(m_Params->Donne_ParamAcqIntensite(1).NB_GLISS, 5);
    m_Params->Affecte_ModeleScanner(1);
    EXPECT_EQ(m_Params->Donne_ParamAcqIntensite(1).NB_GLISS, 9);

    ParamAcqIntensite nouveau;
    nouveau.NB_IGNORE = 40;
    m_Params->Affecte_ModeleScanner(2);
    m_Params->Affecte_ParamAcqIntensite(1, nouveau);
    EXPECT_EQ(p->Donne_ParamAcqIntensite().NB_IGNORE, 40);
    // Under model 2 the write went to the ordinary record, and the Pro record keeps its 75. Models
    // 0 and 1 both work on the Pro record, as the next write shows.
    EXPECT_EQ(p->Donne_ParamAcqIntensitePro().NB_IGNORE, 75);
    m_Params->Affecte_ModeleScanner(0);
    m_Params->Affecte_ParamAcqIntensite(1, nouveau);
    EXPECT_EQ(p->Donne_ParamAcqIntensitePro().NB_IGNORE, 40);
}

TEST_F(GestionDonnees, DebugMaskTestsThatEveryBitIsSet)
{
    m_Params->Affecte_ModeDebug(0x100 | 0x10);
    EXPECT_TRUE(m_Params->EstModeDebug(0x100));
    EXPECT_TRUE(m_Params->EstModeDebug(0x110));
    // 0x111 also asks for bit 0x1, which is not set; sharing some bits with the mode is not
    // enough.
    EXPECT_FALSE(m_Params->EstModeDebug(0x111));
}

TEST_F(GestionDonnees, PositiveVoltageIsTheNegativeOneUnlessPositiveFilmHasItsOwn)
{
    EXPECT_EQ(m_Params->Donne_MillivoltsPositif(), 19000);
    RacineDonnees::Ecrit(m_Racine.Constantes(), "[CALIBRATION]\nUSE_SPECIFIC_POSITIVE_VOLTAGE=1\n");
    // The object read its settings when it was created, so the new text has no effect until this
    // second read. The file only turns the switch on; the 15000 is not in the text written.
    m_Params->Echange_INI(true);
    EXPECT_EQ(m_Params->Donne_MillivoltsPositif(), 15000);
}
