/*
 * Drives CScanUserPage against a simulated scanner and checks what the page shows, saves and
 * sends. A test calls a page method such as OnPrescan or OnScan, pumps window messages into the
 * page until an end message arrives, then reads the page's members, the thumbnail strip, the trace
 * or the written files. Frames must be in the strip, from a prescan or added by the test, before
 * they can be marked and scanned. The login and the image corrections are process-wide objects
 * that outlive a page. Derived fixtures load a 120 or an APS film before the test body runs.
 */
#include "pages/ScanUserPage.h"

#include "ScanFixture.h"

#include "pages/EditCorrectCoulAndSharp.h"
#include "pages/MissframingDial.h"

#include "graph/StaticImageListModel.h"
#include "shell/LoginManager.h"

#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "toolbase/FonctionsChaines.h"
#include "toolbase/Ini.h"

#include "platform/profile.h"
#include "platform/timer.h"

#include "testsupport/JpegPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace
{

namespace fs = std::filesystem;

class ScanUserPageTest : public ::testing::Test
{
  protected:
    explicit ScanUserPageTest(const char* film = "135-neg-24") : f(film)
    {
        f.r.CaptureTrace();
        Page();
    }
    ~ScanUserPageTest() override
    {
        // The page goes before the login is released: destroying it saves settings, and which keys
        // it may save depends on the login.
        page.reset();
        CLoginManager::Libere();
    }

    void Page()
    {
        // Assignment alone would build the new page while the old one still lives. Resetting first
        // lets the old page save its settings before the new one reads the same ini file.
        page.reset();
        page = std::make_unique<CScanUserPage>(f.scanner.get(), &f.analyse, Ini(), bande,
                                               f.r.root.path().string());
        page->Affecte_Fenetre(f.fenetre);
    }
    std::string Ini() const { return f.r.File("Parametres/scanbench.ini"); }
    // Hands the page its messages until one of fins arrives. Callers list unwanted endings as
    // well, so that a wrong outcome ends the wait and can be told apart by f.recus.back().
    bool Pompe(std::initializer_list<UINT> fins)
    {
        return f.Jusqua(
            [this](const MSG& m)
            {
                if (m.message == WM_TIMER)
                    page->OnTimer(m.wParam);
                else
                    page->OnMessage(m.message, m.wParam, m.lParam);
            },
            fins);
    }
    void Prescan()
    {
        page->OnPrescan();
        // Of these endings just 0x8003 is a success here: 0x8009 follows a cancel and 0x800B
        // belongs to manual framing. A failed ASSERT returns from this helper, not from the test,
        // so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Pompe({0x8003, 0x8009, 0x800B})) << "no end of the prescan";
        ASSERT_EQ(f.recus.back(), 0x8003u);
    }
    void Scan()
    {
        page->OnScan();
        ASSERT_TRUE(Pompe({0x8005, 0x8009})) << "no end of the scan";
        ASSERT_EQ(f.recus.back(), 0x8005u);
    }
    std::vector<fs::path> Jpegs(const std::string& folder) const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(f.r.root.path() / folder))
            if (entry.path().extension() == ".jpg")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    ZSCANResolution Resolution() const
    {
        ZSCANResolution resolution = ZSCANResolutionMiddlePrescan;
        ZSCAN_get_resolution(f.Handle(), &resolution);
        return resolution;
    }

    // Members are destroyed in reverse order: the page goes before the band model, strip and
    // scanner it was built on.
    ScanFixture f;
    StaticImageListModel strip;
    CBandeModele bande{strip};
    std::unique_ptr<CScanUserPage> page;
};

