/*
 * Checks the settings panels, which hold one record per scan configuration and film type and
 * exchange them with sections of an ini file. The tests write keys directly and then load a panel,
 * or change a panel, call Sauvegarde_INI and read the keys back. Much of the care goes to section
 * names: the number in a name is not always the slot number, and the mapping differs between
 * panels. Each test works on an ini file in its own temporary folder.
 */
#include "pages/RupParametres.h"

#include "platform/profile.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <variant>

namespace
{

class Panels : public ::testing::Test
{
  protected:
    // Returns the text <absent> for a missing key, so a test can tell that a key was not written
    // at all.
    std::string Read(const char* section, const char* key) const
    {
        platform::profile_flush(ini);
        return platform::profile_read(ini, section, key).value_or("<absent>");
    }
    void Write(const char* section, const char* key, const char* value) const
    {
        platform::profile_write(ini, section, key, value);
        platform::profile_flush(ini);
    }

    // Declared before ini, whose path is built from it.
    testsupport::TempFolder folder;
    std::string ini = folder.file("scanbench.ini");
};

// Every field of every record holds its key's default.
template <class Panel>::testing::AssertionResult AllDefaults(Panel& panel)
{
    for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
        for (int t = 0; t < NB_TYPES_FILM; ++t)
            for (const auto& field : panel.Donne_Champs())
            {
                const auto& record = panel.Donne_Enregistrement(s, t);
                // A field's member pointer is a variant over the record's member types. Visiting
                // it turns whichever type it is into a double, so one comparison serves whole and
                // fractional fields.
                const double value = std::visit(
                    [&](auto member) { return static_cast<double>(record.*member); }, field.membre);
                // Compared exactly, without tolerance, and the first field that differs ends the
                // walk with its slot and film type in the message.
                if (value != field.defaut)
                    return ::testing::AssertionFailure() << panel.Donne_Titre() << " " << field.cle << " ("
                                                         << s << ", " << t << ") = " << value;
            }
    return ::testing::AssertionSuccess();
}

TEST_F(Panels, ASettingsFileWithoutTheirSectionsGivesEveryRecordItsDefaults)
{
    CRupADC adc(ini);
    CRupDma dma(ini);
    CRupTimingsCCD timings(ini);
    CRupTaillePrescan size(ini);
    CRupDecoupage cutting(ini);
    CRupMoteur motor(ini);
    // The motor panel is loaded by an explicit call, here and in the set point test, whereas the
    // other panels are examined straight after construction.
    motor.Lecture_INI();
    CRupIntMax intMax(ini);
    CRupCcdIr ir(ini);
    EXPECT_TRUE(AllDefaults(adc));
    EXPECT_TRUE(AllDefaults(dma));
    EXPECT_TRUE(AllDefaults(timings));
    EXPECT_TRUE(AllDefaults(size));
    EXPECT_TRUE(AllDefaults(cutting));
    EXPECT_TRUE(AllDefaults(motor));
    EXPECT_TRUE(AllDefaults(intMax));
    EXPECT_TRUE(AllDefaults(ir));
    // The motor delta belongs to a configuration alone, so it has no film type index and is
    // checked apart from the records.
    for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
        EXPECT_EQ(motor.DeltaMoteur(s), -20) << s;
    EXPECT_EQ(ir.m_nDistanceCcdIR, 0);
    // The defaults the driver's own records would not give.
    EXPECT_EQ(dma.Donne_Enregistrement(4, 2).dwNbBlocs, 1u);
    EXPECT_EQ(intMax.Donne_Enregistrement(0, 0).dwB, 4000u);
    EXPECT_DOUBLE_EQ(cutting.Donne_Enregistrement(3, 1).fCoefInter, 0.3);
}

TEST_F(Panels, EachSlotIsReadFromTheSectionOfItsNumbering)
{
    struct Case
    {
        const char* section;
        int slot;
        int film;
    };
    // For the gains, slots 0 to 3 are numbered backwards and slot 4 keeps its number: slot 0 is
    // section 3, slot 1 is section 2, slot 3 is section 0.
    for (const Case& c : {Case{"SCAN_GAINSADC_3_0", 0, 0}, Case{"SCAN_GAINSADC_4_1", 4, 1},
                          Case{"SCAN_GAINSADC_2_2", 1, 2}, Case{"SCAN_GAINSADC_0_0", 3, 0}})
    {
        Write(c.section, "OFFSET_B", "77");
        CRupADC adc(ini);
        EXPECT_EQ(adc.Donne_Enregistrement(c.slot, c.film).dwOffsetB, 77u) << c.section;
        EXPECT_EQ(adc.Donne_Section(c.slot, c.film), c.section);
        // Takes the 77 away again, so a later case cannot find it in the wrong section.
        Write(c.section, "OFFSET_B", "0");
    }
    // The cutting sections run backwards over all five slots: slot 0 is section 4, slot 3 is
    // section 1, slot 4 is section 0.
    for (const Case& c : {Case{"SCAN_PARAMDECOUP_4_0", 0, 0}, Case{"SCAN_PARAMDECOUP_0_2", 4, 2},
                          Case{"SCAN_PARAMDECOUP_1_1", 3, 1}})
    {
        Write(c.section, "COEF_FRONT", "2.5");
        CRupDecoupage cutting(ini);
        EXPECT_DOUBLE_EQ(cutting.Donne_Enregistrement(c.slot, c.film).fCoefFront, 2.5) << c.section;
        Write(c.section, "COEF_FRONT", "1.0");
    }
}

TEST_F(Panels, WritingThenReadingKeepsEveryRecordApart)
{
    {
        CRupDecoupage cutting(ini);
        CRupTimingsCCD timings(ini);
        for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
            for (int t = 0; t < NB_TYPES_FILM; ++t)
            {
                // Each slot and film type gets its own number, for example 302 for slot 3 and film
                // 2, so two records sharing a section would show.
                cutting.Donne_Enregistrement(s, t).dwTaillePhoto = static_cast<std::uint32_t>(100 * s + t);
                // Quarters are exact in binary and should survive the trip through text: slot 3,
                // film 2 gives 3.5.
                cutting.Donne_Enregistrement(s, t).fMoyenneMinX = s + t / 4.0;
                timings.Donne_Enregistrement(s, t).dwTgF = static_cast<std::uint32_t>(10 * s + t);
            }
        cutting.Sauvegarde_INI();
        timings.Sauvegarde_INI();
    }
    // New panels built after the first pair was saved and destroyed, so their values come from the
    // file.
    CRupDecoupage cutting(ini);
    CRupTimingsCCD timings(ini);
    for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
        for (int t = 0; t < NB_TYPES_FILM; ++t)
        {
            EXPECT_EQ(cutting.Donne_Enregistrement(s, t).dwTaillePhoto,
                      static_cast<std::uint32_t>(100 * s + t));
            EXPECT_DOUBLE_EQ(cutting.Donne_Enregistrement(s, t).fMoyenneMinX, s + t / 4.0);
            EXPECT_EQ(timings.Donne_Enregistrement(s, t).dwTgF, static_cast<std::uint32_t>(10 * s + t));
        }
    // Section 4 belongs to slot 0 here, hence 100 * 0 + 2. The timings keep slot 4 in section 4,
    // hence 10 * 4 + 1 = 41 on the next line.
    EXPECT_EQ(Read("SCAN_PARAMDECOUP_4_2", "TAILLE_PHOTO"), "2");
    EXPECT_EQ(Read("SCAN_TIMINGSCCD_4_1", "TG1F"), "41");
    EXPECT_EQ(Read("SCAN_TIMINGSCCD_3_0", "LOGIR"), "<absent>") << "the panel never holds the infrared log";
}

TEST_F(Panels, TheMotorSetPointOfTheCurrentRecordStaysWithinItsRange)
{
    // The range is 100 to 2000: a stored 50 is raised to 100, 5000 is lowered to 2000, and 1500
    // passes unchanged.
    for (auto [stored, shown] : {std::pair{"50", 100}, std::pair{"5000", 2000}, std::pair{"1500", 1500}})
    {
        Write("SCAN_MOTEUR_1_2", "CONSIGNE", stored);
        CRupMoteur motor(ini);
        // The current record is chosen before loading. Slot 2 with film type 2 reads section
        // SCAN_MOTEUR_1_2.
        motor.m_nConfiguration = 2;
        motor.m_nTypeFilm = 2;
        motor.Lecture_INI();
        EXPECT_EQ(motor.Courant().dwConsigne, shown) << stored;
    }
    CRupMoteur motor(ini);
    motor.Lecture_INI();
    // The range holds on saving too: 20000 reaches the file as 2000. With no slot chosen, the
    // current record is slot 0 with film type 0, which is section 3_0.
    motor.Courant().dwConsigne = 20000;
    motor.DeltaMoteur(4) = -7;
    motor.Sauvegarde_INI();
    EXPECT_EQ(Read("SCAN_MOTEUR_3_0", "CONSIGNE"), "2000");
    EXPECT_EQ(Read("SCAN_MOTEUR_4", "DELTA_MOTEUR"), "-7");
    // Slot 0 still has the default delta, so changing slot 4 left it alone.
    EXPECT_EQ(Read("SCAN_MOTEUR_3", "DELTA_MOTEUR"), "-20");
}

TEST_F(Panels, TheInfraredDistanceIsOneValueOfItsOwnSection)
{
    {
        CRupCcdIr ir(ini);
        // The distance goes to a section without numbers, while the log values keep one section
        // per slot and film type.
        ir.m_nDistanceCcdIR = 1480;
        ir.Donne_Enregistrement(4, 0).nLogIR = 12;
        ir.Sauvegarde_INI();
    }
    EXPECT_EQ(Read("SCAN_CCDIR", "DISTANCE_CCD_IR"), "1480");
    EXPECT_EQ(Read("SCAN_CCDIR_4_0", "LOG_IR"), "12");
    CRupCcdIr ir(ini);
    EXPECT_EQ(ir.m_nDistanceCcdIR, 1480);
    EXPECT_FALSE(ir.EstSauveALaDestruction());
}

} // namespace
