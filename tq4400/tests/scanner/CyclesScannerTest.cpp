/*
 * Exercises the scanner object's prescan, edge code, scan and reframing launches, plus the
 * accessors that serve their results. A test worker records the photos, option and number of
 * starts it receives, a fake analysis answers the host callbacks, and errors are read back from a
 * test window's message queue. A typical test prepares documents, a strip or a carrier, launches a
 * cycle and compares what the worker was handed. The worker does not go on to the next step by
 * itself, so a test that needs the prescan after the edge code pass calls LancePrescan.
 */
#include "ScannerObjetTestSupport.h"

#include "carriers/PasseVue.h"
#include "platform/global_memory.h"
#include "platform/thread.h"
#include "rasterlib/Dib.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace
{

// The host's analysis: it counts what it is asked and refuses what the test says.
struct AnalyseCycle
{
    bool ordreOuvert = false;
    bool refuseOrdre = false;
    bool refuseRendu = false;
    int nbOuvertures = 0;
    int nbFermetures = 0;
    int nbRendus = 0;
    GIAOpenOrderParam dernierOrdre{};
    // Lets a test act at the one moment when the prescan is under way and holds its lock.
    std::function<void()> pendantOuverture; // run as the order opens, the cycle lock held

    // The callbacks are captureless lambdas, so they find their object through the context
    // pointer. The returned structure therefore points at this object and must not be used after
    // it is gone.
    _GIAInterface Interface()
    {
        _GIAInterface gia{};
        gia.pContext = this;
        gia.cbIsOrderOpened = [](void* c, bool* ouvert)
        {
            *ouvert = static_cast<AnalyseCycle*>(c)->ordreOuvert;
            return true;
        };
        gia.cbCloseOrder = [](void* c, GIACloseOrderParam*)
        {
            ++static_cast<AnalyseCycle*>(c)->nbFermetures;
            return true;
        };
        gia.cbOpenOrder = [](void* c, GIAOpenOrderParam* ordre)
        {
            // The order is recorded and marked open before the answer is given, so a refused order
            // still leaves its parameters in dernierOrdre and still runs the hook.
            auto* a = static_cast<AnalyseCycle*>(c);
            ++a->nbOuvertures;
            a->dernierOrdre = *ordre;
            a->ordreOuvert = true;
            if (a->pendantOuverture)
                a->pendantOuverture();
            return !a->refuseOrdre;
        };
        gia.cbRenderPrescan = [](void* c, int, GIAPrescanRenderParam*, ALGImage* image)
        {
            auto* a = static_cast<AnalyseCycle*>(c);
            ++a->nbRendus;
            // The image may be absent here. The fill value 0x40 differs from the 0x20 of the
            // unrendered callback, so a test can tell from one byte which of the two produced a
            // bitmap.
            if (image && image->pPixels)
                std::memset(image->pPixels, 0x40, image->nByteSize);
            return !a->refuseRendu;
        };
        gia.cbUnrenderedPrescan = [](void*, int, ALGImage* image)
        {
            std::memset(image->pPixels, 0x20, image->nByteSize);
            return true;
        };
        return gia;
    }
};

class Cycles : public ::testing::Test
{
  protected:
    // The scan refused before anything started: its error posted to the host, the worker never started.
    void ScanRefuseAvantTout()
    {
        // For use before the test has started any cycle: nbDemarrages is expected to be 0, and a
        // successful launch would already have raised it. Reading the message also takes it off
        // the queue, so the helper can be called several times in a row.
        EXPECT_FALSE(Scanner().Scan());
        const auto message = Message();
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->wParam, 0xC011u);
        EXPECT_EQ(Travailleur().nbDemarrages, 0);
    }
    void SetUp() override
    {
        // Prescan refuses to run without a current carrier, so each test starts with carrier 0 and
        // changes it if needed.
        Scanner().Affecte_PasseVueCourante(Scanner().Donne_GestionDonnees()->Donne_PasseVue(0));
        m_Gia = m_Analyse.Interface();
    }

    CScannerTq4400& Scanner() { return m_Scanner.Scanner(); }
    CTravailleurDeTest& Travailleur() { return m_Scanner.Travailleur(); }

    // Appends nb records to the scanner's list, then selects the given indices. The indices count
    // from the start of the whole list, not from the first record added here, and the records must
    // exist before they are selected.
    void Documents(int nb, std::initializer_list<int> selectionnes = {})
    {
        for (int i = 0; i < nb; ++i)
        {
            auto document = std::make_unique<CPhotoPrescan>();
            document->Cadre.nLargeur = 30;
            document->Cadre.dwHauteur = 20;
            Scanner().Donne_vPhotosPrescan().push_back(std::move(document));
        }
        for (int i : selectionnes)
            Scanner().Affecte_EtatSelection(i, true);
    }

    // A kept prescan strip of the given length along the film, 4 pixels across.
    void Bande(int longueur)
    {
        // One 32-bit word per pixel, with the 4 pixels across the film stored side by side: pixel
        // (across, along) is at across + 4 * along. A length of 100 takes 400 words.
        SDescripteurImage bande;
        bande.nLargeur = 4;
        bande.dwHauteur = longueur;
        bande.pPixels = AlloueMots(static_cast<std::size_t>(4 * longueur));
        std::fill_n(bande.pPixels, static_cast<std::size_t>(4 * longueur), 0u);
        Scanner().Affecte_BufferPrescan(&bande);
    }

    std::vector<std::pair<eTypePhoto, int>> Photos()
    {
        // Keeps just the type and document index, in the order the worker received them, so a
        // whole launch compares in one expectation. A new launch replaces the previous list
        // instead of adding to it.
        std::vector<std::pair<eTypePhoto, int>> v;
        for (const auto& p : Travailleur().photos)
            v.emplace_back(p.type, p.indexDocument);
        return v;
    }

    std::optional<MSG> Message()
    {
        // Takes the oldest message off the queue, so a later check for an empty queue sees only
        // what was posted since.
        return platform::WindowRegistry::instance().peek(m_Scanner.Fenetre(), true);
    }

    ScannerSimule m_Scanner;
    AnalyseCycle m_Analyse;
    _GIAInterface m_Gia{};
};