TEST_F(ScanUserPageTest, APrescanShowsTheFramesWithTheirDxNumbersAndAScanWritesTheMarkedOnesIntoANewFolder)
{
    page->OnInitDialog();
    EXPECT_EQ(page->m_strPasseVue, "135");
    ASSERT_NO_FATAL_FAILURE(Prescan());
    EXPECT_EQ(page->m_strStatus, "Prescan Ended");
    ASSERT_GE(strip.GetCount(), 20);
    EXPECT_FALSE(page->m_strCodeBarre.empty());
    EXPECT_NE(page->m_strCodeBarre, "????");
    EXPECT_GT(strip.Item(1).premierNumero, 0) << "the frame numbers of the film's DX code";
    EXPECT_TRUE(page->m_Boutons.scan);
    EXPECT_FALSE(page->m_Boutons.prescan);
    page->OnPassePoll();
    // rfind with position 0 can match at index 0 alone, which makes this a starts-with test.
    EXPECT_EQ(page->m_strPasseVue.rfind("[", 0), 0u) << page->m_strPasseVue;
    EXPECT_NE(page->m_strPasseVue.find("] 135 - " + page->m_strCodeBarre), std::string::npos);

    bande.SetImageMark(0, true);
    bande.SetImageMark(2, true);
    ASSERT_NO_FATAL_FAILURE(Scan());
    EXPECT_EQ(page->m_strStatus, "Scan Ended");
    EXPECT_TRUE(page->m_Boutons.prescan);
    // The first character is cut off so that the rest can be joined below the fixture's root; the
    // path operator / drops its left side when the right one is absolute.
    const std::string folder = page->m_strDossier.substr(1);
    EXPECT_EQ(folder.rfind("tests", 0), 0u) << folder;
    const auto files = Jpegs(folder);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files)
        EXPECT_TRUE(testsupport::ReadPictureLevels(file.string())) << file;
}

TEST_F(ScanUserPageTest, SelectAllMarksEveryFrameUnlessHalfOrMoreAreMarked)
{
    struct Case
    {
        std::vector<bool> marked;
        bool expected;
    };
    // One of three is under half, so all become marked, as they do from none. Two of three, and
    // two of four as exactly half, clear them all.
    for (const Case& c : {Case{{true, false, false}, true}, Case{{true, true, false}, false},
                          Case{{false, false, false}, true}, Case{{true, false, true, false}, false}})
    {
        strip.RemoveAllImages();
        for (std::size_t i = 0; i < c.marked.size(); ++i)
        {
            strip.AddImage(std::make_unique<CDib>(8, 8, 24));
            strip.SetImageMark(static_cast<int>(i), c.marked[i]);
        }
        page->OnSelectAll();
        for (int i = 0; i < strip.GetCount(); ++i)
            EXPECT_EQ(strip.Item(i).marque, c.expected) << c.marked.size() << " " << i;
    }
}

TEST_F(ScanUserPageTest, HighAndMiddleResolutionAskThePrescanAndScanResolutionsInTheHostsOrder)
{
    page->OnInitDialog();
    // Page resolution 3 prescans at 1 and scans at 3; 2 prescans at 0 and scans at 2. The four
    // texts differ, so a line traced in the first round cannot satisfy the second.
    for (auto [resolution, prescan, scan] :
         {std::tuple{3, "LanceAcquisition res=1", "LanceAcquisition res=3"},
          std::tuple{2, "LanceAcquisition res=0", "LanceAcquisition res=2"}})
    {
        page->m_nResolution = resolution;
        page->OnPrescan();
        EXPECT_TRUE(f.r.Traced(prescan)) << resolution;
        page->OnCancel();
        ASSERT_TRUE(Pompe({0x8009}));
        // The prescan was cancelled, so the test supplies its own marked image; without a marked
        // frame OnScan would stop at a message box.
        strip.AddImage(std::make_unique<CDib>(8, 8, 24));
        strip.SetImageMark(0, true);
        page->OnScan();
        EXPECT_TRUE(f.r.Traced(scan)) << resolution;
        EXPECT_EQ(Resolution(), static_cast<ZSCANResolution>(scan[std::strlen(scan) - 1] - '0'));
        page->OnCancel();
    }
}

