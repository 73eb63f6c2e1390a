#include "PositionsBench.h"

#include "acquisition/ImIO.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace positions_calibration
{

constexpr int TEST_RGB_IR_135 = 53;

// The marker of the 135 calibration film as the driver saves photo 0: the colour scan (JPEG)
// with a dark cross, the infrared bitmap with a bright one shifted by (dx, dy) half pixels.
class RgbIrCalibration : public ::testing::Test
{
  protected:
    RgbIrCalibration()
    {
        p.Carrier(0);
        // A small search window around the 135 carrier's marker: a quicker search.
        std::ofstream(p.bench.r.File("Parametres/scanbench.ini")) << "[135]\nCROSS_W=200\nCROSS_H=200\n";
    }

    static CDib Cross(int bits, int x, int y, unsigned char ground, unsigned char stroke)
    {
        CDib image(1200, 2 * y, bits);
        const int bytes = bits / 8;
        for (int j = 0; j < image.Height(); ++j)
            for (int i = 0; i < image.Width(); ++i)
            {
                const bool inside = (std::abs(i - x) < 3 && std::abs(j - y) < 14) ||
                                    (std::abs(j - y) < 3 && std::abs(i - x) < 14);
                unsigned char* pixel = image.PixelPtrTopLeft(i, j);
                for (int c = 0; c < bytes; ++c)
                    pixel[c] = inside ? stroke : ground;
            }
        return image;
    }

    void Files(int dx, int dy)
    {
        const CDib colour = Cross(24, 300, 984, 230, 20);
        std::filesystem::remove(p.bench.Manager().BuildDiagnosticPath("CalRGB_IR0000.jpg"));
        ASSERT_TRUE(CImIO::SauveJpeg(p.bench.Manager().BuildDiagnosticPath("CalRGB_IR0000.jpg"), &colour, 95,
                                     IMIO_COULEUR_BGR));
        Cross(8, 300 + dx, 984 + dy, 10, 200)
            .WriteBMP(p.bench.Manager().BuildDiagnosticPath("DibIR_0000.bmp").c_str());
    }

    PositionsBench p;
    CGestionDonnees& gestion = *p.bench.scanner->Donne_GestionDonnees();
};

TEST_F(RgbIrCalibration, TheSlowScanOffsetMustStayWithinTwentyAndTheFastOneIsOnlyRecorded)
{
    struct Cas
    {
        int slowStocke;
        int dx;
        int dy;
        bool accepte;
    };
    // The offsets found are added to the stored ones: dy half pixels give -2 dy.
    for (const Cas& cas : {Cas{0, 3, -10, true}, Cas{0, 3, 10, true}, Cas{1, 3, -10, false},
                           Cas{-1, 3, 10, false}, Cas{0, 40, 0, true}})
    {
        const int slow = cas.slowStocke - 2 * cas.dy;
        SCOPED_TRACE(slow);
        gestion.Affecte_FastScanOffset(0);
        gestion.Affecte_SlowScanOffset(0, cas.slowStocke);
        CDiagnostic& test = p.Running(TEST_RGB_IR_135);
        test.SelectPhoto(3, 0, true);
        Files(cas.dx, cas.dy);
        p.Evaluate(test);
        const int fast = gestion.Donne_FastScanOffset();
        EXPECT_LT(fast, 0);
        EXPECT_EQ(test.Donne_Resultat(), (cas.accepte ? "Succeeded" : "Failed") +
                                             (": FastScan= " + std::to_string(fast)) +
                                             ", SlowScan= " + std::to_string(slow));
        EXPECT_EQ(test.IsAccepted(), cas.accepte);
        EXPECT_EQ(test.GetMeasure("FastScanOffset"), fast);
        EXPECT_EQ(test.GetMeasure("SlowScanOffset"), slow);
    }
}

TEST_F(RgbIrCalibration, WithoutScannedPhotoOrItsFilesTheCalibrationFails)
{
    CDiagnostic& test = p.Running(TEST_RGB_IR_135);
    p.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "Cannot find Scanned Images");
    EXPECT_TRUE(test.IsRejected());

    // Photo 2 was scanned, but the driver wrote no file of it.
    CDiagnostic& sans = p.Running(TEST_RGB_IR_135);
    sans.SelectPhoto(3, 2, true);
    p.Evaluate(sans);
    EXPECT_TRUE(sans.IsRejected());
    EXPECT_NE(sans.Donne_Resultat(), "");
    EXPECT_EQ(sans.Donne_Resultat().rfind("Succeeded", 0), std::string::npos);
}

} // namespace positions_calibration