using P = std::pair<eTypePhoto, int>;

} // namespace

TEST_F(Cycles, APrescanWhileACycleRunsIsRefusedWithoutAMessage)
{
    Travailleur().cycleEnCours = true;
    EXPECT_FALSE(Scanner().Prescan(&m_Gia));
    EXPECT_FALSE(Message().has_value());
    EXPECT_TRUE(ContientTrace(
        m_Scanner.Textes(), "#WRN ScanTq4400 Prescan / Cycle en cours, impossible d'en relancer un nouveau"));
    // A missing interface is refused as well, still with the cycle marked as running.
    EXPECT_FALSE(Scanner().Prescan(nullptr));
}

// A thread waiting for the cycle lock counts as blocked for the virtual clock: the holder's pause of a
// minute passes at once instead of holding time until the clock gives up on the waiter.
TEST_F(Cycles, AThreadWaitingForTheCycleLockLetsTheHoldersPausePass)
{
    // A clock that never gives up on a registered thread it does not see waiting.
    platform::VirtualClock horloge(0, platform::VirtualClock::defaultWallStart(), std::chrono::hours(1));
    platform::ScopedClock installee(horloge);
    // Empty until the hook fills it: the second thread must not start before the first one holds
    // the cycle lock, or it could get the lock itself.
    std::optional<platform::Thread> attente;
    std::atomic<bool> enPause{false};
    std::atomic<bool> pauseFinie{false};
    std::atomic<std::uint64_t> reveilsAvant{0};
    std::uint64_t dureePause = 0;
    m_Analyse.refuseOrdre = true; // the prescan ends with the hook
    m_Analyse.pendantOuverture = [&]
    {
        attente.emplace(
            [&]
            {
                // Without an interface this prescan fails in any case; it is called for its wait
                // on the lock.
                EXPECT_FALSE(Scanner().Prescan(nullptr));
                return DWORD{0};
            });
        const std::uint64_t debut = horloge.nowMs();
        // The wakeup count is stored before enPause is raised. The loop below reads it only once
        // enPause is true, and would otherwise measure from 0 and could take old wakeups for a
        // stalled pause.
        reveilsAvant = horloge.wakeups();
        enPause = true;
        Sleep(60000);
        // A plain integer is enough: the test reads it after joining the thread that writes it.
        dureePause = horloge.nowMs() - debut;
        pauseFinie = true;
    };
    platform::Thread detenteur(
        [&]
        {
            EXPECT_FALSE(Scanner().Prescan(&m_Gia));
            return DWORD{0};
        });
    // A pause that looks again and again at a time that does not move is stalled.
    while (!pauseFinie && !(enPause && horloge.wakeups() - reveilsAvant >= 20))
        std::this_thread::yield();
    // Kept once, before time is pushed by hand. The pause also ends after a push, and pauseFinie
    // alone would then no longer tell whether it had passed without help.
    const bool vue = pauseFinie;
    EXPECT_TRUE(vue) << "the pause waited for the thread blocked on the cycle lock";
    // Otherwise time is pushed by hand until the holder lets go.
    while (!vue && !detenteur.finished())
    {
        // Steps of one second: a pause of 60000 ms needs about 60 of them, with a yield after each
        // so that the holder can run.
        horloge.advance(std::chrono::seconds(1));
        std::this_thread::yield();
    }
    // The holder is joined first, because it is the thread that fills attente and the one whose
    // lock the waiter needs.
    detenteur.join();
    attente.reset();
    if (vue)
    {
        EXPECT_EQ(dureePause, 60000u);
    }
}

