/*
 * Checks the sharpness page's stored settings and the dialog it leads to, from the pixel
 * arithmetic up to live acquisition on the simulated scanner. OnLancer starts a worker that
 * acquires lines and Dessine takes them over on the caller's side, while DessineTampon draws a
 * given buffer and needs no worker. The lines are realigned, passed through look-up tables and
 * rated in three parts, each with a current and a best figure. A worker failure arrives as a
 * window message, and OnErreurThread turns it into a box.
 */
#include "pages/NetteteRGBPage.h"

#include "RegistresCpu.h"
#include "pages/ReglageNetteteDial.h"

#include "ScanBenchRoot.h"

#include "toolbase/Ini.h"

#include <scannersim/SimLens.h>

#include "platform/window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

std::vector<std::uint8_t> Bytes(const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Lines of the display's width: bars of 16 pixels, green 800 and 80.
std::vector<std::uint8_t> Bars(std::uint32_t lines, int edge)
{
    // Widened before the multiplication, so the word count is computed in size_t rather than 32
    // bits.
    std::vector<std::uint32_t> words(std::size_t(lines) * CReglageNetteteDial::LARGEUR);
    for (std::size_t k = 0; k < words.size(); ++k)
    {
        const int x = int(k % CReglageNetteteDial::LARGEUR);
        // The bar width is the edge argument: with 16, pixels 0 to 15 are bright and 16 to 31
        // dark. x starts again on each line, so the bars stand upright and averaging lines does
        // not blur them. Red and blue stay at zero.
        words[k] = Word(0, (x / edge) % 2 == 0 ? 800 : 80, 0);
    }
    return Bytes(words);
}

class NetteteRGBPageTest : public ::testing::Test
{
  protected:
    NetteteRGBPageTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    std::unique_ptr<CReglageNetteteDial> Dialog(std::uint32_t lines = 60)
    {
        auto dialog = std::make_unique<CReglageNetteteDial>(scanner.get());
        dialog->Affecte_TimingsCCD({0, 5000, 1000, 3688, 8000, 8000, 8000, 0, 20, 9000});
        dialog->Affecte_ReglagesADC({100, 100, 100, 64, 64, 64});
        dialog->Affecte_TaillePM(lines, CReglageNetteteDial::LARGEUR);
        // The callback notes the request and starts nothing, so drawings happen where a test calls
        // for them. It captures the fixture, which must outlive the dialog.
        dialog->Affecte_Minuterie([this](bool on) { timer = on; });
        return dialog;
    }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    bool timer = false;
};

TEST_F(NetteteRGBPageTest, TheSettingsLiveInTheirSectionAndReachTheViewInOrder)
{
    {
        // The inner block destroys this page before the file is read, and OnKillActive has stored
        // its values by then; the second page below can have them from the ini file alone.
        CNetteteRGBPage page(scanner.get(), ini);
        EXPECT_EQ(page.m_NbLignes, 200u);
        EXPECT_EQ(page.m_TailleLigne, 2688u);
        page.m_DecalageVert = 8;
        page.m_Gains.dwOffsetB = 70;
        page.m_Timings.dwTgF = 9100;
        page.OnKillActive();
    }
    int stored = 0;
    // The default asked for is 0, unlike the three values stored, so a key that was not written
    // shows up as a mismatch.
    CIni().Donne(&stored, "DECAL_G", 0, "NETTETE", ini.c_str());
    EXPECT_EQ(stored, 8);
    CIni().Donne(&stored, "ADC_OFFSET_B", 0, "NETTETE", ini.c_str());
    EXPECT_EQ(stored, 70);
    CIni().Donne(&stored, "CCD_TG1F", 0, "NETTETE", ini.c_str());
    EXPECT_EQ(stored, 9100);
    CNetteteRGBPage again(scanner.get(), ini);
    EXPECT_EQ(again.m_DecalageVert, 8u);
    bool opened = false;
    again.Affecte_Dialogue([&] { opened = true; });
    again.OnLancerCycle();
    EXPECT_TRUE(opened);
}

TEST_F(NetteteRGBPageTest, RealignmentTakesEachFieldItsDelayFurtherOn)
{
    const std::vector<std::uint32_t> original = {Word(1, 2, 3),    Word(4, 5, 6),    Word(7, 8, 9),
                                                 Word(10, 11, 12), Word(13, 14, 15), Word(16, 17, 18)};
    struct Case
    {
        std::uint32_t start;
        std::array<std::uint32_t, 3> delays;
        std::vector<std::uint32_t> expected;
        std::uint32_t lines;
    };
    // A field of word k comes from word k + start + delay * 2. In the third case, start 1 and a
    // red delay of 1 give word 0 the red of word 3, which is 10, and the green of word 1, which is
    // 5. The line count is (6 - 1) / 2 = 2, the half line being dropped. A start of 7 lies beyond
    // the 6 words: no line, and nothing moved.
    const Case cases[] = {
        {0, {0, 0, 0}, original, 3},
        // Lines of 2: green one line on, blue two; past the end a field stays as it was.
        {0,
         {0, 1, 2},
         {Word(1, 8, 15), Word(4, 11, 18), Word(7, 14, 9), Word(10, 17, 12), Word(13, 14, 15),
          Word(16, 17, 18)},
         3},
        {1,
         {1, 0, 0},
         {Word(10, 5, 6), Word(13, 8, 9), Word(16, 11, 12), Word(10, 14, 15), Word(13, 17, 18),
          Word(16, 17, 18)},
         2},
        {7, {0, 0, 0}, original, 0},
    };
    for (const Case& c : cases)
    {
        // Realigne works in place, so each case needs its own copy of the original words.
        std::vector<std::uint32_t> words = original;
        EXPECT_EQ(CReglageNetteteDial::Realigne(words.data(), words.size(), c.start, c.delays, 2), c.lines);
        EXPECT_EQ(words, c.expected) << c.start << " " << c.delays[1];
    }
}

TEST_F(NetteteRGBPageTest, TrackBarPositionsMakeTheLookUpTables)
{
    const auto red32 = CReglageNetteteDial::Lut(CReglageNetteteDial::ROUGE, 32);
    const auto blue32 = CReglageNetteteDial::Lut(CReglageNetteteDial::BLEU, 32);
    const auto green480 = CReglageNetteteDial::Lut(CReglageNetteteDial::VERT, 480);
    const auto blue480 = CReglageNetteteDial::Lut(CReglageNetteteDial::BLEU, 480);
    // Red has 1024 entries and blue 4096, so position 32, the neutral one, divides red by 4 and
    // blue by 16 to reach the same 0 to 255.
    ASSERT_EQ(red32.size(), 1024u);
    ASSERT_EQ(blue32.size(), 4096u);
    for (const int v : {0, 3, 4, 517, 1023})
        EXPECT_EQ(red32[std::size_t(v)], v / 4) << v;
    for (const int v : {15, 16, 1000, 4095})
        EXPECT_EQ(blue32[std::size_t(v)], v / 16) << v;
    // Position 480 is a gain of 480 / 32 = 15, applied before the division is truncated: 67 * 15 /
    // 4 gives 251, where 67 / 4 * 15 in whole numbers would give 240. From 68 on, the result is
    // held at 255. For blue, 271 * 15 / 16 gives 254 and 272 gives 255.
    EXPECT_EQ(green480[67], 251);
    EXPECT_EQ(green480[68], 255);
    EXPECT_EQ(green480[1023], 255);
    EXPECT_EQ(blue480[271], 254);
    EXPECT_EQ(blue480[272], 255);
}

TEST_F(NetteteRGBPageTest, AFlatProfileGivesZeroAndAnEmptyBar)
{
    auto dialog = Dialog();
    auto flat = Bytes(std::vector<std::uint32_t>(60 * 2688, Word(500, 500, 500)));
    dialog->DessineTampon(flat);
    for (const auto& part : dialog->Donne_Parties())
    {
        EXPECT_EQ(part.texte, "0.00");
        // The best figure is zero here too, so the bar cannot be a plain quotient of the two: it
        // must read 0 and not the result of 0 / 0.
        EXPECT_EQ(part.Barre(), 0.0);
    }
    EXPECT_EQ(dialog->Donne_Affichage().PixelPtrTopLeft(5, 5)[1], 500 / 4);
}

TEST_F(NetteteRGBPageTest, TheBestFiguresOnlyGrowUntilATrackBarOrTheColourChanges)
{
    auto dialog = Dialog();
    auto sharp = Bars(60, 16);
    // Bars four times as wide have about a quarter of the edges, which lowers the figure while the
    // contrast stays the same.
    auto soft = Bars(60, 64);
    dialog->DessineTampon(sharp);
    const double best = dialog->Donne_Parties()[1].meilleure;
    // 895 / 16 edges in the measured fifths of a part, each 720 / 4.
    EXPECT_GT(best, 0);
    // The bar is the current figure over the best one; right after the first drawing they are
    // equal.
    EXPECT_EQ(dialog->Donne_Parties()[1].Barre(), 1.0);
    dialog->DessineTampon(soft);
    EXPECT_EQ(dialog->Donne_Parties()[1].meilleure, best);
    EXPECT_LT(dialog->Donne_Parties()[1].nettete, best);
    EXPECT_LT(dialog->Donne_Parties()[1].Barre(), 1.0);
    // Moving the track bars changes the look-up tables, so figures from before and after are not
    // comparable and the best one starts afresh. Without that, the soft bars would stay below the
    // sharp bars' best.
    dialog->OnPositions(40, 40, 40);
    dialog->DessineTampon(soft);
    EXPECT_LT(dialog->Donne_Parties()[1].meilleure, best);
    // Here the best figure is already zero before anything is drawn again: the change of colour
    // clears it by itself.
    dialog->OnCouleur(CReglageNetteteDial::ROUGE);
    EXPECT_EQ(dialog->Donne_Parties()[1].meilleure, 0);
    dialog->m_Moyenne = true;
    dialog->DessineTampon(soft);
    EXPECT_EQ(dialog->Donne_Parties()[1].texte, "0.00") << "no red in the lines";
}

TEST_F(NetteteRGBPageTest, TheWorkerAcquiresAndTheDrawingShowsTheLines)
{
    auto dialog = Dialog();
    const HWND window = platform::WindowRegistry::instance().create("sharpness");
    dialog->OnLancer(window);
    EXPECT_TRUE(timer);
    bool drawn = false;
    // Dessine returns false while the worker has no lines ready, so it is tried once per timer
    // period, at most 20 times.
    for (int tick = 0; tick < 20 && !drawn; ++tick)
    {
        platform::current_clock().sleep(std::chrono::milliseconds(CReglageNetteteDial::PERIODE_TIMER_MS));
        drawn = dialog->Dessine();
    }
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(r.Boxes().empty());
    dialog->OnStopper();
    EXPECT_FALSE(timer);
    EXPECT_FALSE(dialog->EstEnMarche());
    platform::WindowRegistry::instance().destroy(window);
}

TEST_F(NetteteRGBPageTest, AFailedReadReachesTheWindowAndItsBoxIsShownThere)
{
    auto dialog = Dialog();
    const HWND window = platform::WindowRegistry::instance().create("sharpness");
    // Set before the worker starts, so that its first pass meets the failure.
    r.Sim().FailReadChunk(1);
    dialog->OnLancer(window);
    const auto message = platform::WindowRegistry::instance().get(window, std::chrono::seconds(30));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, CReglageNetteteDial::WM_ERREUR_THREAD);
    EXPECT_TRUE(r.Boxes().empty()) << "no box from the worker";
    EXPECT_FALSE(dialog->EstEnMarche());
    // The worker only posts the message; the box and the stopping of the timer belong to this
    // handler, which runs on the caller's thread.
    dialog->OnErreurThread();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{
                             "Erreur USB/SCSI pendant le reglage nettete (GEN_Status_LectureDataScan)"});
    EXPECT_FALSE(timer);
    // The buffer was released after the failure.
    EXPECT_TRUE(dialog->Donne_Thread().DonneDonnees() != nullptr);
    // Gives back the buffer that the check above obtained, before the dialog is destroyed.
    dialog->Donne_Thread().LibereDonnees();
    platform::WindowRegistry::instance().destroy(window);
}