TEST_F(ScanUserPageTest, AScanWithNoMarkedFrameSaysSoAndSendsNothing)
{
    page->OnInitDialog();
    page->m_nResolution = 2;
    page->OnScan();
    EXPECT_EQ(f.r.Boxes(), std::vector<std::string>{"Please, select photo(s) you want scan !"});
    // With page resolution 2, a scan that did start would show here as the middle scan resolution;
    // the box alone would not prove that nothing was sent.
    EXPECT_NE(Resolution(), ZSCANResolutionMiddleScan);
}

TEST_F(ScanUserPageTest, AFolderThatCannotBeMadeStopsTheStart)
{
    page->OnInitDialog();
    // A plain file takes the place of the parent folder, and no directory can be created below a
    // file.
    f.r.Write("blocked", "a file where the folder should go");
    page->Donne_Dossier().Affecte_DossierParent(f.r.File("blocked"));
    const ZSCANResolution before = Resolution();
    page->OnPrescan();
    ASSERT_EQ(f.r.Boxes().size(), 1u);
    EXPECT_NE(f.r.Boxes()[0].find("cannot be made"), std::string::npos);
    EXPECT_TRUE(page->m_strDossier.empty());
    EXPECT_EQ(Resolution(), before);
    EXPECT_TRUE(page->m_Boutons.prescan) << "the page stays ready for the next start";
    EXPECT_FALSE(f.r.Traced("LanceAcquisition"));
}

TEST_F(ScanUserPageTest, TheEndlessCycleRestartsAfterItsPauseOrCoolsTheLampOnceItRanTooLong)
{
    page->OnInitDialog();
    page->m_bSansArret = true;
    struct Case
    {
        std::int64_t lampAge; // ms before now; negative: a lamp tick past the counter's wrap
        bool cooling;
    };
    // An age of 1000 ms is within the limit and gives the normal pause; 120001 ms is over it and
    // gives the cooling. With -50 the tick lies 50 ms ahead of now: as an unsigned 32-bit
    // difference the age wraps to 4294967246, which counts as too long and cools as well.
    for (const Case& c : {Case{1000, false}, Case{120001, true}, Case{-50, true}})
    {
        const std::uint32_t now = GetTickCount();
        page->Affecte_TickLampe(static_cast<std::uint32_t>(now - c.lampAge));
        page->OnMessage(0x8005, 0, 0);
        EXPECT_EQ(page->Donne_DelaiRedemarrage(),
                  c.cooling ? page->Donne_RefroidissementMs() : page->Donne_PauseMs())
            << c.lampAge;
        if (c.cooling)
        {
            // The lamp's tick is moved to the end of the cooling, so the next age is counted from
            // there.
            EXPECT_EQ(page->Donne_TickLampe(), now + page->Donne_RefroidissementMs());
        }
        // The restart timer runs; when it fires it is stopped and a prescan starts.
        page->OnTimer(CScanUserPage::TIMER_CYCLE);
        // KillTimer fails for a timer that no longer exists, so false shows that OnTimer has
        // already stopped it.
        EXPECT_FALSE(KillTimer(f.fenetre, CScanUserPage::TIMER_CYCLE));
        ASSERT_TRUE(Pompe({0x8001})) << "the restart's prescan";
        page->OnCancel();
        ASSERT_TRUE(Pompe({0x8009}));
    }
}

TEST_F(ScanUserPageTest, ASlideCarrierForcesPositiveAndHidesTheNegativeChoices)
{
    f.r.Sim().InsertCarrier(scannersim::SimCarrier::MountedSlide);
    Sleep(2000);
    page->OnPassePoll();
    EXPECT_EQ(page->m_strPasseVue, "Slide");
    EXPECT_EQ(page->m_nMedia, 1);
    EXPECT_FALSE(page->m_bNegatifVisible);
    EXPECT_FALSE(page->m_bBWVisible);
    EXPECT_FALSE(page->m_bTailleVisible);
}

