// The calibration page's RGB/IR run whole on the simulated scanner: the prescan and the scan of the
// calibration film, then the registration of the marker on the colour photo and the infrared bitmap
// that the driver saved beside it.
#include "pages/CalibrationPage.h"

#include "ScanFixture.h"
#include "ShippedFilm.h"

#include "scanner/GestionDonnees.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace calibrationrgbirtest
{

namespace fs = std::filesystem;

// The 135 calibration film with its infrared plane shifted across and along the film, in
// full-resolution pixels.
scannersim::FilmProfile FilmDecale(int travers, int long_)
{
    scannersim::FilmProfile film = simtest::LoadShippedFilm("135-bw-cal");
    film.irShiftAcross = travers;
    film.irShiftAlong = long_;
    return film;
}

// The marker is searched at half resolution: even shifts, two full-resolution pixels a step. The 135
// carrier scans the film backwards: the infrared lines that come later along the film come first in the
// photo.
TEST(CalibrationRGBIR, TheRunFindsTheFilmsInfraredShiftFromAnEmptiedFolderAndStoresIt)
{
    struct Cas
    {
        int travers, long_;
    };
    for (const Cas& cas : {Cas{6, -10}, Cas{-4, 12}})
    {
        SCOPED_TRACE(std::to_string(cas.travers) + "," + std::to_string(cas.long_));
        ScanFixture f(FilmDecale(cas.travers, cas.long_));
        CCalibrationPage page(f.scanner.get(), f.r.File("Parametres/scanbench.ini"), f.r.root.path().string(),
                              &f.analyse);
        // What an earlier run left: scans that a registration would read again, and a link out of the
        // folder.
        const fs::path dossier = page.DossierCalibration();
        f.r.root.write("Calibration/scan0000.jpg", "old");
        f.r.root.write("Calibration/scan0001.jpg", "old");
        const std::string garde = f.r.root.write("ailleurs/garde.txt", "kept");
        fs::create_symlink(fs::path(garde).parent_path(), dossier / "lien");
        CGestionDonnees& gestion = *f.scanner->Donne_GestionDonnees();
        gestion.Affecte_FastScanOffset(9);
        gestion.Affecte_SlowScanOffset(0, 7);
        gestion.Affecte_SlowScanOffset(2, 5);

        page.OnInitDialog(f.fenetre);
        page.OnRGBIROffsets();
        ASSERT_TRUE(f.Jusqua([&page](const MSG& m) { page.OnMessage(m.message, m.wParam, m.lParam); },
                             {0x8005, 0x8009}))
            << "no end of the scan";
        ASSERT_EQ(f.recus.back(), 0x8005u);

        // One scanned photo, one registration: the old files went with the folder, the link's target
        // stayed.
        EXPECT_EQ(f.r.Boxes(),
                  (std::vector<std::string>{"Insert calibration film", "RGB/IR Calibration Succeeded."}));
        EXPECT_EQ(page.m_strStatus, "RGB/IR Offsets Finished");
        EXPECT_FALSE(fs::is_symlink(dossier / "lien"));
        EXPECT_TRUE(fs::exists(garde));
        // The run starts from zero offsets: what it stores is the shift it measured, and nothing else.
        EXPECT_EQ(gestion.Donne_FastScanOffset(), -cas.travers);
        EXPECT_EQ(gestion.Donne_SlowScanOffset(0), cas.long_);
        EXPECT_EQ(gestion.Donne_SlowScanOffset(2), 5);
        page.OnDestroy();
    }
}

} // namespace calibrationrgbirtest