TEST_F(Cycles, APrescanNeedsACarrierAndAnAnalysisThatOpensTheOrder)
{
    Scanner().Affecte_PasseVueCourante(nullptr);
    EXPECT_FALSE(Scanner().Prescan(&m_Gia));
    // Carrier 2 gets past the carrier check, so this second failure comes from the analysis
    // refusing the order.
    Scanner().Affecte_PasseVueCourante(Scanner().Donne_GestionDonnees()->Donne_PasseVue(2));
    m_Analyse.ordreOuvert = true;
    m_Analyse.refuseOrdre = true;
    EXPECT_FALSE(Scanner().Prescan(&m_Gia));
    EXPECT_EQ(m_Analyse.nbFermetures, 1);           // the open order was closed first
    EXPECT_EQ(m_Analyse.dernierOrdre.nDocument, 1); // 120 film
    const auto message = Message();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, WM_APP + 6);
    // A refused order is reported to the host, with the error code in wParam.
    EXPECT_EQ(message->wParam, 0xC009u);
    EXPECT_EQ(message->lParam, 5);
}

TEST_F(Cycles, PositiveOr135BlackAndWhiteFilmSkipsTheEdgeCodePass)
{
    // Media 2 goes straight to the prescan in a single start, and reaches the analysis as nMedia
    // 1: the two numberings differ.
    Scanner().Affecte_Media(2);
    ASSERT_TRUE(Scanner().Prescan(&m_Gia));
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Prescan, 0}}));
    EXPECT_EQ(Travailleur().nbDemarrages, 1);
    EXPECT_EQ(m_Analyse.dernierOrdre.nMedia, 1);
}

TEST_F(Cycles, TheEdgeCodePassRunsAtMiddlePrescanAndThePrescanAtHighAgain)
{
    // The edge code pass switches the current resolution from 3 to 4, so the chosen 3 has to be
    // remembered and put back when the prescan itself is launched. Losing it would run the prescan
    // at the wrong resolution.
    Scanner().Affecte_Resolution(3);
    Scanner().Affecte_TailleDocument(1);
    ASSERT_TRUE(Scanner().Prescan(&m_Gia));
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::PrePrescan, 0}}));
    EXPECT_EQ(Scanner().Donne_Resolution(), 4);
    EXPECT_TRUE(Scanner().EstCycleDxEnCours());
    EXPECT_EQ(Travailleur().option, 2);

    ASSERT_TRUE(Scanner().LancePrescan()); // as the worker does after the pass
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Prescan, 0}}));
    EXPECT_EQ(Scanner().Donne_Resolution(), 3);
    EXPECT_FALSE(Scanner().EstCycleDxEnCours());
}