TEST_F(ScanUserPageTest, SaveAnalysisDataWritesTheBarcodeAndTheFilmsMinimumDensities)
{
    page->OnInitDialog();
    page->m_bSauveAnalyse = true;
    ASSERT_NO_FATAL_FAILURE(Prescan());
    // The two parts are joined as plain text, so the directory has to end with its separator.
    const std::string file = f.scanner->Donne_RepertoireImages() + "AnalysisTestProgramInfo.ini";
    ASSERT_TRUE(fs::exists(file)) << file;
    platform::profile_flush(file);
    for (auto [section, key] : {std::pair{"Barcode", "DxCodeFilmSpecifier"},
                                std::pair{"Barcode", "DxProductClass"}, std::pair{"FilmDMin", "DMinRed"},
                                std::pair{"FilmDMin", "DMinGreen"}, std::pair{"FilmDMin", "DMinBlue"}})
        EXPECT_TRUE(platform::profile_read(file, section, key)) << section << " " << key;
    // The DX number the page shows is made of the two values written.
    const auto valeur = [&](const char* key)
    { return std::stoi(*platform::profile_read(file, "Barcode", key)); };
    // The specifier is the last hexadecimal digit before the dash: class 7 and specifier 3 give 7
    // * 16 + 3 = 115, shown as "0073-0000".
    EXPECT_EQ(FormateTexte("%04x-0000", valeur("DxProductClass") * 16 + valeur("DxCodeFilmSpecifier")),
              page->m_strCodeBarre);
}

TEST_F(ScanUserPageTest, TheOffsetOfTheFirstAndLastFramesIsCorrectedWithoutTheMissingNeighbour)
{
    page->OnInitDialog();
    ASSERT_NO_FATAL_FAILURE(Prescan());
    const int last = strip.GetCount() - 1;
    std::vector<int> leftGaps;
    std::vector<int> widths;
    CScanUserPage::SDialogues dialogs;
    dialogs.decalage = [&](CMissframingDial& dialog)
    {
        leftGaps.push_back(dialog.Donne_RectCadre().left);
        widths.push_back(dialog.Donne_Composition()->Width());
        dialog.OnPas(10);
        dialog.OnPas(2);
        return dialog.OnContinue();
    };
    page->Affecte_Dialogues(dialogs);
    page->OnMessage(CScanUserPage::MSG_DOUBLE_CLIC, 0, 0);
    page->OnMessage(CScanUserPage::MSG_DOUBLE_CLIC, static_cast<WPARAM>(last), 0);
    ASSERT_EQ(leftGaps.size(), 2u);
    std::int32_t offset = 0;
    ZSCAN_get_frame_offset(f.Handle(), 0, &offset);
    EXPECT_EQ(offset, 12);
    const int frame0 = strip.Item(0).image->Width();
    EXPECT_EQ(leftGaps[0], frame0 + CMissframingDial::ECART) << "a black gap of the frame's own width";
    // Gap, frame and next frame lie side by side with an ECART between them. With frames 300 wide
    // and an ECART of 10, the frame would start at 310 and the whole be 3 * 300 + 2 * 10 = 920
    // wide.
    EXPECT_EQ(widths[0], 3 * frame0 + 2 * CMissframingDial::ECART);
    const int frameLast = strip.Item(last).image->Width();
    const int previous = strip.Item(last - 1).image->Width();
    // Here the next frame is the missing one: its gap takes the last frame's width, while the
    // previous frame keeps its own.
    EXPECT_EQ(widths[1], previous + 2 * frameLast + 2 * CMissframingDial::ECART);
    EXPECT_EQ(strip.GetCount(), last + 1) << "Continue keeps the thumbnails";

    dialogs.decalage = [](CMissframingDial& dialog) { return dialog.OnOK(); };
    page->Affecte_Dialogues(dialogs);
    page->OnMessage(CScanUserPage::MSG_DOUBLE_CLIC, 1, 0);
    // The strip is already empty before a message is pumped; the new thumbnails come with the
    // messages that follow.
    EXPECT_EQ(strip.GetCount(), 0) << "OK frames the film again";
    ASSERT_TRUE(Pompe({0x8003, 0x8009}));
    EXPECT_EQ(f.recus.back(), 0x8003u);
}

