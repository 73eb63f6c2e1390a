/*
 * Runs the scan page through its working day: settings, prescan, image list, scans and errors,
 * against a simulated scanner holding a film. Settings go from the page's panels both to the ini
 * file and to the driver's parameter set, which the tests read back. Launching an acquisition
 * returns before it ends, so a test then pumps the window's messages into the page until an end
 * message arrives. Panels are addressed by slot and the parameter set by a bit mask, which
 * explains the differing numbers for one record.
 */
#include "pages/ScanPage.h"

#include "ScanFixture.h"

#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class ScanPageTest : public ::testing::Test
{
  protected:
    ScanPageTest()
    {
        // Starts keeping the trace, which Prescan searches for errors when it ends badly.
        f.r.CaptureTrace();
        page.Affecte_Fenetre(f.fenetre);
    }

    CGestionDonnees& Donnees() { return *f.scanner->Donne_GestionDonnees(); }
    // Feeds queued messages to the page until one of the given ends has been handled. On success
    // the last entry of f.recus is that end, which tells a normal end from another one.
    bool Pompe(std::initializer_list<UINT> fins)
    {
        return f.Jusqua([this](const MSG& m) { page.OnMessage(m.message, m.wParam, m.lParam); }, fins);
    }
    bool Logged(const std::string& line) const
    {
        const auto& log = page.Donne_Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // The page as the sheet shows it: initialised, then the active page. Its panels start
    // from the driver's own records, which the shipped settings carry and the simulated
    // scanner calibrates with (the panels' bare defaults would not).
    void Montre()
    {
        CGestionDonnees& d = Donnees();
        for (int s = 0; s < NB_CONFIGURATIONS_SCAN; ++s)
            for (int t = 0; t < NB_TYPES_FILM; ++t)
            {
                // Slots 0 to 3 become the masks 1, 2, 4 and 8. The test slot has no bit of its own
                // and takes 1, the mask of slot 0.
                const int mask = s == CONFIGURATION_TESTS ? 1 : 1 << s;
                page.m_RupAdc.Donne_Enregistrement(s, t) = d.Donne_GainsADC(mask, t);
                page.m_RupDma.Donne_Enregistrement(s, t) = d.Donne_ParamDMA(mask, t);
                page.m_RupDecoupage.Donne_Enregistrement(s, t) = d.Donne_Decoupage(mask, t);
                page.m_RupTimings.Donne_Enregistrement(s, t) = d.Donne_TimingsCCD(mask, t);
                page.m_RupMoteur.Donne_Enregistrement(s, t) = d.Donne_ConsignesPV(mask, t);
                page.m_RupIntMax.Donne_Enregistrement(s, t) = d.Donne_IntMaxPrnu(mask, t);
                page.m_RupTaille.Donne_Enregistrement(s, t) = {
                    static_cast<std::uint32_t>(d.Donne_NbLignes(mask, t)),
                    static_cast<std::uint32_t>(d.Donne_Granularite(mask, t))};
                page.m_RupMoteur.DeltaMoteur(s) = d.Donne_DeltaMoteur(mask);
            }
        page.m_RupCcdIr.m_nDistanceCcdIR = d.Donne_DistanceCcdIR();
        // Saved before OnInitDialog, so the file already holds the driver's records when the page
        // initialises.
        page.m_RupAdc.Sauvegarde_INI();
        page.m_RupDma.Sauvegarde_INI();
        page.m_RupDecoupage.Sauvegarde_INI();
        page.m_RupTimings.Sauvegarde_INI();
        page.m_RupMoteur.Sauvegarde_INI();
        page.m_RupIntMax.Sauvegarde_INI();
        page.m_RupTaille.Sauvegarde_INI();
        page.m_RupCcdIr.Sauvegarde_INI();
        page.OnInitDialog();
        page.OnSetActive();
    }
    // A prescan of the page's film at middle resolution, to its end.
    void Prescan()
    {
        page.OnConfiguration(3);
        page.OnLancement();
        // Two messages can end the wait: 0x8003 is the end this helper requires, and 0x8009 stops
        // it without waiting for a timeout.
        ASSERT_TRUE(Pompe({0x8003, 0x8009})) << "no end of the prescan";
        // On the other end, reports the trace's error and warning lines first, because the
        // assertion after it would show just a message number.
        if (f.recus.back() != 0x8003u)
            for (const std::string& line : f.r.TraceLines())
                if (line.rfind("#ERR", 0) == 0 || line.rfind("#WAR", 0) == 0)
                    ADD_FAILURE() << line;
        ASSERT_EQ(f.recus.back(), 0x8003u);
    }

    // Declared before page, which is built from its scanner, analysis manager and settings path
    // and must be destroyed first.
    ScanFixture f;
    CScanPage page{f.scanner.get(), &f.analyse, f.r.File("Parametres/scanbench.ini")};
};

TEST_F(ScanPageTest, SaveAndPushPutsEveryRecordOfTheSlotAndFilmTypeIntoTheParameterSet)
{
    Montre();
    // Read before the push, to be compared afterwards. The first 2 is the mask of slot 1, and the
    // second is the film type.
    const std::uint32_t logIR = Donnees().Donne_TimingsCCD(2, 2).dwLogIR;
    // Slot and film type are chosen before the edits, because Courant gives the record they
    // select.
    page.OnConfiguration(1);
    page.OnTypeFilm(2);
    page.m_RupAdc.Courant().dwGainG = 41;
    page.m_RupDma.Courant().dwTaille = 0x4000;
    page.m_RupDecoupage.Courant().dwTaillePhoto = 777;
    page.m_RupTimings.Courant().dwHBlankF = 5000;
    page.m_RupMoteur.Courant().dwConsigne = 900;
    page.m_RupMoteur.DeltaMoteurCourant() = -33;
    page.m_RupTaille.Courant() = {123, 9};
    page.m_RupCcdIr.m_nDistanceCcdIR = 1444;
    page.SauvegardeEtEnvoi();
    EXPECT_EQ(Donnees().Donne_GainsADC(2, 2).dwGainG, 41u);
    EXPECT_EQ(Donnees().Donne_ParamDMA(2, 2).dwTaille, 0x4000u);
    EXPECT_EQ(Donnees().Donne_Decoupage(2, 2).dwTaillePhoto, 777u);
    EXPECT_EQ(Donnees().Donne_TimingsCCD(2, 2).dwHBlankF, 5000u);
    EXPECT_EQ(Donnees().Donne_TimingsCCD(2, 2).dwLogIR, logIR) << "the word no panel holds";
    EXPECT_EQ(Donnees().Donne_ConsignesPV(2, 2).dwConsigne, 900);
    EXPECT_EQ(Donnees().Donne_DeltaMoteur(2), -33);
    EXPECT_EQ(Donnees().Donne_NbLignes(2, 2), 123);
    EXPECT_EQ(Donnees().Donne_Granularite(2, 2), 9);
    EXPECT_EQ(Donnees().Donne_DistanceCcdIR(), 1444);
    EXPECT_TRUE(Donnees().EstCalculPrnu());
    CIni ini(f.r.File("Parametres/scanbench.ini").c_str());
    int stored = 0;
    // The section number is neither slot nor mask: for the gains, slot 1 is section 2, and the
    // last 2 is the film type. The CONFIGURATION key read next holds the slot itself, 1.
    ini.Donne(&stored, "GAIN_G", 0, "SCAN_GAINSADC_2_2");
    EXPECT_EQ(stored, 41);
    ini.Donne(&stored, "CONFIGURATION", 0, "SCAN");
    EXPECT_EQ(stored, 1);
}

TEST_F(ScanPageTest, TheTestSlotLandsOnTheHighResolutionScanRecords)
{
    Montre();
    page.OnConfiguration(4);
    page.m_RupAdc.Courant().dwOffsetR = 17;
    page.m_RupMoteur.DeltaMoteurCourant() = -5;
    page.SauvegardeEtEnvoi();
    // Slot 4 was edited, yet the change is found under mask 1, film type 0.
    EXPECT_EQ(Donnees().Donne_GainsADC(1, 0).dwOffsetR, 17u);
    EXPECT_EQ(Donnees().Donne_DeltaMoteur(1), -5);
}

TEST_F(ScanPageTest, ThePushedDebugMaskHoldsOnlyTheBitsOfTheBoxes)
{
    Donnees().Affecte_ModeDebug(0xFFFFFFFF);
    Montre();
    // The driver's mask started with all bits set, and showing the page has cut it to the bits
    // that have a box.
    EXPECT_EQ(Donnees().Donne_ModeDebug(), CScanPage::MasqueCases());
    EXPECT_EQ(CScanPage::MasqueCases(), 0x1801FFEFu);
    page.Affecte_ModeDebug(0x80000041);
    page.OnMedia(2);
    // 0x80000041 loses bit 31, which has no box, and keeps bits 6 and 0.
    EXPECT_EQ(Donnees().Donne_ModeDebug(), 0x41u);
    EXPECT_EQ(page.Donne_Media(), 2);
    EXPECT_EQ(page.Donne_TypeFilm(), 0) << "the media leaves the film type";
}

TEST_F(ScanPageTest, EncoderCalibrationOutsideTheHighResolutionSlotsIsRefused)
{
    Montre();
    // The test slot is refused as well, although its records are pushed to mask 1 like those of
    // slot 0.
    for (int slot : {1, 3, 4})
    {
        page.OnConfiguration(slot);
        page.m_bCalibrationCodeur = true;
        f.r.box.clear();
        page.OnLancement();
        EXPECT_EQ(
            f.r.Boxes(),
            std::vector<std::string>{"ATTENTION : le mode calibration codeur implique une résolution HR"})
            << slot;
        EXPECT_EQ(f.r.box.shown().at(0).type, MB_ICONERROR | MB_OKCANCEL);
        // Mode 0 after the refusal: no acquisition was begun.
        EXPECT_EQ(f.scanner->Donne_ModeAcquisition(), 0) << slot;
    }
}

TEST_F(ScanPageTest, TheTestSlotsConfirmationAnsweredCancelStopsBeforeAnythingIsSavedOrPushed)
{
    Montre();
    page.OnConfiguration(4);
    page.m_RupAdc.Courant().dwGainB = 99;
    // Queued before the launch, because the box is answered while OnLancement runs.
    f.r.box.queueAnswer(IDCANCEL);
    page.OnLancement();
    EXPECT_EQ(f.r.Boxes(), std::vector<std::string>{"ATTENTION : le mode test implique une résolution HR"});
    // Neither place may hold the 99: the parameter set is checked here, the file below.
    EXPECT_NE(Donnees().Donne_GainsADC(1, 0).dwGainB, 99u);
    CIni ini(f.r.File("Parametres/scanbench.ini").c_str());
    int stored = 0;
    ini.Donne(&stored, "GAIN_B", 0, "SCAN_GAINSADC_4_0");
    EXPECT_EQ(stored, 0);
}

// One prescan and two scans on the simulated film: the log, the image list, the viewer and the
// selection the page copies to the prescan photos.
TEST_F(ScanPageTest, APrescanListsItsFramesOpensTheViewerAndTheScansTakeTheSelectedLines)
{
    std::vector<int> masks;
    int photos = 0;
    // The first callback notes the mask given with a prescan buffer, and the second counts the
    // single photos opened.
    page.Affecte_Visionneuse(
        {[&](const SDescripteurImage&, int mask) { masks.push_back(mask); }, [&](CDib&) { ++photos; }});
    Montre();
    // A selected buffer line placed by hand, so that OnVoirImage has something to open and the
    // missing buffer alone keeps the viewer quiet.
    page.Donne_Images() = {{"Buffer prescan complet", CScanPage::DONNEE_BUFFER, true}};
    page.OnVoirImage();
    EXPECT_TRUE(masks.empty()) << "no prescan buffer yet";

    // A failed assertion inside Prescan leaves just that helper, so this wrapper is what stops the
    // test.
    ASSERT_NO_FATAL_FAILURE(Prescan());
    EXPECT_TRUE(Logged("DEBUT PRESCAN"));
    EXPECT_TRUE(Logged("FIN PRESCAN"));
    auto& images = page.Donne_Images();
    ASSERT_GE(images.size(), 2u);
    EXPECT_EQ(images[0].texte, "Buffer prescan complet");
    EXPECT_EQ(images[0].donnee, CScanPage::DONNEE_BUFFER);
    const CPhotoPrescan& first = *f.scanner->Donne_PhotoPrescan(0);
    char expected[200];
    std::snprintf(expected, sizeof(expected), "image 0 = W=%d H=%d, FDebut=%d, FFin=%d, Note=%.4f",
                  first.Cadre.nLargeur, first.Cadre.dwHauteur, first.Cadre.nDebut, first.Cadre.nFin,
                  first.Cadre.dQualite);
    EXPECT_EQ(images[1].texte, expected);
    EXPECT_EQ(images[1].donnee, 0);

    images[0].selectionnee = true;
    page.OnVoirImage();
    page.OnConfiguration(4);
    page.Donne_Images()[0].selectionnee = true;
    page.OnVoirImage();
    // The buffer was viewed twice: slot 3 gives mask 8, then the test slot gives mask 1.
    EXPECT_EQ(masks, (std::vector<int>{8, 1}));
    // Selecting all takes the frames and leaves out the buffer line. Viewing then opens a single
    // photo.
    page.OnAll();
    EXPECT_FALSE(page.Donne_Images()[0].selectionnee);
    EXPECT_TRUE(page.Donne_Images()[1].selectionnee);
    page.OnVoirImage();
    EXPECT_EQ(photos, 1);

    // No line selected: every photo's selection is cleared.
    for (auto& photo : f.scanner->Donne_vPhotosPrescan())
        photo->bSelectionne = true;
    for (auto& line : page.Donne_Images())
        line.selectionnee = false;
    page.OnConfiguration(1);
    // The photos were all marked selected beforehand, so finding them cleared shows that the
    // launch copied the empty selection.
    page.OnLancement();
    for (auto& photo : f.scanner->Donne_vPhotosPrescan())
        EXPECT_FALSE(photo->bSelectionne);
    // The first scan has to end before the next launch.
    ASSERT_TRUE(Pompe({0x8005, 0x8009}));

    page.Donne_Images()[2].selectionnee = true;
    page.OnLancement();
    EXPECT_TRUE(f.scanner->Donne_PhotoPrescan(1)->bSelectionne);
    EXPECT_FALSE(f.scanner->Donne_PhotoPrescan(0)->bSelectionne);
    ASSERT_TRUE(Pompe({0x8005, 0x8009}));
    EXPECT_EQ(f.recus.back(), 0x8005u);
    EXPECT_TRUE(Logged("DEBUT SCAN"));
    EXPECT_TRUE(Logged("FIN SCAN"));
    // The amount transferred varies, so the line is found by the fixed words in it.
    EXPECT_TRUE(std::any_of(page.Donne_Log().begin(), page.Donne_Log().end(),
                            [](const std::string& l)
                            { return l.find(" Ko transféré en ") != std::string::npos; }));
    EXPECT_GE(page.Donne_SelectionLog(), 0);
}

TEST_F(ScanPageTest, AHardwareErrorGoesThroughTheErrorBoxAndTheLog)
{
    Montre();
    // Handed straight to the page without the queue, so no scanner activity is needed to raise the
    // error.
    page.OnMessage(0x8006, 0x4002, 5);
    ASSERT_EQ(f.r.Boxes().size(), 1u);
    const std::string text = f.r.Boxes()[0];
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("Erreur:\n", 0), 0u);
    EXPECT_EQ(page.Donne_Log().back(), text);
}

TEST_F(ScanPageTest, AFailedAbortLogsItsTwoLines)
{
    Montre();
    f.r.Sim().RaiseHardwareError(0x4002, 5); // an error not yet corrected refuses the abort
    page.OnArret();
    // Stops here unless there are exactly two lines, since both are indexed next.
    ASSERT_EQ(page.Donne_Log().size(), 2u);
    EXPECT_EQ(page.Donne_Log()[0], "Erreur lors de l'Execution de AbortAndEject()");
    EXPECT_EQ(page.Donne_Log()[1].rfind("Erreur : ", 0), 0u);
}

TEST_F(ScanPageTest, AFailedReturnToZeroSaysSo)
{
    // The page has not been through Montre: this command needs neither loaded panels nor an active
    // page.
    f.r.Sim().FailCommand(0x1002, 0x40);
    page.OnRetourZero();
    EXPECT_EQ(f.r.Boxes(), std::vector<std::string>{"Erreur lors de l'Execution de MT_Control_Position()"});
}

} // namespace
