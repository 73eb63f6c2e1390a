// The calibration page's encoder run whole on the simulated scanner: the prescan, the first document
// chosen, the scan in encoder mode and the calibration of what it recorded.
#include "pages/CalibrationPage.h"

#include "ScanFixture.h"

#include "scanner/CheminsDonnees.h"
#include "scanner/PhotoPrescan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace calibrationcodeurtest
{

namespace fs = std::filesystem;

// The calibration film's bars time the lines against the encoder: the run ends with the carrier's
// encoder file written and the calibration's text shown.
TEST(CalibrationCodeur, TheEncoderRunScansTheFirstDocumentAndShowsTheCalibrationsText)
{
    ScanFixture f("135-bw-long");
    const std::string codeur = CheminDonneesDriver("Cod135.ini");
    fs::remove(codeur);
    CCalibrationPage page(f.scanner.get(), f.r.File("Parametres/scanbench.ini"), f.r.root.path().string(),
                          &f.analyse);
    page.OnInitDialog(f.fenetre);
    page.OnCalibrationCodeur();
    ASSERT_TRUE(
        f.Jusqua([&page](const MSG& m) { page.OnMessage(m.message, m.wParam, m.lParam); }, {0x8005, 0x8009}))
        << "no end of the scan";
    ASSERT_EQ(f.recus.back(), 0x8005u);
    // The prescan ended before the scan began.
    const auto finPrescan = std::find(f.recus.begin(), f.recus.end(), 0x8003u);
    EXPECT_LT(finPrescan, std::find(f.recus.begin(), f.recus.end(), 0x8004u));
    ASSERT_NE(f.scanner->Donne_PhotoPrescan(0), nullptr);
    EXPECT_TRUE(f.scanner->Donne_PhotoPrescan(0)->bSelectionne);
    for (int document = 1; f.scanner->Donne_PhotoPrescan(document); ++document)
        EXPECT_FALSE(f.scanner->Donne_PhotoPrescan(document)->bSelectionne) << document;
    EXPECT_EQ(f.r.Boxes(), (std::vector<std::string>{"Insert calibration film LAST FRAME FIRST",
                                                     "Encoder Calibration Succeeded."}));
    EXPECT_EQ(page.m_strStatus, "Encoder Calibration Finished");
    EXPECT_TRUE(fs::exists(codeur));
    page.OnDestroy();
}

} // namespace calibrationcodeurtest