TEST_F(ScanUserPageTest, ManualFramingSendsTheFramesOfTheFramingDialog)
{
    page->OnInitDialog();
    page->m_nTaille = 1;
    std::vector<int> limits;
    CScanUserPage::SDialogues dialogs;
    dialogs.cadrage = [&](const CDib& band, int minimum, int maximum, std::vector<std::int32_t>& frames)
    {
        limits = {band.Width() > 0, minimum, maximum};
        // Frames go back as pairs of start and end. A minimum of 300 would give 100 to 410 and
        // 1000 to 1310: two frames, both longer than the minimum, hence two thumbnails at the end.
        frames = {100, 100 + minimum + 10, 1000, 1000 + minimum + 10};
        return true;
    };
    page->Affecte_Dialogues(dialogs);
    page->OnPrescan();
    ASSERT_TRUE(Pompe({0x800B, 0x8003, 0x8009}));
    // The prescan halts at 0x800B, and the hook has run by the time Pompe returns. The frames it
    // gave lead to the second end, 0x8003.
    ASSERT_EQ(f.recus.back(), 0x800Bu);
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_EQ(limits[0], 1);
    EXPECT_LT(limits[1], limits[2]);
    EXPECT_EQ(page->m_strStatus, "Framing...");
    ASSERT_TRUE(Pompe({0x8003, 0x8009}));
    EXPECT_EQ(f.recus.back(), 0x8003u);
    EXPECT_EQ(strip.GetCount(), 2);
}

TEST_F(ScanUserPageTest, ALoginWithoutAdvancedScanNeverTouchesTheAdvancedKeys)
{
    ScriptedStartDialogs dialogs;
    // The login changes after the fixture built its first page, so that page, destroyed inside
    // Page(), also saves under the restricted login.
    CLoginManager::Donne_Instance()->SelectionneLogin("prod", "", dialogs);
    ASSERT_FALSE(CLoginManager::Donne_Instance()->EstAdvanceScanUser());
    platform::profile_write(Ini(), "SCAN_USER", "SAUVE16", "1");
    platform::profile_write(Ini(), "SCAN_USER", "CYCLE_SCAN", "1");
    platform::profile_write(Ini(), "CORRECT_SHARP_DIB_AFTER_AE", "enable_correct_sharp_dib_after_AE", "1");
    platform::profile_flush(Ini());
    Page();
    EXPECT_FALSE(page->m_bSauve16);
    EXPECT_FALSE(page->m_bSansArret);
    EXPECT_FALSE(CObjetsGlobaux::Instance().Corrections().Donne().bNetteteApresAE);
    page->m_nResolution = 2;
    page.reset();
    platform::profile_flush(Ini());
    // The page held false for this flag, so the 1 survives just because the key was not written.
    // Keys the test did not create must stay absent, while RESOLUTION is still saved for this
    // login.
    EXPECT_EQ(platform::profile_read(Ini(), "SCAN_USER", "SAUVE16").value_or(""), "1");
    EXPECT_FALSE(platform::profile_read(Ini(), "SCAN_USER", "SAUVE10"));
    EXPECT_FALSE(platform::profile_read(Ini(), "FolderBuilder", "Prefix"));
    EXPECT_EQ(platform::profile_read(Ini(), "SCAN_USER", "RESOLUTION").value_or(""), "2");
    Page();
}

// How much the edges of a picture steepen in another scan of it: the steps between neighbouring grey
// levels along the rows, summed over the first picture's steps of 8 to 47 levels, in the second over
// the first. The after-AE sharpening works on each pixel's 3 x 3 neighbourhood and fades out as a
// pixel's difference from its neighbours nears the strength 80: it steepens such edges and leaves
// gentle gradients, smooth patterns and the hardest edges as they are. A mean step over the whole
// picture, mostly smooth, hides it behind whatever else differs between two scans.
double Raidissement(const testsupport::GreyPicture& avant, const testsupport::GreyPicture& apres)
{
    // The upper bound is exclusive. A step from 100 to 120 that becomes 100 to 130 adds 20 to pas
    // and 30 to pasApres, a ratio of 1.5; steps of 5 or 60 in the first picture are skipped.
    constexpr int BORD_MIN = 8;
    constexpr int BORD_MAX = 48;
    double pas = 0.0;
    double pasApres = 0.0;
    // The first picture alone chooses the pixels and the second is read at the same coordinates,
    // so both need the same size. x starts at 1 because a step looks at the left neighbour.
    for (int y = 0; y < avant.height; ++y)
        for (int x = 1; x < avant.width; ++x)
            if (const int marche = std::abs(avant.At(x, y) - avant.At(x - 1, y));
                marche >= BORD_MIN && marche < BORD_MAX)
            {
                pas += marche;
                pasApres += std::abs(apres.At(x, y) - apres.At(x - 1, y));
            }
    // With no step in range the result is 0 instead of a division by zero.
    return pas > 0.0 ? pasApres / pas : 0.0;
}

