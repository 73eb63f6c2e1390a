/*
 * Checks the slide carrier's tests: the vertical offset, the autofocus position and the sweep over
 * five focus positions. The fixture mounts carrier 3 and keeps a reference to it, since the tests
 * read their starting value from the carrier and may write the result back there. The measured
 * shift is imposed on the scanner before Evaluate, then verdict, measures and carrier settings are
 * compared. When an evaluation starts another acquisition, the case ends it with AbortAndEject
 * before evaluating again.
 */
#include "PositionsBench.h"

#include "carriers/ParamPasseVue.h"
#include "carriers/PasseVue.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace positions_diapo
{

constexpr int TEST_CAL_VOFFSET = 124;
constexpr int TEST_CHK_VOFFSET = 200;
constexpr int TEST_VAL_VOFFSET = 262;
// Only 123 moves the carrier's autofocus position. The other two compare the measured offset with
// a tolerance, 10 for 199 and 20 for 261, and leave the position alone.
constexpr int TEST_CAL_AUTOFOCUS = 123;
constexpr int TEST_CHK_AUTOFOCUS = 199;
constexpr int TEST_VAL_AUTOFOCUS = 261;
constexpr int TEST_BALAYAGE = 290;

class SlideCarrier : public ::testing::Test
{
  protected:
    // Gives every case the former offset of 40, to which a measured correction is added.
    SlideCarrier() { diapo.Donne_Parametres()->Affecte_DecalageCentrage(40); }

    bool Logged(const std::string& texte) const { return p.Logged(texte); }

    PositionsBench p;
    // Declared after p, because mounting the carrier needs the bench already built. The cast
    // throws if carrier 3 is not a slide carrier.
    CPasseVueDiapo& diapo = dynamic_cast<CPasseVueDiapo&>(*p.Carrier(3));
};

// A correction equal to the tolerance of 8 is accepted, and the carrier takes 40 + 8 = 48 or 40 -
// 8 = 32, even in a check. At 9 the checks fail and the carrier stays at 40.
TEST_F(SlideCarrier, AVOffsetCorrectionWithinTheToleranceIsSetInEveryCategoryAndAboveOnlyCalibrationRetries)
{
    struct Cas
    {
        int test;
        int correction;
        bool accepte;
        std::string resultat;
        int offset;
    };
    for (const Cas& cas : {Cas{TEST_CAL_VOFFSET, 8, true, "OK: Voffset accepted (48)", 48},
                           Cas{TEST_CHK_VOFFSET, -8, true, "OK: Voffset accepted (32)", 32},
                           Cas{TEST_VAL_VOFFSET, 8, true, "OK: Voffset accepted (48)", 48},
                           Cas{TEST_CHK_VOFFSET, 9, false, "Fail: The Voffset has changed", 40},
                           Cas{TEST_VAL_VOFFSET, -9, false, "Fail: The Voffset has changed", 40}})
    {
        SCOPED_TRACE(cas.test * 100 + cas.correction);
        // An accepted case has changed the offset, so each case starts again from 40.
        diapo.Donne_Parametres()->Affecte_DecalageCentrage(40);
        CDiagnostic& test = p.Running(cas.test);
        p.Constant(test, "TOLERANCE", 8);
        p.bench.scanner->Affecte_DecalageHorizontal(cas.correction);
        p.Evaluate(test);
        EXPECT_EQ(test.Donne_Resultat(), cas.resultat);
        EXPECT_EQ(test.IsAccepted(), cas.accepte);
        EXPECT_EQ(diapo.Donne_Parametres()->Donne_DecalageCentrage(), cas.offset);
        // The measure holds the offset that was found, even when it is refused: 49 for a
        // correction of 9, while the carrier keeps 40.
        EXPECT_EQ(test.GetMeasure("Offset"), 40 + cas.correction);
    }
}

// The scanner reports a shift of 20 each time, so the calibration never settles: it tries 60, then
// 80, and the third evaluation gives up.
TEST_F(SlideCarrier, AnUnstableVOffsetCalibrationAcquiresThreeTimesThenRestoresTheFormerValue)
{
    CDiagnostic& test = p.Running(TEST_CAL_VOFFSET);
    p.Constant(test, "MAX_ITERATIONS", 2);
    p.bench.scanner->Affecte_DecalageHorizontal(20);
    for (int acquisition = 1; acquisition <= 2; ++acquisition)
    {
        SCOPED_TRACE(acquisition);
        // The test has to be put back in its running state before each evaluation of the same run.
        test.SetStateRunning();
        p.Evaluate(test);
        // The next acquisition is under way with the new offset.
        EXPECT_EQ(test.Donne_EtapeAcquisition(), acquisition);
        EXPECT_EQ(diapo.Donne_Parametres()->Donne_DecalageCentrage(), 40 + 20 * acquisition);
        // Ends the acquisition that the evaluation started, so that the next pass can start its
        // own.
        p.bench.scanner->AbortAndEject();
    }
    EXPECT_TRUE(Logged("Verify the reliability of the new Voffset ... "));
    test.SetStateRunning();
    p.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "Fail: The Voffset calibration is unstable ");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(diapo.Donne_Parametres()->Donne_DecalageCentrage(), 40);
    // After the restoration the measure too holds the former value, not the last offset tried.
    EXPECT_EQ(test.GetMeasure("Offset"), 40);
    EXPECT_TRUE(Logged("Note: The former Voffset value (40) has been restored "));
}

