#include "pages/CalRGBIR.h"

#include "scanner/GestionDonnees.h"

#include "rasterlib/Dib.h"

#include "platform/gdi_constants.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// Each carrier's marker centre in half-resolution pixels, counted from the top. The colour
// component is chosen over the window's rows counted from the bottom: the scans are twice the
// centre's height, so that both countings cover the marker.
struct SCentre
{
    int x, y;
};
constexpr SCentre CENTRES[] = {{300, 984}, {150, 832}, {952, 1242}, {220, 928}};
constexpr int LARGEUR = 1200;
constexpr int HAUTEUR = 1968;

// A cross 4 pixels thick with arms of 12 on a plain ground, centred on (x, y) rows from the top.
CDib Croix(int bits, int x, int y, unsigned char fond, unsigned char trait, int largeur = LARGEUR,
           int hauteur = HAUTEUR)
{
    CDib image(largeur, hauteur, bits);
    const int octets = bits / 8;
    for (int j = 0; j < hauteur; ++j)
        for (int i = 0; i < largeur; ++i)
        {
            const bool dedans = (std::abs(i - x + 0.5) < 2 && std::abs(j - y + 0.5) < 12) ||
                                (std::abs(j - y + 0.5) < 2 && std::abs(i - x + 0.5) < 12);
            unsigned char* p = image.PixelPtrTopLeft(i, j);
            for (int c = 0; c < octets; ++c)
                // The green byte carries the picture; the others stay flat.
                p[c] = octets == 1 || c == 1 ? (dedans ? trait : fond) : 90;
        }
    return image;
}

class CalRGBIRTest : public ::testing::Test
{
  protected:
    CalRGBIRTest()
    {
        namespace fs = std::filesystem;
        const fs::path source =
            fs::path(std::getenv("TQ_TEST_SOURCE_DIR") ? std::getenv("TQ_TEST_SOURCE_DIR") : ".") / "data" /
            "Tq4400";
        fs::copy(source / "Constantes", dossier.path() / "Constantes", fs::copy_options::recursive);
        fs::copy(source / "tq4400data.ini", dossier.path() / "tq4400data.ini");
        donnees = std::make_unique<CGestionDonnees>(nullptr, dossier.file("Constantes/tq4400data.cst"),
                                                    dossier.file("tq4400data.ini"), false);
        FenetresReduites();
    }

    // The windows of the carriers kept on their centres but 100 pixels wide: a quicker search;
    // the 135 carrier's may be narrower or elsewhere.
    void FenetresReduites(int largeur135 = 200, const std::string& centre135 = {})
    {
        std::string texte = "[135]\nCROSS_W=" + std::to_string(largeur135) + "\nCROSS_H=200\n" + centre135;
        for (const char* section : {"APS", "120", "DIAPO"})
            texte += std::string("[") + section + "]\nCROSS_W=200\nCROSS_H=200\n";
        testsupport::write_file(ini, texte);
    }

    // The colour scan and infrared bitmap of a carrier's marker, the infrared shifted by (dx, dy).
    void Images(int type, int dx, int dy)
    {
        const SCentre c = CENTRES[type];
        // The negative films show the marker dark in colour; the slide shows it bright.
        const bool negatif = type != 3;
        Croix(24, c.x, c.y, negatif ? 230 : 30, negatif ? 20 : 220, LARGEUR, 2 * c.y).WriteBMP(rgb.c_str());
        Croix(8, c.x + dx, c.y + dy, 10, 200, LARGEUR, 2 * c.y).WriteBMP(ir.c_str());
    }

    std::unique_ptr<SResultatCalibrationRGBIR> Lance(int type)
    {
        return LanceCalibrationRGBIR(type, donnees.get(), ini, rgb, ir);
    }

    testsupport::TempFolder dossier{"calrgbir"};
    std::unique_ptr<CGestionDonnees> donnees;
    std::string ini = dossier.file("scanbench.ini");
    std::string rgb = dossier.file("scan0000.bmp");
    std::string ir = dossier.file("DibIR_0000.bmp");
};

TEST_F(CalRGBIRTest, EachCarrierFindsTheInfraredShiftInFullResolutionPixels)
{
    // Each carrier's own window.
    std::filesystem::remove(ini);
    for (int type = 0; type < 4; ++type)
    {
        Images(type, 3, -5);
        CCalRGBIR calibration(ini);
        calibration.Affecte_TypePasseVue(type);
        calibration.Affecte_Images(rgb, ir);
        EXPECT_EQ(calibration.Calcule(), CCalRGBIR::SUCCES) << type;
        EXPECT_EQ(calibration.Donne_FastScanOffset(), -6) << type;
        EXPECT_EQ(calibration.Donne_SlowScanOffset(), 10) << type;
    }
}