TEST_F(Cycles, AScanWalksTheSelectedDocumentsInTheMotorsDirection)
{
    Documents(5, {0, 2, 4});
    Scanner().Affecte_Resolution(1);
    ASSERT_TRUE(Scanner().Scan());
    // The selection is 0, 2, 4, yet the list runs downwards; ordre counts the position in the
    // walk, so document 4 has ordre 0.
    EXPECT_EQ(Photos(),
              (std::vector<P>{{eTypePhoto::Scan, 4}, {eTypePhoto::Scan, 2}, {eTypePhoto::Scan, 0}}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Travailleur().photos[i].ordre, i);

    // This is a local copy, so the changed direction has no effect until it is stored back. The
    // selection survives the first scan, which lets the second show the same three documents the
    // other way round, now as infrared photos.
    ConsignesPV interieur = Scanner().Donne_GestionDonnees()->Donne_ConsignesPV(1, 0);
    interieur.dwDirection = 2;
    Scanner().Donne_GestionDonnees()->Affecte_ConsignesPV(1, 0, interieur);
    Scanner().Affecte_EtatSpk(true, 2);
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_EQ(Photos(),
              (std::vector<P>{{eTypePhoto::ScanIR, 0}, {eTypePhoto::ScanIR, 2}, {eTypePhoto::ScanIR, 4}}));
}

TEST_F(Cycles, AnEncoderCalibrationScanIsOnePhotoWhateverTheSelection)
{
    // Nothing is selected, and the calibration still gets its one photo, with index 0.
    Documents(2);
    Scanner().Affecte_ModeCalibration(1);
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::ScanCodeur, 0}}));
}

TEST_F(Cycles, AScanWhosePhotosWouldShareAFileIsRefusedBeforeAnythingStarts)
{
    testsupport::TempFolder sortie("noms_communs");
    const std::string dossier = (sortie.path() / "photos").string();
    Documents(3, {0, 2});
    struct Cas
    {
        const char* quoi;
        std::string motif;
    };
    // With the first pattern documents 0 and 2 would both be written to scan.jpg. The second does
    // contain a number, but one padded to 999999999 digits, far beyond what a file name can hold.
    for (const Cas& c : {Cas{"no number", dossier + "/scan.jpg"},
                         Cas{"a number no name holds", dossier + "/scan%0999999999d.jpg"}})
    {
        SCOPED_TRACE(c.quoi);
        Scanner().Affecte_FormatNomImage(true, c.motif.c_str());
        ScanRefuseAvantTout();
        EXPECT_TRUE(Travailleur().photos.empty());
        EXPECT_NE(m_Scanner.Sim().State().mode, 10) << "the scanner never went into its scan mode";
        EXPECT_FALSE(std::filesystem::exists(dossier)) << "nothing was made";
    }

    // A number of any width a name holds gives each photo its own file.
    Scanner().Affecte_FormatNomImage(true, (dossier + "/scan%070d.jpg").c_str());
    // Padding to 70 digits is unusual but fits in a name, so the width alone is no reason to
    // refuse.
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_FALSE(Message().has_value());
    // Upwards this time: the resolution was left at its default, whereas the test that walks
    // downwards sets it to 1.
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Scan, 0}, {eTypePhoto::Scan, 2}}));
    EXPECT_NE(Scanner().CheminImageScannee(0), Scanner().CheminImageScannee(2));

    // One photo alone never shares its file.
    Scanner().Affecte_EtatSelection(2, false);
    Scanner().Affecte_FormatNomImage(true, (dossier + "/scan.jpg").c_str());
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Scan, 0}}));
}