TEST_F(NetteteRGBPageTest, ClosingDuringAPassWaitsForTheWorker)
{
    auto dialog = Dialog();
    // Keeps the worker waiting inside a pass, so that the dialog is closed while it is still busy.
    r.Sim().SetNeverReady(true);
    const HWND window = platform::WindowRegistry::instance().create("sharpness");
    dialog->OnLancer(window);
    platform::current_clock().sleep(std::chrono::milliseconds(500));
    const std::uint64_t start = r.Sim().Now();
    // Refers to an object owned by the dialog, so it must not be used after the reset below.
    CReglageNetteteThread& worker = dialog->Donne_Thread();
    EXPECT_FALSE(worker.EstArrete());
    // The destructor returns once the worker has ended. The window is destroyed later, because the
    // worker still posts its time-out error to it; that is why the message is already there with a
    // wait of zero.
    dialog.reset();
    EXPECT_GE(r.Sim().Now() - start, 9000u) << "the pass ran to its time-out";
    const auto message = platform::WindowRegistry::instance().get(window, std::chrono::milliseconds(0));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, CReglageNetteteDial::WM_ERREUR_THREAD);
    platform::WindowRegistry::instance().destroy(window);
}

// The focus film's target under the line, its left, centre and right crosses sharp at lens positions
// -1, 0 and 1: as the lens sweeps, each part's figure peaks where its cross is in focus and falls away on
// either side, and its best figure is the one seen there.
TEST_F(NetteteRGBPageTest, SweepingTheLensPutsEachPartsBestFigureWhereItsCrossIsInFocus)
{
    r.LoadFilm("135-focus");
    ASSERT_TRUE(scanner->FL_Control_Lampe(12000, false, 0));
    ASSERT_TRUE(scanner->FL_Control_Position(3));
    ASSERT_TRUE(scanner->SRAM_Control_Ecriture_LutLin(4, 0));
    ASSERT_TRUE(scanner->MT_Control_PositionZero());
    ASSERT_TRUE(scanner->MT_Control_Position(500));
    // The carriage has been sent to zero and then to 500; the pause leaves time for the movement
    // before lines are taken.
    platform::current_clock().sleep(std::chrono::seconds(5));
    auto dialog = Dialog();
    // The line within the carrier's window, lit for 4000 ticks.
    dialog->Affecte_TimingsCCD({0, 5000, 1400, 4088, 5000, 5000, 5000, 0, 20, 9000});
    const HWND window = platform::WindowRegistry::instance().create("sharpness");
    dialog->OnLancer(window);

    constexpr std::uint8_t prnuStart = 0x7A;
    constexpr std::array<int, 3> sharpAt = {-1, 0, 1};
    for (const int colour :
         {CReglageNetteteDial::ROUGE, CReglageNetteteDial::VERT, CReglageNetteteDial::BLEU})
    {
        // Changing the colour clears the best figures, so those checked after the sweep belong to
        // this colour alone.
        dialog->OnCouleur(colour);
        std::map<int, std::array<double, 3>> figures;
        for (int position = -3; position <= 3; ++position)
        {
            scannersim::SimLens lens;
            // Blur grows by 0.4 per step away from the part's own focus: at position -3 the left
            // part gets 0.8, the centre 1.2 and the right 1.6.
            for (std::size_t k = 0; k < 3; ++k)
                lens.defocus[k] = 0.4 * std::abs(position - sharpAt[k]);
            // Counted once the lens has turned: an acquisition started before it may be read after it. The
            // second acquisition counted from here starts once the first, made through the lens, is read.
            r.Sim().SetLens(lens);
            const int started = r.ControlOrders(prnuStart);
            // Waits at most 600 times 100 ms; running out is caught by the assertion that follows,
            // which names the lens position.
            for (int wait = 0; wait < 600 && r.ControlOrders(prnuStart) < started + 2; ++wait)
                platform::current_clock().sleep(std::chrono::milliseconds(100));
            ASSERT_GE(r.ControlOrders(prnuStart), started + 2) << "no acquisition at " << position;
            // Drawn once per position, with its figures noted straight after. An additional
            // drawing could raise the best figure without leaving a trace in the map, and the
            // exact comparison after the sweep would fail.
            ASSERT_TRUE(dialog->Dessine());
            for (std::size_t k = 0; k < 3; ++k)
                figures[position][k] = dialog->Donne_Parties()[k].nettete;
        }
        for (std::size_t k = 0; k < 3; ++k)
        {
            const int focus = sharpAt[k];
            EXPECT_EQ(dialog->Donne_Parties()[k].meilleure, figures[focus][k]) << colour << " part " << k;
            // Each step away from the focus blurs the cross further, until its lines are gone.
            for (int position = -3; position <= 3; ++position)
            {
                const int away = std::abs(position - focus);
                // The neighbour one step closer to the focus, which lies within the swept
                // positions whenever away is above 0. At the focus itself the value has no meaning
                // and neither branch uses it.
                const int nearer = position + (position < focus ? 1 : -1);
                // The fall must be strict for two steps, up to a blur of 0.8. From the third step,
                // at 1.2, neighbouring figures may both have reached their floor, so equality is
                // accepted.
                if (away > 0 && away <= 2)
                {
                    EXPECT_LT(figures[position][k], figures[nearer][k])
                        << colour << " part " << k << " at " << position;
                }
                else if (away > 2)
                {
                    EXPECT_LE(figures[position][k], figures[nearer][k])
                        << colour << " part " << k << " at " << position;
                }
            }
        }
    }
    EXPECT_TRUE(r.Boxes().empty());
    dialog->OnStopper();
    platform::WindowRegistry::instance().destroy(window);
}

} // namespace