TEST_F(CalRGBIRTest, TheMarkerIsFoundWhereTheCrossIs)
{
    const CDib image = Croix(8, 77, 61, 0, 255, 200, 150);
    CPoint point;
    ASSERT_TRUE(CCalRGBIR::ChercheMarqueur(image, {20, 20, 180, 130}, point));
    EXPECT_EQ(point.x, 77);
    EXPECT_EQ(point.y, 61);
}

TEST_F(CalRGBIRTest, TheSearchZoneIsKeptTenPixelsInsideTheImage)
{
    struct Case
    {
        CRect zone;
        CRect attendue;
        bool valide;
    };
    const Case cases[] = {
        {{30, 40, 70, 90}, {30, 40, 70, 90}, true},
        // Past the right and bottom edges: moved back keeping the size.
        {{80, 60, 130, 120}, {40, 30, 90, 90}, true},
        // Above and left of the margin: starts at 10 with the size kept.
        {{-5, 2, 25, 32}, {10, 10, 40, 40}, true},
        // Given upside down.
        {{70, 90, 30, 40}, {30, 40, 70, 90}, true},
        // Too narrow once inside.
        {{10, 10, 29, 60}, {10, 10, 29, 60}, false},
        // The whole image is too small.
        {{0, 0, 50, 50}, {10, 10, 20, 25}, false},
    };
    for (const Case& c : cases)
    {
        CRect zone = c.zone;
        const bool petite = c.attendue.right == 20;
        EXPECT_EQ(CCalRGBIR::ValideZone(zone, petite ? 30 : 100, petite ? 35 : 100), c.valide);
        EXPECT_EQ(zone.left, c.attendue.left);
        EXPECT_EQ(zone.top, c.attendue.top);
        EXPECT_EQ(zone.right, c.attendue.right);
        EXPECT_EQ(zone.bottom, c.attendue.bottom);
    }
}

TEST_F(CalRGBIRTest, EveryFailureHasItsStatusAndItsText)
{
    struct Case
    {
        const char* nom;
        int type;
        std::function<void()> prepare;
        int status;
        const char* texte;
    };
    namespace fs = std::filesystem;
    const auto pasUneImage = [](const std::string& chemin)
    { testsupport::write_file(chemin, "not a bitmap"); };
    const Case cases[] = {
        {"type 4", 4, [&] { Images(0, 0, 0); }, 0, "RGB/IR Calibration Failed: Cause unknown."},
        {"no carrier", -1, [&] { Images(0, 0, 0); }, 0, "RGB/IR Calibration Failed: Cause unknown."},
        {"no colour", 0, [&] { Images(0, 0, 0), fs::remove(rgb); }, -1,
         "RGB/IR Calibration Failed: RGB Image missing."},
        {"bad colour", 0, [&] { Images(0, 0, 0), pasUneImage(rgb); }, -2,
         "RGB/IR Calibration Failed: RGB Image Invalid."},
        {"no infrared", 0, [&] { Images(0, 0, 0), fs::remove(ir); }, -3,
         "RGB/IR Calibration Failed: IR Image missing."},
        {"bad infrared", 0, [&] { Images(0, 0, 0), pasUneImage(ir); }, -4,
         "RGB/IR Calibration Failed: IR Image Invalid."},
        {"narrow window", 0,
         [&]
         {
             Images(0, 0, 0);
             FenetresReduites(30);
         },
         -10, "RGB/IR Calibration Failed: Cannot find Marker in RGB image."},
        {"small infrared", 0,
         [&]
         {
             Images(0, 0, 0);
             Croix(8, 12, 12, 10, 200, 30, 30).WriteBMP(ir.c_str());
         },
         -11, "RGB/IR Calibration Failed: Cannot find Marker in IR image."},
        // A white colour scan of a negative film is black once inverted: nothing scores.
        {"blank colour", 0,
         [&]
         {
             Images(0, 0, 0);
             CDib blanche(LARGEUR, HAUTEUR, 24);
             blanche.Fill24Bits(0xFFFFFF);
             blanche.WriteBMP(rgb.c_str());
         },
         -10, "RGB/IR Calibration Failed: Cannot find Marker in RGB image."},
        {"blank infrared", 0,
         [&]
         {
             Images(0, 0, 0);
             Croix(8, 0, 0, 0, 0).WriteBMP(ir.c_str());
         },
         -11, "RGB/IR Calibration Failed: Cannot find Marker in IR image."},
    };
    for (const Case& c : cases)
    {
        FenetresReduites();
        c.prepare();
        const int slowAvant = donnees->Donne_SlowScanOffset(0);
        const auto resultat = Lance(c.type);
        EXPECT_EQ(resultat->nStatus, c.status) << c.nom;
        EXPECT_FALSE(resultat->bSucces) << c.nom;
        EXPECT_EQ(Donne_MessageCalibrationRGBIR(resultat->nStatus), c.texte) << c.nom;
        EXPECT_EQ(donnees->Donne_SlowScanOffset(0), slowAvant) << c.nom;
    }
}

