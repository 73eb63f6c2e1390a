/*
 * Pins the process-wide tables of the shell and the exchange of image corrections between threads.
 * The first two tests compare name tables and the CObjetsGlobaux singleton with fixed values; what
 * a test writes into the singleton outlives that test. The last runs one writer thread against one
 * reader and recognises a mixed copy because the fields it compares all derive from one number.
 */
#include "shell/ObjetsGlobaux.h"

#include "runtime/TracerString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

TEST(GlobalTables, HoldTheTopicsAndRegisterNamesInOrder)
{
    const auto topics = NomsThemesDiagnostic();
    EXPECT_EQ(
        std::vector<std::string_view>(topics.begin(), topics.end()),
        (std::vector<std::string_view>{"AUTOTEST", "PRESETTINGS", "SETTINGS", "CHECK", "VAL", "DEBUG"}));
    const auto registers = RegistresScsi();
    const std::vector<std::string_view> expected = {
        "SCNTL3", "SCNTL2",   "SCNTL1", "SCNTL0",   "GPREG",  "SDID",     "SXFER",    "SCID",
        "SBCL",   "SSID",     "SOCL",   "SFBR",     "SSTAT2", "SSTAT1",   "SSTAT0",   "DSTAT",
        "DSA",    "RESERVED", "ISTAT",  "CTEST3",   "CTEST2", "CTEST1",   "RESERVED", "TEMP",
        "CTEST6", "CTEST5",   "CTEST4", "DFIFO",    "DCMD",   "DBC",      "DNAD",     "DSP",
        "DSPS",   "SCRATCHA", "DCNTL",  "SBR",      "DIEN",   "DMODE",    "ADDER",    "SIST1",
        "SIST0",  "SIEN1",    "SIEN0",  "GPCNTL",   "MACNTL", "RESERVED", "SLPAR",    "RESERVED",
        "RESPID", "STIME1",   "STIME0", "STEST3",   "STEST2", "STEST1",   "STEST0",   "RESERVED",
        "SIDL",   "RESERVED", "SODL",   "RESERVED", "SBDL",   "SCRATCHB"};
    std::vector<std::string_view> names;
    for (const SRegistreScsi& reg : registers)
        names.push_back(reg.nom);
    EXPECT_EQ(names, expected);
    // Each register starts after the bytes of the one before; only the reserved ones have no bits.
    for (std::size_t i = 1; i < registers.size(); ++i)
    {
        // The mask tells how many bytes the register covers: the 0xFFFFFF of index 29 counts as 3,
        // so index 30 may not start before 0x25 + 3 = 0x28.
        const std::uint32_t previous = registers[i - 1].masque;
        const unsigned width = previous > 0xFFFFFF ? 4 : previous > 0xFF ? 3 : 1;
        EXPECT_GE(registers[i].adresse, registers[i - 1].adresse + width) << registers[i].nom;
        EXPECT_EQ(registers[i].masque == 0, registers[i].nom == "RESERVED") << registers[i].nom;
    }
    EXPECT_EQ(registers[29].adresse, 0x25);
    EXPECT_EQ(registers[29].masque, 0xFFFFFFu);
    EXPECT_EQ(registers[61].adresse, 0x5C);
}

TEST(GlobalObjects, StartEmptyAndLiveForTheProcess)
{
    CObjetsGlobaux& objects = CObjetsGlobaux::Instance();
    EXPECT_EQ(&objects, &CObjetsGlobaux::Instance());
    for (const std::string& text : objects.TextesSensito())
        EXPECT_TRUE(text.empty());
    const auto points = objects.PointsRecalage();
    ASSERT_EQ(points.size(), NB_POINTS_RECALAGE);
    EXPECT_EQ(points[0].x + points[0].y + points[0].valeur, 0);
    EXPECT_EQ(points[NB_POINTS_RECALAGE - 1].valeur, 0);
    // PointsRecalage() hands out a view of the shared table, so this 7 remains for later code in
    // the same process.
    points[5].valeur = 7;
    EXPECT_EQ(objects.PointsRecalage()[5].valeur, 7) << "the same table on every call";
    // Index 8 is still accepted; 9 is refused with an exception.
    EXPECT_NE(&objects.TamponConfiguration(0), &objects.TamponConfiguration(8));
    EXPECT_THROW(objects.TamponConfiguration(9), std::out_of_range);
}

// The reader must never see a correction of one writer with the sharpness or the flags of another.
TEST(ImageCorrections, AReaderAlwaysGetsAPairThatWasWrittenTogether)
{
    CCorrectionsImage corrections;
    // One number fills the four fields, so a reader can recompute the other three from the
    // sharpness. For 6: sharpness 6, density 6, colour flag false (6 % 2 is 0), sharpness flag
    // true (6 % 4 is 2).
    auto write = [&](int value)
    {
        CCorrectionsImage::SCopie copy;
        copy.nettete.Affecte_Sharpness(value);
        copy.correction.Affecte_Value(eCorrDensity, value);
        copy.bCouleurApresAE = value % 2 == 1;
        copy.bNetteteApresAE = value % 4 >= 2;
        corrections.Affecte(copy);
    };
    write(0);
    ASSERT_EQ(corrections.Donne().nettete.Donne_Sharpness(), 0);
    write(7);
    ASSERT_EQ(corrections.Donne().correction.Donne_Value(eCorrDensity), 7) << "a value the correction keeps";
    std::atomic<bool> stop{false};
    std::thread writer(
        [&]
        {
            for (int i = 1; i < 2000; ++i)
                write(i % 8);
            stop = true;
        });
    int mismatches = 0;
    while (!stop)
    {
        // One call takes the whole copy; fetching the fields with separate calls could span two
        // writes.
        const auto copy = corrections.Donne();
        const int value = copy.nettete.Donne_Sharpness();
        // The comparison adds 0 or 1, so a mixed copy counts once however many of its fields
        // differ.
        mismatches += copy.correction.Donne_Value(eCorrDensity) != value ||
                      copy.bCouleurApresAE != (value % 2 == 1) || copy.bNetteteApresAE != (value % 4 >= 2);
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    // The loop ended on 1999 % 8 = 7, which set both flags, so this call really turns the colour
    // flag off and leaves the other true.
    corrections.Affecte_Drapeaux(false, true);
    EXPECT_FALSE(corrections.Donne().bCouleurApresAE);
    EXPECT_TRUE(corrections.Donne().bNetteteApresAE);
    EXPECT_EQ(corrections.Donne().nettete.Donne_Sharpness(), 1999 % 8) << "the flags alone change";
}

} // namespace