TEST_F(ScanUserPageTest, AnAfterAeSharpeningShowsInTheSavedImageAndAChangeDuringAScanWaitsForTheNext)
{
    page->OnInitDialog();
    page->m_nResolution = 2;
    // Prescan and Scan are called bare because the ASSERT macros return without a value and cannot
    // be used in a lambda that returns a picture. An unreadable file gives a default picture,
    // which the width check below is there to catch.
    auto scanOne = [&]
    {
        Prescan();
        bande.SetImageMark(1, true);
        Scan();
        return testsupport::ReadGreyPicture(Jpegs(page->m_strDossier.substr(1)).back().string())
            .value_or(testsupport::GreyPicture{});
    };
    CObjetsGlobaux::Instance().Corrections().Affecte_Drapeaux(false, false);
    const testsupport::GreyPicture plain = scanOne();
    ASSERT_GT(plain.width, 0);
    // Scanning again does not steepen the edges by itself, so a later rise can be put down to the
    // sharpening.
    EXPECT_DOUBLE_EQ(Raidissement(plain, scanOne()), 1.0) << "two plain scans of one frame agree";
    CCorrectionsImage::SCopie sharp = CObjetsGlobaux::Instance().Corrections().Donne();
    sharp.nettete.Affecte_Sharpness(30);
    sharp.bNetteteApresAE = true;
    CObjetsGlobaux::Instance().Corrections().Affecte(sharp);
    const double sharpened = Raidissement(plain, scanOne());
    EXPECT_GT(sharpened, 1.3);

    // Switched off as the scan starts: the scan keeps what held at its start.
    ASSERT_NO_FATAL_FAILURE(Prescan());
    bande.SetImageMark(1, true);
    // OnScan is called without the Scan helper because the flags must change after the start and
    // before the messages are pumped. If the running scan took up the change, the ratio would fall
    // back towards 1.0, far outside the 0.01 allowed below.
    page->OnScan();
    CObjetsGlobaux::Instance().Corrections().Affecte_Drapeaux(false, false);
    ASSERT_TRUE(Pompe({0x8005, 0x8009}));
    const auto kept = testsupport::ReadGreyPicture(Jpegs(page->m_strDossier.substr(1)).back().string());
    ASSERT_TRUE(kept);
    EXPECT_NEAR(Raidissement(plain, *kept), sharpened, 0.01);
}

class ScanUserPage120Test : public ScanUserPageTest
{
  protected:
    // The base class gets no film name and builds its page before this body runs, so the page
    // meets the carrier and film later, from OnInitDialog on.
    ScanUserPage120Test() : ScanUserPageTest(nullptr)
    {
        f.r.Sim().InsertCarrier(scannersim::SimCarrier::Film120);
        f.r.LoadFilm("120-neg-12");
        Sleep(2000);
    }
};

