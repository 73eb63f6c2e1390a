/*
 * Checks how an RGB line is matched with the IR line that saw the same point of the film. The
 * simulator supplies encoder records and line time stamps, AcquisitionDonnees brings them into a
 * vector, and CalculeVecteur goes from the RGB line's time to an encoder position, through the
 * calibration table to the IR position, and back to a time and a fractional IR line. The data must
 * be acquired before a computation. Other tests cover the table's defaults, the incremental reads
 * and the debug files.
 */
#include "scanner/VecteurDonneesCodeur.h"

#include "ParametresTestSupport.h"
#include "link/SimulatedScanners.h"

#include <platform/virtual_clock.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

using EnregistrementCodeur = std::array<std::uint8_t, 8>;

// The position fills bytes 0 to 3 and the time stamp bytes 4 to 7, in the machine's own byte
// order.
EnregistrementCodeur Info(std::int32_t position, std::int32_t horodatage)
{
    EnregistrementCodeur e{};
    std::memcpy(e.data(), &position, 4);
    std::memcpy(e.data() + 4, &horodatage, 4);
    return e;
}

// Encoder records one step apart every 100 time units, the position going up (or down) from `depart`.
std::vector<EnregistrementCodeur> Infos(int nb, int depart, int sens)
{
    // Positions wrap within 0 to 499. The remainder of a negative number is negative in C++, hence
    // the 500 added before the second remainder: from 100 going down, k = 101 gives -1 and then
    // 499.
    std::vector<EnregistrementCodeur> infos;
    for (int k = 0; k < nb; ++k)
        infos.push_back(Info(((depart + sens * k) % 500 + 500) % 500, 100 * k));
    return infos;
}

std::vector<std::uint32_t> LignesCodeur(int nb, std::uint32_t debut, std::uint32_t pas)
{
    std::vector<std::uint32_t> v;
    for (int n = 0; n < nb; ++n)
        v.push_back(debut + pas * static_cast<std::uint32_t>(n));
    return v;
}

// A scanner whose encoder and line time stamps the test sets, read into a vector of one carrier.
class VecteurCodeur : public ::testing::Test
{
  protected:
    // Replaces the three lists in the simulator, then reads them. A test that adds data therefore
    // passes the old entries again, followed by the new ones. ASSERT_TRUE leaves only this helper
    // when it fails, not the test that called it.
    void Acquiert(CVecteurDonneesCodeur& vecteur, std::vector<EnregistrementCodeur> infos,
                  std::vector<std::uint32_t> rgb, std::vector<std::uint32_t> ir)
    {
        m_Sims.Scanner(0)->SetEncoderInfos(std::move(infos));
        // Channel 0 holds the RGB lines and channel 1 the IR lines.
        m_Sims.Scanner(0)->SetTimeStamps(0, std::move(rgb));
        m_Sims.Scanner(0)->SetTimeStamps(1, std::move(ir));
        ASSERT_TRUE(vecteur.AcquisitionDonnees(&m_Scanner, true));
    }

    // Keeps the reads of encoder records (81), time stamps (82) and their sums (83), in the order
    // received, so other commands do not disturb the comparison.
    std::vector<std::string> Lectures() const
    {
        std::vector<std::string> lectures;
        for (const auto& texte : m_Sims.Scanner(0)->ReceivedText())
            for (const char* commande : {"STA 81 ", "STA 82 ", "STA 83 "})
                if (texte.rfind(commande, 0) == 0)
                    lectures.push_back(texte);
        return lectures;
    }

    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    RacineDonnees m_Racine;
    // The simulators must be installed before m_Scanner opens the device of the same name, so this
    // order has to stay.
    SimulatedScanners m_Sims{{"Codeur"}};
    CScannerDeTest m_Scanner{nullptr, "Codeur"};
};

} // namespace

TEST_F(VecteurCodeur, MissingCalibrationFileGivesTheShiftedIdentityTable)
{
    CVecteurDonneesCodeur v135(0);
    CVecteurDonneesCodeur diapo(3);
    v135.ChargeTable();
    diapo.ChargeTable();
    // 95 and 96 stand on either side of the wrap for the 135 carrier: 95 + 404 is 499, and 96 +
    // 404 comes back to 0. The mounted slide has a shift of 92 instead.
    for (int n : {0, 95, 96, 499})
    {
        EXPECT_EQ(v135.Donne_ValeurTable(n), static_cast<float>((n + 404) % 500)) << n;
        EXPECT_EQ(diapo.Donne_ValeurTable(n), static_cast<float>((n + 92) % 500)) << n;
    }
}

TEST_F(VecteurCodeur, CalibrationFileEntriesReplaceTheirDefaults)
{
    RacineDonnees::Ecrit(m_Racine.Fichier("Cod120.ini"),
                         "[CODEUR]\nCODEUR_007=12.5\nCODEUR_008=nan\nCODEUR_009=1e300\n");
    CVecteurDonneesCodeur vecteur(2);
    vecteur.ChargeTable();
    // Carrier 2 has the default shift of 404, so entries 6, 8 and 9 fall back to 410, 412 and 413.
    // An unusable entry costs only itself, not the rest of the file.
    EXPECT_EQ(vecteur.Donne_ValeurTable(7), 12.5f);
    EXPECT_EQ(vecteur.Donne_ValeurTable(8), 412.0f); // not a number: the default stays
    EXPECT_EQ(vecteur.Donne_ValeurTable(9), 413.0f); // no float holds it
    EXPECT_EQ(vecteur.Donne_ValeurTable(6), 410.0f);
}