TEST_F(CalRGBIRTest, OffsetsPastTheirLimitsWarnAndAreStillAdded)
{
    // The shipped limits: 20 pixels across, 32 along.
    ASSERT_EQ(donnees->Donne_MaxFastScanOffset(), 20);
    ASSERT_EQ(donnees->Donne_MaxSlowScanOffset(), 32);
    struct Case
    {
        int dx, dy, status;
        const char* texte;
    };
    const Case cases[] = {
        {-11, 0, -20,
         "Warning: FastScanOffset found exceed specified interval. Please process again to validate result."},
        {0, 17, -21,
         "Warning: SlowScanOffset found exceed specified interval. Please process again to validate result."},
        {11, -17, -22,
         "Warning: Offsets found exceed specified interval. Please Process again to validate results."},
        {10, 16, 1, "RGB/IR Calibration Succeeded."},
    };
    for (const Case& c : cases)
    {
        Images(0, c.dx, c.dy);
        const int fastAvant = donnees->Donne_FastScanOffset();
        const int slowAvant = donnees->Donne_SlowScanOffset(0);
        const auto resultat = Lance(0);
        EXPECT_EQ(resultat->nStatus, c.status) << c.dx << "," << c.dy;
        EXPECT_EQ(Donne_MessageCalibrationRGBIR(resultat->nStatus), c.texte);
        EXPECT_TRUE(resultat->bSucces);
        EXPECT_EQ(resultat->nFastScanOffset, fastAvant - 2 * c.dx);
        EXPECT_EQ(resultat->nSlowScanOffset, slowAvant - 2 * c.dy);
        EXPECT_EQ(donnees->Donne_FastScanOffset(), resultat->nFastScanOffset);
        EXPECT_EQ(donnees->Donne_SlowScanOffset(0), resultat->nSlowScanOffset);
    }
}

TEST_F(CalRGBIRTest, OnlyThe135CarrierMovesTheFastScanOffsetAndEachItsOwnSlowOne)
{
    donnees->Affecte_FastScanOffset(5);
    for (int type = 0; type < 4; ++type)
        donnees->Affecte_SlowScanOffset(type, 100 + type);
    for (int type = 0; type < 4; ++type)
    {
        Images(type, 2, 3);
        const auto resultat = Lance(type);
        ASSERT_EQ(resultat->nStatus, 1) << type;
        EXPECT_EQ(resultat->nSlowScanOffset, 100 + type - 6);
        EXPECT_EQ(resultat->nFastScanOffset, type == 0 ? 1 : 0) << type;
        for (int autre = 0; autre < 4; ++autre)
            EXPECT_EQ(donnees->Donne_SlowScanOffset(autre), autre <= type ? 94 + autre : 100 + autre);
    }
    EXPECT_EQ(donnees->Donne_FastScanOffset(), 1);
}

TEST_F(CalRGBIRTest, TheSlideScanIsSearchedAsScannedTheFilmsInverted)
{
    // A slide's bright marker drawn for a negative film's carrier reads as a dark one: not found where it is.
    const SCentre c = CENTRES[3];
    Croix(24, c.x, c.y, 30, 220, LARGEUR, 2 * c.y).WriteBMP(rgb.c_str());
    Croix(8, c.x, c.y, 10, 200, LARGEUR, 2 * c.y).WriteBMP(ir.c_str());
    FenetresReduites(200, "CROSS_CENTER_X=440\nCROSS_CENTER_Y=1856\n");
    CCalRGBIR film(ini);
    film.Affecte_TypePasseVue(0);
    film.Affecte_Images(rgb, ir);
    const int status = film.Calcule();
    EXPECT_FALSE(status == 1 && film.Donne_FastScanOffset() == 0 && film.Donne_SlowScanOffset() == 0);
    EXPECT_EQ(Lance(3)->nStatus, 1);
}

TEST_F(CalRGBIRTest, TheComponentIsTheByteThatVariesMost)
{
    for (int plan = 0; plan < 3; ++plan)
    {
        CDib image(40, 40, 24);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
            {
                unsigned char* p = image.PixelPtr(x, y);
                p[0] = p[1] = p[2] = 100;
                p[plan] = static_cast<unsigned char>(x * 5);
            }
        EXPECT_EQ(CCalRGBIR::DonneComposante(image, {0, 0, 40, 40}), plan);
    }
    // A tie goes to the first byte; an 8-bit image has one. A new bitmap's pixels are not cleared.
    CDib plate(10, 10, 24);
    plate.Fill24Bits(RGB(70, 70, 70));
    EXPECT_EQ(CCalRGBIR::DonneComposante(plate, {0, 0, 10, 10}), 0);
    EXPECT_EQ(CCalRGBIR::DonneComposante(CDib(10, 10, 8), {0, 0, 10, 10}), 0);
}

} // namespace