TEST_F(Cycles, TwoSpellingsOfOneFileAreOneFileForTheScan)
{
    testsupport::TempFolder sortie("une_orthographe");
    const std::filesystem::path dossier = sortie.path() / "photos";
    // The numbered folders must exist for the ".." after them to lead back to the photos folder.
    for (const char* lot : {"0", "2"})
        std::filesystem::create_directories(dossier / lot);
    Documents(3, {0, 2});
    // "0/../scan.jpg" and "2/../scan.jpg": two texts, one file.
    Scanner().Affecte_FormatNomImage(true, (dossier / "%d/../scan.jpg").c_str());
    ScanRefuseAvantTout();
    // The trace names the photo that collides, document 2, in its own spelling rather than the
    // shared path.
    EXPECT_TRUE(ContientTrace(m_Scanner.Textes(), "Scan / deux photos auraient le même fichier : " +
                                                      (dossier / "2/../scan.jpg").string()));
    EXPECT_FALSE(std::filesystem::exists(dossier / "%d")) << "nothing was made";
}

TEST_F(Cycles, AScanWhosePhotosCannotAllBeNamedIsRefusedBeforeAnythingStarts)
{
    testsupport::TempFolder sortie("noms_impossibles");
    const std::string dossier = (sortie.path() / "photos").string();
    Documents(3, {0, 2});
    // Numbering starts at 9, so the selected documents 0 and 2 become photos 9 and 11, one digit
    // and two digits long.
    Scanner().Affecte_IndexPremierDocument(9);
    struct Cas
    {
        std::string motif;
        const char* raison;
    };
    // Photos 9 and 11: the second's name is one character too long with the temporary's suffix (".XXXXXX").
    const std::string presque = std::string(247, 'n');
    // The first pattern puts the number in a folder name, which is refused. In the second, 247
    // letters plus "9" make 248 characters, the most allowed, while 247 plus "11" make 249. The 7
    // characters of the temporary suffix bring 248 to 255, the usual limit for one file name.
    for (const Cas& c : {Cas{dossier + "/lot%d/scan.jpg", "(numéro dans le dossier : "},
                         Cas{dossier + "/" + presque + "%d", "(nom de 249 caractères, 248 au plus : "}})
    {
        SCOPED_TRACE(c.motif);
        Scanner().Affecte_FormatNomImage(true, c.motif.c_str());
        ScanRefuseAvantTout();
        EXPECT_TRUE(ContientTrace(m_Scanner.Textes(),
                                  std::string("Scan / photos sans nom de fichier possible ") + c.raison));
        EXPECT_FALSE(std::filesystem::exists(dossier)) << "nothing was made";
    }

    // Without the third photo every name fits.
    Scanner().Affecte_EtatSelection(2, false);
    // The long pattern is still set: photo 9 alone gives exactly 248 characters.
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Scan, 0}}));
}

TEST_F(Cycles, AScanReleasesTheStripSoReframingAfterItFails)
{
    Documents(2, {1});
    Bande(100);
    // Reframing works on the kept strip, so it succeeds here and hands the worker a single cutting
    // job.
    ASSERT_TRUE(Scanner().RecalculateFraming(false));
    EXPECT_EQ(Photos(), (std::vector<P>{{eTypePhoto::Decoupeur, 0}}));
    EXPECT_EQ(Travailleur().option, 1);
    ASSERT_TRUE(Scanner().Scan());
    EXPECT_EQ(Scanner().Donne_BufferPrescan(), nullptr);
    // With the strip gone there is nothing left to cut again, and the host is told by a message as
    // well as by the return value.
    EXPECT_FALSE(Scanner().RecalculateFraming(false));
    const auto message = Message();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->wParam, 0xC011u);
    EXPECT_EQ(Scanner().Donne_NbDocuments(), 2); // the records stay readable
}