TEST_F(ScanUserPage120Test, A120FilmShowsItsDetectedFrameSizeAndOffersEvery120Size)
{
    page->OnInitDialog();
    EXPECT_EQ(page->m_strPasseVue, "120") << "no size before a prescan read the film";
    EXPECT_TRUE(page->m_bTailleVisible);
    // Order counts in this comparison: 6 x 6 stands before 4.5 x 6 although its value is higher.
    // m_nTaille holds the value, not the position.
    const std::vector<std::pair<std::string, int>> tailles{{"Auto", 0},    {"Custom", 1}, {"6 x 6", 3},
                                                           {"4.5 x 6", 2}, {"7 x 6", 4},  {"8 x 6", 5},
                                                           {"9 x 6", 6},   {"11 x 6", 7}, {"17 x 6", 8}};
    EXPECT_EQ(page->m_Tailles, tailles);
    EXPECT_EQ(page->m_nTaille, 0);

    ASSERT_NO_FATAL_FAILURE(Prescan());
    ASSERT_FALSE(page->m_strCodeBarre.empty());
    page->OnPassePoll();
    ZSCANDibSize dimensions{};
    ZSCAN_get_theorical_dib_size(f.Handle(), static_cast<ZSCANResolution>(page->m_nResolution), &dimensions);
    // Unlike the 135 title, this one ends without the bar code, although the prescan did read one.
    EXPECT_EQ(page->m_strPasseVue, "[6x6 : " + std::to_string(dimensions.width) + "x" +
                                       std::to_string(dimensions.height) + "] 120");
}

// An APS cartridge whose pictures carry their print format: from the camera record of the
// magnetic track, or from the optical marks alone when the track has none.
struct CartoucheAps
{
    const char* film;
    const char* formats; // C, H or P per picture
    // The exposure count in this text equals the number of letters in formats, 15 and 25.
    const char* codeBarre;
};

class ScanUserPageApsTest : public ScanUserPageTest, public ::testing::WithParamInterface<CartoucheAps>
{
  protected:
    ScanUserPageApsTest() : ScanUserPageTest(nullptr)
    {
        f.r.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
        f.r.LoadFilm(GetParam().film);
        f.r.Sim().SetCartridge(true);
        Sleep(2000);
    }
};

TEST_P(ScanUserPageApsTest, EachThumbnailShowsThePrintFormatOfItsPicture)
{
    page->OnInitDialog();
    EXPECT_EQ(page->m_strPasseVue, "APS");
    EXPECT_FALSE(page->m_bTailleVisible);
    ASSERT_NO_FATAL_FAILURE(Prescan());
    EXPECT_EQ(page->m_strCodeBarre, GetParam().codeBarre);
    // The count is asserted first because the loop uses the strip's index on the string; more
    // thumbnails than letters would read past its end.
    const auto verifieFormats = [this]
    {
        const std::string formats = GetParam().formats;
        ASSERT_EQ(strip.GetCount(), static_cast<int>(formats.size()));
        for (int i = 0; i < strip.GetCount(); ++i)
        {
            const char lettre = formats[static_cast<std::size_t>(i)];
            // C is 3:2 or 1.5, H is 16:9 or about 1.78, and the remaining letter, P, is 3:1.
            const float attendu = lettre == 'C' ? 3.0f / 2 : lettre == 'H' ? 16.0f / 9 : 3.0f;
            EXPECT_FLOAT_EQ(strip.Item(i).format, attendu) << "picture " << i << " " << lettre;
        }
    };
    verifieFormats();

    // Framed again, the film keeps its pictures and the page reads their formats again.
    CScanUserPage::SDialogues dialogs;
    dialogs.decalage = [](CMissframingDial& dialog) { return dialog.OnOK(); };
    page->Affecte_Dialogues(dialogs);
    page->OnMessage(CScanUserPage::MSG_DOUBLE_CLIC, 1, 0);
    ASSERT_TRUE(Pompe({0x8003, 0x8009}));
    ASSERT_EQ(f.recus.back(), 0x8003u);
    verifieFormats();
}

INSTANTIATE_TEST_SUITE_P(
    Cartouches, ScanUserPageApsTest,
    ::testing::Values(CartoucheAps{"aps-chp-15-magnetic", "CHPHHCPHCHPPHCH", "045-678, 15 exp"},
                      CartoucheAps{"aps-chp-25-optical", "PCHHCPHCCHPHCPPHCHHPCCHPH", "123-456, 25 exp"}));

} // namespace
