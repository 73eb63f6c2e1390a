// The acquisition road whole on the simulated scanner: the driver's threads call the catches while the
// page's notifications reach the running test on the GUI thread, in the order the driver posts them.
#include "SweepBench.h"

#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"
#include "stillimage/StiTypes.h"
#include "testsupport/JpegPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace acquisition_route
{

using namespace sweep;

constexpr UINT DEBUT_PRESCAN = WM_APP + 1;
constexpr UINT FIN_DX = WM_APP + 2;
constexpr UINT FIN_PRESCAN = WM_APP + 3;
constexpr UINT DEBUT_SCAN = WM_APP + 4;
constexpr UINT FIN_SCAN = WM_APP + 5;
constexpr UINT ERREUR = WM_APP + 6;
constexpr UINT CADREUR = WM_APP + 10;
constexpr int TABLE_SCAN = 3;
constexpr std::uint8_t ETAT_ERREUR = 0x60;

// The page's notifications of the acquisition in the order they came, without the progress ones.
std::vector<UINT> Notifications(const DiagBench& bench)
{
    std::vector<UINT> messages;
    for (const MSG& m : bench.notifications)
        if (m.message > WM_APP && m.message <= WM_APP + 11 && m.message != WM_APP + 7 &&
            m.message != WM_APP + 8)
            messages.push_back(m.message);
    return messages;
}

std::vector<int> Selection(const CDiagnostic& test, int table)
{
    std::vector<int> photos;
    for (int i = 0; i < CDiagnostic::NB_PHOTOS_TABLE; ++i)
        if (test.IsPhotoSelected(table, i))
            photos.push_back(i);
    return photos;
}

int Lignes(const std::vector<std::string>& lignes, const std::string& debut)
{
    return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                          [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
}

int Position(const std::vector<std::string>& lignes, const std::string& debut)
{
    const auto trouvee = std::find_if(lignes.begin(), lignes.end(),
                                      [&](const std::string& l) { return l.rfind(debut, 0) == 0; });
    return trouvee == lignes.end() ? -1 : static_cast<int>(trouvee - lignes.begin());
}

// The diagnostics' warnings traced so far with that text.
int Avertissements(const SweepBench& b, const std::string& texte)
{
    const std::vector<std::string> traces = b.bench.r.TraceLines();
    return static_cast<int>(std::count_if(traces.begin(), traces.end(),
                                          [&](const std::string& l) {
                                              return l.rfind("#WRN ScanDiag", 0) == 0 &&
                                                     l.find(texte) != std::string::npos;
                                          }));
}

// Acts on the simulator when the page receives that notification, before the test handles it.
void AvantNotification(SweepBench& b, UINT message, std::function<void()> action)
{
    b.bench.route = [&b, message, action = std::move(action), suite = b.bench.route](const MSG& m)
    {
        if (m.message == message)
            action();
        suite(m);
    };
}

TEST(AcquisitionRoute, AScanTestPrescansScansAndIsEvaluatedOnTheDriversNotifications)
{
    SweepBench b;
    const SFin fin = b.Lance(35);
    CDiagnostic& test = b.bench.Test(35);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes();
    EXPECT_EQ(Notifications(b.bench), (std::vector<UINT>{DEBUT_PRESCAN, FIN_PRESCAN, DEBUT_SCAN, FIN_SCAN}));
    // Both photos came through the catches before the scan end evaluated them.
    const int finPrescan = Position(fin.log, "Prescan Ended with 3 dibs");
    const int finScan = Position(fin.log, "Scan Ended");
    ASSERT_GE(finPrescan, 0) << fin.DernieresLignes(20);
    ASSERT_GT(finScan, finPrescan);
    for (int photo : {0, 1})
    {
        SCOPED_TRACE(photo);
        const int capte = Position(fin.log, "Catch After AE    (pos=" + std::to_string(1 - photo) +
                                                " idx=" + std::to_string(photo) + ")");
        EXPECT_GT(capte, finPrescan);
        EXPECT_LT(capte, finScan);
        // The kept copy is the photo saved, turned upright.
        const CDib* copie = test.GetPhoto(TABLE_SCAN, photo);
        ASSERT_NE(copie, nullptr);
        const auto jpeg = testsupport::ReadGreyPicture(b.bench.scanner->CheminImageScannee(photo));
        ASSERT_TRUE(jpeg);
        EXPECT_NE(jpeg->width, jpeg->height);
        EXPECT_EQ(copie->Width(), jpeg->height);
        EXPECT_EQ(copie->Height(), jpeg->width);
    }
    EXPECT_EQ(Selection(test, TABLE_SCAN), (std::vector<int>{0, 1}));
    EXPECT_EQ(Lignes(fin.log, "Middle Sharpness Avg: "), 1);
}

TEST(AcquisitionRoute, AReturnTestIsJudgedOnItsPrescanAlone)
{
    SweepBench b;
    const SFin fin = b.Lance(79);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_A_QUALIFIER) << fin.resultat << fin.DernieresLignes();
    // The barcode pass, then the prescan itself; no scan.
    EXPECT_EQ(Notifications(b.bench),
              (std::vector<UINT>{DEBUT_PRESCAN, FIN_DX, DEBUT_PRESCAN, CADREUR, FIN_PRESCAN}));
    ASSERT_FALSE(fin.log.empty());
    EXPECT_EQ(Position(fin.log, "Prescan Ended with 25 dibs"), static_cast<int>(fin.log.size()) - 2)
        << fin.DernieresLignes();
    EXPECT_NE(fin.log.back().find(", 25 exp"), std::string::npos) << fin.log.back();
    EXPECT_EQ(b.bench.Test(79).GetPhoto(TABLE_SCAN, 0), nullptr);
}

// The magnetic track check on the 25-exposure cartridge: the head passes three sound copies of every
// frame's record, and each counts as a good track, so the film passes on the check's defaults.
TEST(AcquisitionRoute, EveryMagneticCopyTheHeadReadCountsAsAGoodTrack)
{
    SweepBench b;
    const SFin fin = b.Lance(78);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE) << fin.resultat << fin.DernieresLignes(12);
    EXPECT_EQ(fin.resultat, "OK: read:25/0/0/0-good:25/0/0/0");
    EXPECT_EQ(Lignes(fin.log, "Photo:"), 25);
    EXPECT_EQ(std::count_if(fin.log.begin(), fin.log.end(),
                            [](const std::string& l) { return l.ends_with(" OK"); }),
              75);
}