TEST_F(Cycles, HostFramePositionsAreSortedAndMustLieOnTheStrip)
{
    Bande(100);
    // Start and end pairs, given out of order: 50 to 80, then 10 to 40. The worker must get them
    // sorted by start.
    const std::int32_t positions[] = {50, 80, 10, 40};
    ASSERT_TRUE(Scanner().Affecte_PositionsFrames(2, positions));
    ASSERT_EQ(Travailleur().photos.size(), 1u);
    EXPECT_EQ(Travailleur().photos[0].positions, (std::vector<std::pair<int, int>>{{10, 40}, {50, 80}}));
    EXPECT_EQ(Travailleur().option, 3);

    // On a strip of length 100 the last position is 99, so 100 is already outside. The other two
    // cases are an end before its start and a negative start.
    for (const auto& mauvaises : {std::vector<std::int32_t>{10, 100}, std::vector<std::int32_t>{40, 10},
                                  std::vector<std::int32_t>{-1, 10}})
    {
        // The accepted call above already counted one start, so the counter is cleared before each
        // refusal.
        Travailleur().nbDemarrages = 0;
        EXPECT_FALSE(Scanner().Affecte_PositionsFrames(1, mauvaises.data()));
        EXPECT_EQ(Travailleur().nbDemarrages, 0);
    }
    // Bad positions are reported through the return value alone; nothing is posted to the host.
    EXPECT_FALSE(Message().has_value());
}

TEST_F(Cycles, DocumentResultsAnswerNothingForABadIndex)
{
    Documents(2);
    CPhotoPrescan* document = Scanner().Donne_PhotoPrescan(1);
    document->bAnalyse = true;
    document->fValeur = 2.5f;
    document->nAspectAps = 0;
    // All eight low flags are set so that the expected 0xC3 shows which ones get through: bits 0,
    // 1, 6 and 7 are kept, and bits 2 to 5 are cleared.
    document->CodeBarre.dwFlags = 0xFF;
    document->CodeBarre.bBeginLeft = 7;
    document->CodeBarre.bSemiFrame = 9;
    EXPECT_TRUE(Scanner().Donne_Imprimabilite(1));
    EXPECT_EQ(Scanner().Donne_ValeurPhotoPrescan(1), 2.5);
    EXPECT_EQ(Scanner().Donne_ParOptiqueAps(1), 1);
    EXPECT_EQ(Scanner().Donne_ParOptiqueAps(2), 3);
    std::uint8_t code[28];
    Scanner().Donne_CodeBarreDocument(code, 1);
    std::uint32_t lu = 0;
    std::memcpy(&lu, code, 4);
    EXPECT_EQ(lu, 0xC3u);
    EXPECT_EQ(code[4], 7);
    EXPECT_EQ(code[12], 9);
    // The array still holds the previous answer, so 28 zeros prove that a bad index clears the
    // whole record instead of leaving it untouched.
    Scanner().Donne_CodeBarreDocument(code, 5);
    EXPECT_EQ(std::count(code, code + 28, 0), 28);
    EXPECT_FALSE(Scanner().Affecte_EtatSelection(-1, true));
    // Two documents make 0 and 1 the valid indices. Index 2 is ignored with a warning, and reading
    // it back gives 0.
    Scanner().SetImageFramingOffset(2, 5);
    EXPECT_EQ(Scanner().GetImageFramingOffset(2), 0);
    EXPECT_TRUE(ContientTrace(m_Scanner.Textes(),
                              "#WRN ScanTq4400 SetImageFramingOffset : index trop grand (2 >= 2)"));
}