TEST_F(VecteurCodeur, ForwardScanFindsTheIrLineThroughTheCalibrationTable)
{
    // RGB position 10.25 (between the records at 10 and 11) reads 414.25 in the table: the IR
    // line saw that point when the encoder passed 414.25, at time 1425, between IR lines 142 and 143.
    CVecteurDonneesCodeur vecteur(0);
    // Records come every 100 units, so time 11025 lies a quarter of the way past record 110, whose
    // position is 400 + 110, wrapped to 10. Position 414 belongs to record 14, well before the RGB
    // one.
    Acquiert(vecteur, Infos(300, 400, 1), {11025, 11050, 20000}, LignesCodeur(3000, 0, 10));
    double ligneIR = -1;
    ASSERT_TRUE(vecteur.CalculeVecteur(0, &ligneIR));
    EXPECT_DOUBLE_EQ(ligneIR, 142.5);
    ASSERT_TRUE(vecteur.CalculeVecteur(-3, &ligneIR)); // clamped to the first line
    EXPECT_DOUBLE_EQ(ligneIR, 142.5);
    ASSERT_TRUE(vecteur.CalculeVecteur(1, &ligneIR));
    EXPECT_DOUBLE_EQ(ligneIR, 145.0);
    double fin = -1;
    ASSERT_TRUE(vecteur.CalculeVecteur(50, &fin)); // clamped to the last line
    ASSERT_TRUE(vecteur.CalculeVecteur(2, &ligneIR));
    EXPECT_DOUBLE_EQ(fin, ligneIR);
}

TEST_F(VecteurCodeur, BackwardScanSearchesTheOtherWay)
{
    // Positions count down; RGB position 9.75 reads 413.75, found between records 186 and 187.
    CVecteurDonneesCodeur vecteur(0);
    // Time 9025 is a quarter past record 90, at position 10 going down, so 9.75. Position 413.75
    // is reached at time 18625, after the RGB line and not before it as in a forward scan.
    Acquiert(vecteur, Infos(300, 100, -1), {9025}, LignesCodeur(3000, 0, 10));
    double ligneIR = -1;
    ASSERT_TRUE(vecteur.CalculeVecteur(0, &ligneIR));
    EXPECT_DOUBLE_EQ(ligneIR, 1862.5);
}

TEST_F(VecteurCodeur, PointsOutsideTheEncoderRecordsAreErrors)
{
    CurrentTestTracer tracer;
    CVecteurDonneesCodeur vecteur(0);
    // Before the first record, then at a position whose IR match lies before the records.
    Acquiert(vecteur, Infos(300, 400, 1), {0, 1025}, LignesCodeur(3000, 0, 10));
    double ligneIR = -1;
    EXPECT_FALSE(vecteur.CalculeVecteur(0, &ligneIR));
    EXPECT_FALSE(vecteur.CalculeVecteur(1, &ligneIR));
    // A failed computation leaves 0 in the result and not the -1 it was given, so the return value
    // alone tells a failure from line zero.
    EXPECT_EQ(ligneIR, 0.0);
    const auto textes = TextesTrace(tracer);
    EXPECT_TRUE(ContientTrace(textes, "Erreur d'index sur 'indexTCrgb': probablement une erreur codeur"))
        << ::testing::PrintToString(textes);
    EXPECT_TRUE(ContientTrace(textes, "Erreur d'index sur 'indexTCir' : probablement une erreur codeur"));
}

TEST_F(VecteurCodeur, AnIrTimeBeforeTheFirstIrLineIsLineZero)
{
    CVecteurDonneesCodeur vecteur(0);
    Acquiert(vecteur, Infos(300, 400, 1), {11025}, LignesCodeur(100, 100000, 10));
    double ligneIR = -1;
    ASSERT_TRUE(vecteur.CalculeVecteur(0, &ligneIR));
    EXPECT_EQ(ligneIR, 0.0);
}