// A slide test scans photo 0 only whatever its kind asked (the RGB/IR calibration asks photo 1), and the
// endurance keeps no pixels of its scans: an empty bitmap stands for the photo that came.
TEST(AcquisitionRoute, SlideTestsScanPhotoZeroAndTheEnduranceKeepsEmptyBitmaps)
{
    struct SCas
    {
        int test;
        int etat;
        bool pixels;
    };
    for (const SCas& c :
         {SCas{127, CDiagnostic::ETAT_ACCEPTE, true}, SCas{129, CDiagnostic::ETAT_A_QUALIFIER, false}})
    {
        SCOPED_TRACE(c.test);
        SweepBench b;
        const SFin fin = b.Lance(c.test);
        EXPECT_EQ(fin.etat, c.etat) << fin.resultat << fin.DernieresLignes();
        CDiagnostic& test = b.bench.Test(c.test);
        EXPECT_EQ(Selection(test, TABLE_SCAN), std::vector<int>{0});
        EXPECT_EQ(Lignes(fin.log, "Scanning Photo 1"), 0);
        const CDib* image = test.GetPhoto(TABLE_SCAN, 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->Width() > 0, c.pixels);
        EXPECT_EQ(Lignes(fin.log, "Catch After AE"), c.pixels ? 1 : 0);
        EXPECT_EQ(test.GetPhoto(TABLE_SCAN, 1), nullptr);
    }
}

// Each endurance cycle but the last keeps the film in the carrier for the next prescan, and the last one
// started while the end time was still ahead: its scan rewinds the film into the carrier as the others
// did. The endurance's end ejects it, so that the next test does not scan the endurance's film.
TEST(AcquisitionRoute, TheEndurancesEndEjectsTheFilmItsLastScanKept)
{
    SweepBench b;
    b.bench.r.Sim().ClearReceived();
    const SFin fin = b.Lance(58);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_A_QUALIFIER) << fin.resultat << fin.DernieresLignes();
    EXPECT_EQ(fin.log.back().rfind("After ", 0), 0u) << fin.DernieresLignes();
    std::vector<std::string> ordres;
    for (const std::string& bloc : b.bench.r.Sim().ReceivedText())
        if (bloc.rfind("CTL 40 ", 0) == 0 || bloc.rfind("CTL 08 ", 0) == 0)
            ordres.push_back(bloc.substr(0, bloc.find(" len")));
    // The last scan's rewind (to step -2000, the film still in the carrier), its standby, then the eject.
    ASSERT_GE(ordres.size(), 3u);
    EXPECT_EQ(
        std::vector<std::string>(ordres.end() - 3, ordres.end()),
        (std::vector<std::string>{"CTL 40 p1=0 p2=4294965296", "CTL 08 p1=3 p2=0", "CTL 08 p1=6 p2=0"}));
    EXPECT_EQ(b.bench.r.Sim().State().motorTarget, -10000);
}