TEST_F(Cycles, TheFilmBarcodeRecordIsCutFromTheKeptOne)
{
    std::uint8_t record[72] = {};
    // Pairs of byte offset and value. Output word i, from 1 on, comes from byte 28 + 4 * i: offset
    // 32 gives word 1 and offset 68 gives word 10. Word 0 comes from offset 4 instead.
    const std::uint32_t mots[][2] = {{4, 0xFFFF}, {32, 11}, {44, 14}, {48, 0x51},
                                     {52, 0x62},  {56, 1},  {64, 3},  {68, 40}};
    for (const auto& [position, valeur] : mots)
        std::memcpy(record + position, &valeur, 4);
    Scanner().Affecte_BarCodeInfo(record);
    std::uint32_t sortie[11] = {};
    Scanner().GetBarCodeInfo(sortie);
    // The source word was 0xFFFF, so this is the mask itself: bits 2 to 5, 8 and 9 are kept.
    EXPECT_EQ(sortie[0], 0x33Cu);
    EXPECT_EQ(sortie[1], 11u);
    EXPECT_EQ(sortie[4], 14u);
    EXPECT_EQ(sortie[5], 0x51u);
    EXPECT_EQ(sortie[6], 0x62u);
    EXPECT_EQ(sortie[7], 1u);
    EXPECT_EQ(sortie[9], 3u);
    EXPECT_EQ(sortie[10], 40u);
}

TEST_F(Cycles, TheStripBitmapIsFlippedAndItsAnalysedFormBrightened)
{
    Bande(3);
    // The test writes straight into the strip the scanner keeps, so the bitmaps asked for below
    // show these values.
    std::uint32_t* pixels = const_cast<std::uint32_t*>(Scanner().Donne_BufferPrescan()->pPixels);
    pixels[0] = 0xFFu << 2; // column 0, row 0: first component 255
    pixels[3] = 0u;         // column 0, row 3
    auto brut = Scanner().Donne_DibBandePrescan(false);
    ASSERT_NE(brut, nullptr);
    // The strip is 4 across and 3 along, and the bitmap is 3 wide and 4 high: the film's length
    // runs horizontally.
    EXPECT_EQ(brut->Width(), 3);
    EXPECT_EQ(brut->Height(), 4);
    EXPECT_EQ(brut->PixelPtrTopLeft(0, 3)[0], 255); // strip row 0 is the bottom row
    auto analyse = Scanner().Donne_DibBandePrescan(true);
    EXPECT_EQ(analyse->PixelPtrTopLeft(0, 3)[0], 255);
    // Row 3 of the strip is the top row. Its 0 becomes 1 in the analysed form, while 255 stays at
    // the maximum instead of wrapping round.
    EXPECT_EQ(analyse->PixelPtrTopLeft(0, 0)[0], 1);
}

TEST_F(Cycles, AnAnalysedPrescanBitmapIsRenderedAtEachRequest)
{
    Documents(1);
    ASSERT_TRUE(Scanner().Prescan(&m_Gia)); // keeps the analysis
    // Added again after the prescan. Index 1 answers null at the end, so the earlier record did
    // not stay in the list.
    Documents(1);
    for (int fois = 1; fois <= 2; ++fois)
    {
        HGLOBAL bloc = Scanner().Donne_DibPrescanDocument(0, true);
        ASSERT_NE(bloc, nullptr);
        CDib dib(bloc);
        EXPECT_EQ(dib.Width(), 30);
        EXPECT_EQ(dib.GetBits()[0], 0x40);
        GlobalFree(bloc);
        // The count follows the requests one for one: a rendered bitmap is not kept for the next
        // call.
        EXPECT_EQ(m_Analyse.nbRendus, fois);
    }
    HGLOBAL brut = Scanner().Donne_DibPrescanDocument(0, false);
    ASSERT_NE(brut, nullptr);
    EXPECT_EQ(CDib(brut).GetBits()[0], 0x20);
    GlobalFree(brut);
    EXPECT_EQ(Scanner().Donne_DibPrescanDocument(1, true), nullptr);
}

TEST_F(Cycles, ProgressIsPostedOnlyWhenItChanges)
{
    Scanner().Affecte_Progression(10);
    Scanner().Affecte_Progression(10);
    Scanner().Affecte_Progression(20);
    // Three calls, two messages: the repeated 10 posts nothing. The oldest message is read first,
    // hence 10 and not 20.
    EXPECT_EQ(platform::WindowRegistry::instance().pending(m_Scanner.Fenetre()), 2u);
    const auto message = Message();
    EXPECT_EQ(message->message, WM_APP + 8);
    EXPECT_EQ(message->lParam, 10);
}