TEST_F(VecteurCodeur, RepeatedAcquisitionsFetchOnlyWhatIsNew)
{
    CVecteurDonneesCodeur vecteur(0);
    Acquiert(vecteur, Infos(200, 0, 1), LignesCodeur(300, 0, 7), LignesCodeur(50, 0, 9));
    EXPECT_EQ(vecteur.Donne_NbInfos(), 200);
    EXPECT_EQ(vecteur.Donne_NbTimeStamps(0), 300);
    // Forgets the reads of the first acquisition, so what is listed next belongs to the repeated
    // ones.
    m_Sims.Scanner(0)->ClearReceived();
    ASSERT_TRUE(vecteur.AcquisitionDonnees(&m_Scanner, true));
    EXPECT_TRUE(Lectures().empty());

    // Ten encoder records and one IR line are new, while the 300 RGB lines are unchanged and must
    // cause no read.
    Acquiert(vecteur, Infos(210, 0, 1), LignesCodeur(300, 0, 7), LignesCodeur(51, 0, 9));
    const auto lectures = Lectures();
    // Stops the test before the entries are indexed if their number is wrong.
    ASSERT_EQ(lectures.size(), 3u) << ::testing::PrintToString(lectures);
    // First index 200 with 10 records; IR line 50 with its sum.
    EXPECT_EQ(lectures[0], "STA 81 p1=0 p2=" + std::to_string(10u << 24 | 200u) + " len=80");
    EXPECT_EQ(lectures[1], "STA 82 p1=1 p2=" + std::to_string(1u << 24 | 50u) + " len=4");
    EXPECT_EQ(lectures[2], "STA 83 p1=1 p2=" + std::to_string(1u << 24 | 50u) + " len=4");
    EXPECT_EQ(vecteur.Donne_NbTimeStamps(1), 51);
}

TEST_F(VecteurCodeur, AFailedReadKeepsTheCountsOfWhatArrived)
{
    CVecteurDonneesCodeur vecteur(0);
    Acquiert(vecteur, Infos(20, 0, 1), LignesCodeur(5, 0, 7), LignesCodeur(5, 0, 9));
    m_Sims.Scanner(0)->SetEncoderInfos(Infos(40, 0, 1));
    // One single failure, on the read of encoder records. The 20 records already held stay
    // counted, and the next acquisition goes on from there to 40.
    m_Sims.Scanner(0)->FailCommand(0x1003, 0x81, 1);
    EXPECT_FALSE(vecteur.AcquisitionDonnees(&m_Scanner, false));
    EXPECT_EQ(vecteur.Donne_NbInfos(), 20);
    ASSERT_TRUE(vecteur.AcquisitionDonnees(&m_Scanner, false));
    EXPECT_EQ(vecteur.Donne_NbInfos(), 40);
}

TEST_F(VecteurCodeur, DebugFilesHoldTheRecordsAndTheInformationRecord)
{
    CVecteurDonneesCodeur vecteur(1);
    Acquiert(vecteur, {Info(7, 1000), Info(8, 1100)}, {5, 6}, {});
    vecteur.Donne_Tableau() = TableauCodeur{1, 2750, 2};
    // The file names are appended directly, so this path has to end with its separator.
    const std::string dossier = m_Racine.Fichier("");
    ASSERT_TRUE(vecteur.SauveDebug(dossier + "tops.txt", dossier + "rgb.txt", dossier + "ir.txt",
                                   dossier + "infos.txt"));
    EXPECT_EQ(testsupport::read_file(dossier + "tops.txt"), "         0\tcod:         7\ttm:      1000\n"
                                                            "         1\tcod:         8\ttm:      1100\n");
    // The sum is a running total: 5, then 5 + 6 = 11.
    EXPECT_EQ(testsupport::read_file(dossier + "rgb.txt"), "         0\tts:         5\tsum:         5\n"
                                                           "         1\tts:         6\tsum:        11\n");
    EXPECT_FALSE(std::filesystem::exists(dossier + "ir.txt")); // no IR line
    // The file's order is not that of the fields: the pixel count comes first, then the type and
    // the mask.
    EXPECT_EQ(testsupport::read_file(dossier + "infos.txt"), "2750\n1\n2\n");
    TableauCodeur relu;
    ASSERT_TRUE(relu.Charge(dossier + "infos.txt"));
    EXPECT_EQ(relu.typePasseVue, 1);
    EXPECT_EQ(relu.nbPixels, 2750);
    EXPECT_EQ(relu.masqueResolution, 2);
    // A load that fails must leave the fields as they were.
    TableauCodeur absent{3, 4, 5};
    EXPECT_FALSE(absent.Charge(dossier + "absent.txt"));
    EXPECT_EQ(absent.nbPixels, 4);
}

TEST_F(VecteurCodeur, DebugOutputWritesOneLinePerComputation)
{
    const std::string trace = m_Racine.Fichier("../Logs/VecteurDonneesCodeur.txt");
    {
        // The vector lives in an inner block, so it is destroyed before its trace file is read
        // back.
        CVecteurDonneesCodeur vecteur(0);
        vecteur.Affecte_Debug(true);
        Acquiert(vecteur, Infos(300, 400, 1), {11025, 11050}, LignesCodeur(3000, 0, 10));
        double ligneIR = 0;
        ASSERT_TRUE(vecteur.CalculeVecteur(0, &ligneIR));
        ASSERT_TRUE(vecteur.CalculeVecteur(1, &ligneIR));
    }
    const auto lignes = testsupport::split_lines(testsupport::read_file(trace));
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].rfind("colRGB\t0\tiTSrgb\t0\tTSrgb\t11025.00\tindexTCrgb\t110\t", 0), 0u)
        << lignes[0];
    EXPECT_NE(lignes[0].find("\ticolIR\t142\ts0\t1420.00\ts1\t1430.00\tfcolIR\t142.50"), std::string::npos)
        << lignes[0];
}