// The operator takes the carrier out as he inserts the film: the prescan is refused and the scanner
// reports no error, so the test fails at once.
TEST(AcquisitionRoute, APrescanRefusedWithoutErrorFailsAtOnce)
{
    SweepBench b;
    b.bench.op.surMedia = [&](const CDiagMedia& media)
    {
        b.ChargeFilm(media);
        b.Porteur(scannersim::SimCarrier::None);
    };
    const SFin fin = b.Lance(35);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_REJETE);
    EXPECT_EQ(fin.resultat, "FAIL : Prescan not ready");
    EXPECT_EQ(Avertissements(b, "Prescan returned false"), 1);
    EXPECT_EQ(Avertissements(b, "Prescan not ready"), 1);
    EXPECT_TRUE(Notifications(b.bench).empty());
}

// The scanner's status cannot be read when the scan would start: the scan is refused, the error read
// that follows finds no error, and the test fails at once. The driver posts the failed read as its
// error, which then gives the test its text, as any scanner error does.
TEST(AcquisitionRoute, ARefusedScanFailsNotReadyAndTheDriversErrorFollows)
{
    SweepBench b;
    AvantNotification(b, FIN_PRESCAN,
                      [&] { b.bench.r.Sim().FailCommand(stillimage::kEscapeStatus, ETAT_ERREUR, 1); });
    const SFin fin = b.Lance(35);
    EXPECT_EQ(fin.etat, CDiagnostic::ETAT_REJETE);
    EXPECT_EQ(Avertissements(b, "Scan returned false"), 1);
    EXPECT_EQ(Avertissements(b, "Scan not ready"), 1);
    EXPECT_EQ(Notifications(b.bench), (std::vector<UINT>{DEBUT_PRESCAN, FIN_PRESCAN, ERREUR}));
    EXPECT_EQ(fin.resultat, "Fail: [0xC002] USB/SCSI Communication Failure");
}

// The scanner fails during the scan: a motor overtorque, a data block lost on the link, or a scan with no
// photo the film has (the constants ask the RGB/IR calibration for photo 5 of a film of three). Each time
// the driver posts its error instead of the scan end: the error box, the test failed with the error's
// text, the scanner's pending error cleared, and no evaluation.
TEST(AcquisitionRoute, AScannerErrorDuringTheScanFailsWithItsTextAndIsCleared)
{
    struct SCas
    {
        const char* nom;
        int test;
        std::function<void(scannersim::SimScanner&)> panne;
        const char* resultat;
    };
    const SCas cas[] = {
        {"overtorque", 35, [](scannersim::SimScanner& s) { s.RaiseHardwareError(0x4002, 5); },
         "Fail: [0x4002] Motor Overtorque Forward"},
        {"lost block", 35, [](scannersim::SimScanner& s) { s.FailReadChunk(1); },
         "Fail: [0xC002] USB/SCSI Communication Failure"},
        {"no photo", 53, [](scannersim::SimScanner&) {}, "Fail: [0xC00B] SCAN_WHITHOUT_SELECTION"},
    };
    for (const SCas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        SweepBench b;
        // The first of a key's lines counts: the test's own before the shipped ones.
        b.bench.r.Write("Constantes/scanbench_diag.cst",
                        "[" + b.bench.Test(53).Donne_NomSection() + "]\nFRAME_TO_ANALYSE=5\n" +
                            testsupport::read_file(b.bench.r.File("Constantes/scanbench_diag.cst")));
        AvantNotification(b, DEBUT_SCAN, [&] { c.panne(b.bench.r.Sim()); });
        const SFin fin = b.Lance(c.test);
        EXPECT_EQ(fin.etat, CDiagnostic::ETAT_REJETE);
        EXPECT_EQ(fin.resultat.rfind(c.resultat, 0), 0u) << fin.resultat;
        EXPECT_EQ(b.bench.scanner->GetGS_Error(), 0);
        EXPECT_EQ(Notifications(b.bench),
                  (std::vector<UINT>{DEBUT_PRESCAN, FIN_PRESCAN, DEBUT_SCAN, ERREUR}));
        EXPECT_EQ(Lignes(fin.log, "Scan Ended"), 0);
        const std::vector<platform::MemoryMessageBox::Shown> boites = b.box.shown();
        ASSERT_FALSE(boites.empty());
        EXPECT_EQ(boites.back().text.rfind("Erreur:\n", 0), 0u);
        EXPECT_NE(boites.back().text.find(c.resultat + 6), std::string::npos) << boites.back().text;
    }
}

} // namespace acquisition_route