// The new position is 8200 minus the offset: 1200 gives 7000 and -800 gives 9000, both still in
// range. One step further gives 6999 or 9001, and the default is set instead. An offset equal to
// the tolerance passes a check, as -10 does for 10 and 20 for 20.
TEST_F(SlideCarrier, TheAutofocusPositionIsCalibratedWithinItsRangeAndCheckedWithinItsTolerance)
{
    struct Cas
    {
        int test;
        int offset;
        bool accepte;
        std::string resultat;
        int position;
    };
    // From 8200; out of range restores the default the constants give.
    for (const Cas& cas :
         {Cas{TEST_CAL_AUTOFOCUS, 1200, true, "OK: New autofocus position calibrated with success (7000)",
              7000},
          Cas{TEST_CAL_AUTOFOCUS, -800, true, "OK: New autofocus position calibrated with success (9000)",
              9000},
          Cas{TEST_CAL_AUTOFOCUS, 1201, false,
              "Fail: value out of range (7000<=6999<=9000) : restoring default (8150)", 8150},
          Cas{TEST_CAL_AUTOFOCUS, -801, false,
              "Fail: value out of range (7000<=9001<=9000) : restoring default (8150)", 8150},
          Cas{TEST_CHK_AUTOFOCUS, -10, true, "OK: Offset accepted (-10<10)", 8200},
          Cas{TEST_CHK_AUTOFOCUS, 11, false, "Fail: Offset too large (11>10)", 8200},
          Cas{TEST_VAL_AUTOFOCUS, 20, true, "OK: Offset accepted (20<20)", 8200},
          Cas{TEST_VAL_AUTOFOCUS, -21, false, "Fail: Offset too large (-21>20)", 8200}})
    {
        SCOPED_TRACE(cas.test * 10000 + cas.offset);
        diapo.Affecte_PositionChariotAutofocus(8200);
        CDiagnostic& test = p.Running(cas.test);
        // The default differs from the starting 8200, so a restored default can be told from a
        // position left untouched.
        p.Constant(test, "DEFAULT_RESTORED_AUTOFOCUS_POSITION", 8150);
        p.bench.scanner->Affecte_DecalageVertical(cas.offset);
        p.Evaluate(test, true);
        EXPECT_EQ(test.Donne_Resultat(), cas.resultat);
        EXPECT_EQ(test.IsAccepted(), cas.accepte);
        EXPECT_EQ(test.IsRejected(), !cas.accepte);
        EXPECT_EQ(diapo.Donne_PositionChariotAutofocus(), cas.position);
    }
}

TEST_F(SlideCarrier, TheAutofocusChecksPrescanAlongTheFilmAsTheCalibrationDoes)
{
    struct Cas
    {
        int test;
        int mode;
    };
    // The offset the checks read is measured by the slide prescan in calibration mode 3 only.
    for (const Cas& cas : {Cas{TEST_CAL_AUTOFOCUS, 3}, Cas{TEST_CHK_AUTOFOCUS, 3}, Cas{TEST_VAL_AUTOFOCUS, 3},
                           Cas{TEST_BALAYAGE, 0}})
    {
        CDiagnostic& test = p.Running(cas.test);
        // Only the start of the cycle matters here: the mode is read while the acquisition is
        // under way, then the scan is aborted without an evaluation.
        test.StartScanCycle();
        EXPECT_EQ(p.bench.scanner->Donne_ModeAcquisition(), cas.mode) << cas.test;
        p.bench.scanner->AbortAndEject();
    }
}

