/*
 * Checks the copying of files between the scanner's flash and the PC, and what is left on the PC
 * when a copy fails. A simulated scanner holds the flash files and records the commands it
 * receives, while the steps of the PC file's rewrite can be replaced by ones that fail or that
 * record flushes. The tests then compare file contents, leftover temporaries, commands and traces.
 * One test runs two scanners in two threads on the same PC file, and the last ones cover writing
 * to the flash.
 */
#include "ScannerObjetTestSupport.h"

#include "platform/durable_file.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"
#include "testsupport/FlushedRewrites.h"
#include "testsupport/LockWaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <thread>

namespace
{

namespace fs = std::filesystem;

using EtapesInstallees = platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps>;

// Fills the bytes with 3, 10, 17 and so on, modulo 256: index 36 gives 255 and index 37 wraps to
// 6. As 7 is odd, all 256 byte values occur before the pattern repeats, so line ends and zero
// bytes are part of each larger file.
std::vector<std::uint8_t> OctetsDeTaille(std::size_t taille)
{
    std::vector<std::uint8_t> v(taille);
    for (std::size_t i = 0; i < taille; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

// Keeps the flash read commands among those received, in their order, so that a test can count the
// chunks and see their lengths.
std::vector<std::string> Lectures(scannersim::SimScanner& sim)
{
    std::vector<std::string> lectures;
    for (const auto& texte : sim.ReceivedText())
        if (texte.rfind("STA B2 ", 0) == 0)
            lectures.push_back(texte);
    return lectures;
}

// The system's rewrite steps, one of which fails with an errno.
class EtapeEnEchec : public platform::RewriteSteps
{
  public:
    EtapeEnEchec(platform::RewriteStep etape, int erreur) : m_Etape(etape), m_Erreur(erreur) {}
    int write(int fd, std::string_view octets) override
    {
        // The chosen step returns its errno without doing the work; the other steps go through to
        // the real ones.
        return Echoue(platform::RewriteStep::Write) ? m_Erreur : RewriteSteps::write(fd, octets);
    }
    int flush(int fd) override
    {
        return Echoue(platform::RewriteStep::Flush) ? m_Erreur : RewriteSteps::flush(fd);
    }
    int close(int fd) override
    {
        // The descriptor is really closed before the error is reported, otherwise each failing
        // case would leave one open.
        const int ferme = RewriteSteps::close(fd);
        return Echoue(platform::RewriteStep::Close) ? m_Erreur : ferme;
    }
    int replace(const fs::path& de, const fs::path& vers) override
    {
        return Echoue(platform::RewriteStep::Replace) ? m_Erreur : RewriteSteps::replace(de, vers);
    }

  private:
    // Holds for each call of the chosen step, not just the first, so a retry would fail too.
    bool Echoue(platform::RewriteStep etape) const { return etape == m_Etape; }
    platform::RewriteStep m_Etape;
    int m_Erreur;
};

// What a transfer or a rewrite left beside the PC file: its own temporaries of any kind.
std::vector<std::string> Temporaires(const std::string& chemin)
{
    std::vector<std::string> restes;
    // Searches the folder of the PC file without going into subfolders. Both the temporaries of a
    // rewrite and files ending in .flash count, and the tests expect an empty list.
    for (const auto& entree : fs::directory_iterator(fs::path(chemin).parent_path()))
    {
        const fs::path nom = entree.path().filename();
        if (platform::is_rewrite_temporary(nom) || nom.extension() == ".flash")
            restes.push_back(nom.string());
    }
    return restes;
}

// Two simulated scanners with their scanner objects in one program, as two programs of the PC each have one.
class DeuxScanners
{
  public:
    DeuxScanners() : m_Scanners(Profils())
    {
        for (int index = 0; index < 2; ++index)
        {
            // Each scanner object gets its own services, which are moved into it, so they are
            // built anew in each turn.
            SServicesScanner services;
            services.travailleur = [](CScannerTq4400&)
            { return std::unique_ptr<ITravailleurScanner>(std::make_unique<CTravailleurDeTest>()); };
            // The calibration made here refers to m_Calibration, which both scanners share, so
            // this member must outlive the scanner objects.
            services.calibration = [this](CScannerTq4400& scanner)
            {
                return std::unique_ptr<ICalibrationScanner>(
                    std::make_unique<CCalibrationDeTest>(m_Calibration, *scanner.Donne_GestionDonnees()));
            };
            m_Objets[index] = std::make_unique<CScannerTq4400>(m_Fenetre, Sim(index).Profile().name.c_str(),
                                                               std::move(services));
        }
    }
    ~DeuxScanners()
    {
        // The scanner objects go first, because they were given the window that is destroyed next.
        for (auto& objet : m_Objets)
            objet.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner(int index) const { return *m_Objets[index]; }
    scannersim::SimScanner& Sim(int index) const { return *m_Scanners.scanner(index); }
    const RacineDonnees& Racine() const { return m_Racine; }

  private:
    static std::vector<scannersim::SimProfile> Profils()
    {
        std::vector<scannersim::SimProfile> profils;
        for (int index = 0; index < 2; ++index)
        {
            scannersim::SimProfile profil = testsupport::sim_profile("running");
            // Name, port and internal name differ by index, giving "TQ4400 A" on USB001 and
            // "TQ4400 B" on USB002. The constructor opens each scanner by its name, so two equal
            // names could not be told apart.
            profil.name = std::string("TQ4400 ") + static_cast<char>('A' + index);
            profil.port = "USB00" + std::to_string(index + 1);
            profil.internalName = "QYX-TQ4400-SIM\\000" + std::to_string(index);
            profils.push_back(profil);
        }
        return profils;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The clock is installed before the simulated scanners exist, and the scanner objects
    // come last since they use the window, the scanners and the calibration state.
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    testsupport::InstalledScanners m_Scanners;
    CCalibrationDeTest::Etat m_Calibration;
    std::unique_ptr<CScannerTq4400> m_Objets[2];
};

} // namespace

TEST(FlashScanner, AFileIsReadInWholeChunks)
{
    ScannerSimule s;
    // 70000 bytes need two reads, a full chunk of 65536 and a rest of 4464.
    const auto contenu = OctetsDeTaille(70000);
    s.Sim().SetFlashFile(1, contenu);
    // Drops the commands recorded so far, so that the count below covers this transfer alone.
    s.Sim().ClearReceived();
    const std::string chemin = s.Racine().Fichier("Cod135.ini");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(1, chemin));
    const std::string lu = testsupport::read_file(chemin);
    EXPECT_EQ(std::vector<std::uint8_t>(lu.begin(), lu.end()), contenu);
    const auto lectures = Lectures(s.Sim());
    ASSERT_EQ(lectures.size(), 2u) << ::testing::PrintToString(s.Sim().ReceivedText());
    EXPECT_NE(lectures[0].find("len=65536"), std::string::npos);
    EXPECT_NE(lectures[1].find("len=4464"), std::string::npos);
}

TEST(FlashScanner, AnEmptyFlashFileGivesAnEmptyFile)
{
    ScannerSimule s;
    // An empty flash file is a success and must leave a PC file of zero bytes, unlike a missing
    // one, which fails and creates nothing.
    s.Sim().SetFlashFile(2, {});
    const std::string chemin = s.Racine().Fichier("vide.ini");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(2, chemin));
    EXPECT_TRUE(std::filesystem::exists(chemin));
    EXPECT_EQ(std::filesystem::file_size(chemin), 0u);
}

TEST(FlashScanner, AFileMissingInFlashCreatesNothing)
{
    ScannerSimule s;
    const std::string chemin = s.Racine().Fichier("absent.ini");
    EXPECT_FALSE(s.Scanner().Flash_LitFichier(3, chemin));
    EXPECT_FALSE(std::filesystem::exists(chemin));
}

// Whatever fails, the transfer or the PC file's rewrite, the PC file stays as it was, nothing half written
// lies beside it, and the cause is traced.
TEST(FlashScanner, AFailedReadOrRewriteKeepsThePcFileWholeAndLeavesNoTemporary)
{
    struct Cas
    {
        const char* nom;
        void (*prepare)(scannersim::SimScanner&);
        // Empty when the failure comes from the scanner's side; the errno below is then 0 and
        // unused.
        std::optional<platform::RewriteStep> etape;
        int erreur;
        const char* trace;
    };
    // The first three cases fail in the transfer, the other four in the rewrite. Letting one read
    // through before the failure gives the position 65536 in the second trace, where the first has
    // 0.
    const Cas cas[] = {
        {"the first chunk's read", [](scannersim::SimScanner& sim) { sim.FailCommand(0x1003, 0xB2, 1); },
         std::nullopt, 0, "Flash_LitFichier(0) : read failed at 0 of 70000"},
        {"the second chunk's read",
         [](scannersim::SimScanner& sim) { sim.FailCommandAfter(0x1003, 0xB2, 1); }, std::nullopt, 0,
         "Flash_LitFichier(0) : read failed at 65536 of 70000"},
        {"the flash file's close", [](scannersim::SimScanner& sim) { sim.FailCommand(0x1003, 0xB1, 1); },
         std::nullopt, 0, "Flash_LitFichier(0) : close failed"},
        {"a full disk", nullptr, platform::RewriteStep::Write, ENOSPC,
         "the write failed: No space left on device"},
        {"the flush", nullptr, platform::RewriteStep::Flush, EIO, "the flush failed: Input/output error"},
        {"the close", nullptr, platform::RewriteStep::Close, EIO, "the close failed: Input/output error"},
        {"the replace", nullptr, platform::RewriteStep::Replace, EBUSY,
         "the replace failed: Device or resource busy"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        ScannerSimule s;
        // The settings file serves as target because it already has contents, which the failed
        // copy must leave untouched.
        const std::string chemin = s.Racine().Parametres();
        const std::string avant = testsupport::read_file(chemin);
        s.Sim().SetFlashFile(0, OctetsDeTaille(70000));
        if (c.prepare)
            c.prepare(s.Sim());
        // Check stands for "nothing fails": the class overrides no step that tests for it, so the
        // scanner cases run with the real rewrite.
        EtapeEnEchec echec(c.etape.value_or(platform::RewriteStep::Check), c.erreur);
        {
            // Installed around the call alone, so that the checks after the block run with the
            // normal steps back in place.
            const EtapesInstallees installees(&echec);
            EXPECT_FALSE(s.Scanner().Flash_LitFichier(0, chemin));
        }
        EXPECT_EQ(testsupport::read_file(chemin), avant);
        EXPECT_EQ(Temporaires(chemin), std::vector<std::string>{});
        EXPECT_TRUE(ContientTrace(s.Textes(), c.trace)) << ::testing::PrintToString(s.Textes());
    }
}

// The PC file is shared with other programs and with the driver of another scanner: its copy waits for the
// file's lock, clears under it what a cut rewrite left, and reaches the disk with its folder.
TEST(FlashScanner, TheCopyIsRewrittenUnderTheFilesLockAndFlushed)
{
    ScannerSimule s;
    const auto contenu = OctetsDeTaille(70000);
    s.Sim().SetFlashFile(1, contenu);
    const std::string chemin = s.Racine().Fichier("Cod135.ini");
    const std::string avant = testsupport::read_file(chemin);
    // Imitates the temporary that a rewrite of this file leaves when it is cut short; it must be
    // gone at the end.
    const fs::path coupe = fs::path(chemin).parent_path() / ".Cod135.ini.0123456789abcdef.tmp";
    testsupport::write_file(coupe, "half");
    testsupport::FlushedRewrites etapes;
    bool lu = false;
    {
        const EtapesInstallees installees(&etapes);
        // The first function is the copy that has to wait, the second runs its checks during the
        // wait: the file must still have its old contents, and the leftover must still be there,
        // as it may be cleared only under the lock.
        EXPECT_TRUE(testsupport::waits_for_lock(
            platform::profile_lock_path(chemin), [&] { lu = s.Scanner().Flash_LitFichier(1, chemin); },
            [&]
            {
                EXPECT_EQ(testsupport::read_file(chemin), avant);
                EXPECT_TRUE(fs::exists(coupe));
            }));
    }
    EXPECT_TRUE(lu);
    EXPECT_EQ(testsupport::read_file(chemin), std::string(contenu.begin(), contenu.end()));
    EXPECT_TRUE(etapes.durable(chemin));
    EXPECT_FALSE(fs::exists(coupe));
}

// Two programs reading their scanners' flash into the one PC file at the same time: each copy replaces the
// file whole, so that the file, and every read of it meanwhile, is one scanner's copy or the other's.
TEST(FlashScanner, TwoScannersReadIntoOnePcFileNeverMixTheirCopies)
{
    DeuxScanners d;
    // Different letters and lengths make a mixture visible, be it in the bytes or in a tail left
    // over from the longer copy. Both need three chunks, for instance 150000 = 2 x 65536 + 18928,
    // so the transfers have time to overlap.
    const std::string copies[2] = {std::string(150000, 'A'), std::string(140000, 'B')};
    for (int index = 0; index < 2; ++index)
        d.Sim(index).SetFlashFile(1, std::vector<std::uint8_t>(copies[index].begin(), copies[index].end()));
    const std::string chemin = d.Racine().Fichier("Cod135.ini");
    // Until the first copy is in place a reader still finds the delivered file, so this counts as
    // whole too.
    const std::string livre = testsupport::read_file(chemin);
    const auto entiere = [&](const std::string& lu)
    { return lu == livre || lu == copies[0] || lu == copies[1]; };
    for (int tour = 0; tour < 8; ++tour)
    {
        SCOPED_TRACE(tour);
        std::atomic<int> finis{0};
        // Each thread writes its own element, and they are read after the join, so they need no
        // atomic type.
        bool lus[2] = {false, false};
        std::thread lecteurs[2];
        for (int index = 0; index < 2; ++index)
            lecteurs[index] = std::thread(
                [&, index]
                {
                    lus[index] = d.Scanner(index).Flash_LitFichier(1, chemin);
                    ++finis;
                });
        int melanges = 0;
        // Reads the file over and over while the copies run. A read that returns an error is
        // passed over; one that succeeds must give one of the whole contents.
        while (finis < 2)
        {
            std::string lu;
            if (platform::read_whole_file(chemin, lu) == 0 && !entiere(lu))
                ++melanges;
        }
        for (std::thread& lecteur : lecteurs)
            lecteur.join();
        EXPECT_TRUE(lus[0] && lus[1]);
        EXPECT_EQ(melanges, 0);
        const std::string apres = testsupport::read_file(chemin);
        // Either copy may win, depending on which replace came last, but the delivered contents
        // are no longer accepted.
        EXPECT_TRUE(apres == copies[0] || apres == copies[1]);
        EXPECT_EQ(Temporaires(chemin), std::vector<std::string>{});
    }
}

TEST(FlashScanner, FilesWrittenAfterAnEraseReadBackTheSame)
{
    ScannerSimule s;
    const std::string source = s.Racine().Fichier("source.bin");
    const auto contenu = OctetsDeTaille(100000);
    testsupport::write_file(source, std::string(contenu.begin(), contenu.end()));
    // Two files go in one call, each given as a flash file number and a PC path. Number 4 is then
    // read back into a different PC file, so the comparison with the source covers both
    // directions.
    ASSERT_TRUE(s.Scanner().Flash_EcritFichiers({{4, source}, {1, s.Racine().Fichier("Cod135.ini")}}));
    const std::string relu = s.Racine().Fichier("relu.bin");
    ASSERT_TRUE(s.Scanner().Flash_LitFichier(4, relu));
    EXPECT_EQ(testsupport::read_file(relu), testsupport::read_file(source));
    EXPECT_TRUE(s.Scanner().Flash_EtatEcritureOk());
}

TEST(FlashScanner, WritingAMissingPcFileFailsBeforeTheFlashIsOpened)
{
    ScannerSimule s;
    // Without this, commands sent while the scanner was being opened would be searched as well.
    s.Sim().ClearReceived();
    EXPECT_FALSE(s.Scanner().Flash_EcritFichier(1, s.Racine().Fichier("absent.ini")));
    for (const auto& texte : s.Sim().ReceivedText())
        EXPECT_EQ(texte.rfind("STA B0 ", 0), std::string::npos) << texte;
}

TEST(FlashScanner, AFlashBusyForMoreThanAMinuteFailsTheWrite)
{
    ScannerSimule s;
    s.Sim().SetFlashBusy(true);
    // Measured with the tick count: the wait must end at exactly 61000 ms, so it lasts past the
    // full minute before it gives up.
    const std::uint64_t debut = GetTickCount64();
    EXPECT_FALSE(s.Scanner().AttenteFinEcritureFlash());
    EXPECT_EQ(GetTickCount64() - debut, 61000u);
    // The flash is still busy here, so the write as a whole must report failure too.
    EXPECT_FALSE(s.Scanner().Flash_EcritFichiers({{1, s.Racine().Fichier("Cod135.ini")}}));
}