TEST_F(SlideCarrier, WithoutTheSlideCarrierNothingIsMeasured)
{
    // Takes away the carrier the fixture mounted. Each kind of test then rejects the run, whether
    // the evaluation follows a prescan or a scan.
    p.Carrier(-1);
    struct Cas
    {
        int test;
        bool prescan;
        std::string resultat;
    };
    for (const Cas& cas : {Cas{TEST_CAL_VOFFSET, false, "Fail: Film carrier missing!"},
                           Cas{TEST_CHK_AUTOFOCUS, true, "FAILFilm Carrier Missing!"},
                           Cas{TEST_BALAYAGE, false, "FAILFilm Carrier Missing!"}})
    {
        CDiagnostic& test = p.Running(cas.test);
        p.Evaluate(test, cas.prescan);
        EXPECT_EQ(test.Donne_Resultat(), cas.resultat);
        EXPECT_TRUE(test.IsRejected());
    }
}

// Each evaluation keeps the current picture and moves the focus for the next one; the fifth ends
// the run and opens the one sheet with all the pictures.
TEST_F(SlideCarrier, TheSweepScansFiveFocusPositionsThenShowsThemInPositionOrder)
{
    diapo.Affecte_PositionAutofocus(1);
    CDiagnostic& test = p.Running(TEST_BALAYAGE);
    // The driver's pictures of each step, 2, 3 and 4 KiB.
    const auto ecrit = [&](const char* nom, int kio)
    {
        std::ofstream(p.bench.Manager().BuildDiagnosticPath(nom), std::ios::binary)
            << std::string(static_cast<std::size_t>(kio) * 1024, 'j');
    };
    ecrit("Autofocus+0.jpg", 2);
    ecrit("Autofocus-1.jpg", 3);
    ecrit("Autofocus+1.jpg", 4);
    std::vector<int> positions;
    for (int etape = 0; etape < 5; ++etape)
    {
        SCOPED_TRACE(etape);
        test.SetStateRunning();
        // The width, 20 plus the step, identifies the acquisition once the pictures have been put
        // in another order.
        test.SetPhoto(3, 0, PlainPicture(20 + etape, 10, 100).release());
        p.Evaluate(test);
        positions.push_back(diapo.Donne_PositionAutofocus());
        // The last evaluation starts no acquisition, so there is none to abort.
        if (etape < 4)
            p.bench.scanner->AbortAndEject();
    }
    // Steps -1 and -2 from 1: the second is driven to 0.
    EXPECT_EQ(positions, (std::vector<int>{0, 0, 2, 3, 3}));
    EXPECT_TRUE(test.IsAccepted());
    ASSERT_EQ(p.bench.op.feuillesOutils.size(), 1u);
    EXPECT_EQ(p.bench.op.feuillesOutils[0].genre, 16u);
    const std::vector<std::shared_ptr<SOutilMesure>> outils = test.Donne_Outils();
    ASSERT_EQ(outils.size(), 1u);
    const SOutilMesure& outil = *outils[0];
    // The reference is the position before the sweep, from which the labels count their steps.
    EXPECT_EQ(outil.positionReference, 1);
    // Pictures from -2 to +2 steps (acquisitions 2, 1, 0, 3, 4), each with its own label, its size in
    // KiB once.
    std::vector<int> largeurs;
    for (const auto& image : outil.images)
        largeurs.push_back(image->Width());
    EXPECT_EQ(largeurs, (std::vector<int>{22, 21, 20, 23, 24}));
    // The first two labels are equal because the step of -2 was stopped at position 0, one step
    // from 1, so both take the 3 KiB of Autofocus-1.jpg. No picture was written for +2, which
    // gives a size of 0.
    EXPECT_EQ(outil.libelles,
              (std::vector<std::string>{"Step -1 - Score: 0, Size: 3", "Step -1 - Score: 0, Size: 3",
                                        "Step +0 - Score: 0, Size: 2", "Step +1 - Score: 0, Size: 4",
                                        "Step +2 - Score: 0, Size: 0"}));
    EXPECT_TRUE(Logged("jpeg name : " + p.bench.Manager().BuildDiagnosticPath("Autofocus+2.jpg")));
}

TEST_F(SlideCarrier, ASweepWithoutItsPictureFails)
{
    // With no picture set, the first evaluation rejects the run instead of moving on to the next
    // focus position.
    CDiagnostic& test = p.Running(TEST_BALAYAGE);
    p.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "Fail: unable to catch preprescan");
    EXPECT_TRUE(test.IsRejected());
}

} // namespace positions_diapo
