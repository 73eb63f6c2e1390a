#include "ScanTestSupport.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <stillimage/DeviceBackend.h>

#include "acquisition/tq4400util.h"
#include "rasterlib/Dib.h"

namespace
{

// A middle scan of one photo of a dusty film with infrared defect removal, the rebuilt infrared
// image written beside the photo.
void ScanInfrarouge(ScanSimule& c, std::uint32_t modeDebug)
{
    // Specks dense in every layer, the infrared too.
    c.Prepare(2, 2, [](scannersim::FilmProfile& f) { f.dust = 3000; });
    c.Selectionne({2});
    c.Scanner().Affecte_EtatSpk(true, 0);
    c.Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(modeDebug);
    ASSERT_TRUE(c.Scanner().Scan());
    ASSERT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
}

// The photo and its infrared image; specks are where the infrared is dark inside the carrier's
// window, and a speck shows in the photo (a negative: dense is bright) when its green is high. The
// infrared image's rows from its top are the scan's rows; the test's analysis lays them from the
// photo's bottom row up, and the file opens with the photo's top.
struct PhotoEtInfrarouge
{
    explicit PhotoEtInfrarouge(ScanSimule& c)
    {
        EXPECT_TRUE(DecodeJpeg(c.Image(2), photo));
        ir.reset(ChargeImage(c.Dossier() + "DibPlanar16_0002_IR.bmp", 0, 0));
    }

    bool Speck(int x, int y) const
    {
        return ir->PixelPtrTopLeft(x, y)[0] < 40 && ir->PixelPtrTopLeft(x, 0)[0] > 60;
    }
    // Specks, and the part of them the photo shows dy lines further on.
    std::pair<int, double> Concordance(int dy) const
    {
        int specks = 0;
        int vus = 0;
        for (int y = 40; y < ir->Height() - 40; ++y)
            for (int x = 8; x < ir->Width() - 8; ++x)
                if (Speck(x, y))
                {
                    ++specks;
                    vus += photo.rgb[(static_cast<std::size_t>(photo.hauteur - 1 - (y + dy)) * photo.largeur +
                                      x) *
                                         3 +
                                     1] > 120;
                }
        return {specks, specks ? double(vus) / specks : 0.0};
    }

    ImageDecodee photo;
    std::unique_ptr<CDib> ir;
};

} // namespace

TEST(DonneesPhotoScanIR, TheInfraredImageIsRebuiltOnTheLinesThatSawTheColourRows)
{
    ScanSimule c;
    ScanInfrarouge(c, MODE_DEBUG_INFORMATIONS_IR | MODE_DEBUG_BYPASS_ASPK);
    const PhotoEtInfrarouge p(c);
    ASSERT_NE(p.ir, nullptr);
    ASSERT_EQ(p.ir->Width(), p.photo.largeur);
    ASSERT_EQ(p.ir->Height(), p.photo.hauteur);
    const auto [specks, alignes] = p.Concordance(0);
    ASSERT_GT(specks, 1000) << "the frame holds dust";
    // The rows of the infrared image are those of the photo to within the spacing of the CCD's
    // colour rows (4 lines at middle scan), far from a misplaced block of lines.
    int meilleur = 0;
    double meilleure = alignes;
    for (int dy = -12; dy <= 12; ++dy)
        if (const double c = p.Concordance(dy).second; c > meilleure)
        {
            meilleur = dy;
            meilleure = c;
        }
    EXPECT_LE(std::abs(meilleur), 4);
    EXPECT_GT(meilleure, 0.9);
    EXPECT_GT(alignes, 0.5);
    EXPECT_LT(p.Concordance(24).second, 0.05);
}

TEST(DonneesPhotoScanIR, DefectRemovalTakesTheDustOutOfThePhoto)
{
    ScanSimule c;
    ScanInfrarouge(c, MODE_DEBUG_INFORMATIONS_IR);
    const PhotoEtInfrarouge p(c);
    ASSERT_NE(p.ir, nullptr);
    const auto [specks, restes] = p.Concordance(0);
    ASSERT_GT(specks, 1000);
    EXPECT_LT(restes, 0.25); // more than half show without the removal
}

TEST(DonneesPhotoScanIR, ALibraryLackingAnEntryPointLeavesDefectRemovalOffAndTheScanCompletes)
{
    ScanSimule c("running", {{"SPK", "DLL_NAME", "spkincomplet.dll"}});
    ScanInfrarouge(c, MODE_DEBUG_INFORMATIONS_IR);
    const PhotoEtInfrarouge p(c);
    ASSERT_NE(p.ir, nullptr);
    EXPECT_GT(p.Concordance(0).second, 0.5); // the dust is still there
    EXPECT_TRUE(ContientTrace(c.Textes(), "spkincomplet"));
}

// The slide's two passes as the scan operation asks for them: the first with defect removal
// switched off, the second linked to it; the frame gives one photo.
TEST(DonneesPhotoScanIR, ASlideScannedTwiceGivesOnePhoto)
{
    ScanSimule c;
    c.Prepare(2);
    c.Scanner().Affecte_EtatSpk(false, 0);
    ASSERT_TRUE(c.Scanner().GEN_Control_Mode(10));
    ITravailleurScanner& travailleur = c.Travailleur();
    travailleur.Affecte_OptionTaille(0);
    travailleur.VideCollection();
    travailleur.AjoutePhoto({eTypePhoto::ScanIRDiapo, 1, 0, false, false, {}});
    travailleur.AjoutePhoto({eTypePhoto::ScanIRDiapo, 1, 1, false, true, {}});
    ASSERT_TRUE(travailleur.DemarreCycle());
    EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_EQ(c.Analyse().rendus, 1);
    EXPECT_TRUE(std::filesystem::exists(c.Image(1)));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.Dossier()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(c.Scanner().Donne_UtiliseSpk()); // the first pass switched defect removal on again
}

namespace
{

struct CasDecalageIR
{
    const char* offset;    // [CCD_IR] FAST_SCAN_OFFSET, halved at middle scan
    std::vector<int> gris; // end columns at 128 on every row (negative: from the right)
};

void PrintTo(const CasDecalageIR& cas, std::ostream* os)
{
    *os << "FAST_SCAN_OFFSET " << cas.offset;
}

class DecalageIR : public testing::TestWithParam<CasDecalageIR>
{
};

} // namespace

// The infrared line is shifted along itself by the sensor's offset: the pixels it leaves, and the
// first one it fills, are mid-grey.
TEST_P(DecalageIR, TheInfraredLineIsShiftedByTheSensorsOffset)
{
    ScanSimule c("running", {{"CCD_IR", "FAST_SCAN_OFFSET", GetParam().offset}});
    ScanInfrarouge(c, MODE_DEBUG_INFORMATIONS_IR | MODE_DEBUG_BYPASS_ASPK);
    const PhotoEtInfrarouge p(c);
    ASSERT_NE(p.ir, nullptr);
    const int largeur = p.ir->Width();
    auto colonneGrise = [&](int x)
    {
        for (int y = 0; y < p.ir->Height(); ++y)
            if (p.ir->PixelPtrTopLeft(x, y)[0] != 128)
                return false;
        return true;
    };
    // The line's ends (the film's scratches run along it and may be grey too elsewhere).
    std::vector<int> grises;
    for (int x : {0, 1, 2, 3, 4, -5, -4, -3, -2, -1})
        if (colonneGrise(x < 0 ? largeur + x : x))
            grises.push_back(x);
    EXPECT_EQ(grises, GetParam().gris);
}

INSTANTIATE_TEST_SUITE_P(DonneesPhotoScanIR, DecalageIR,
                         testing::Values(CasDecalageIR{"0", {}}, CasDecalageIR{"5", {0, 1, 2}},
                                         CasDecalageIR{"-5", {0, -2, -1}}));

TEST(DonneesPhotoScanIR, EncoderRecordsThatCannotBeReadLeaveThePhotoUntreatedAndEndTheScan)
{
    ScanSimule c;
    c.Prepare(2);
    c.Selectionne({2});
    c.Scanner().Affecte_EtatSpk(true, 0);
    c.Sim().FailCommand(0x1003, 0x80, 5); // CDR_Status_NbInfos
    ASSERT_TRUE(c.Scanner().Scan());
    const std::vector<UINT> suite = Suite(c.Messages());
    ASSERT_FALSE(suite.empty());
    EXPECT_EQ(suite.back(), 0x8009u);
    EXPECT_EQ(c.Scanner().GetGS_Error(), 0xC002);
    EXPECT_TRUE(ContientTrace(c.Textes(), "AcquisitionDonnees() failed"));
    EXPECT_EQ(c.Analyse().rendus, 0);
    EXPECT_FALSE(std::filesystem::exists(c.Image(2)));
}

namespace
{

// Stands between the driver and the simulator and holds the driver's first pause order back, the
// scanner sweeping on, until the scanner's memory holds the photo being read but for its last lines.
class PauseRetenue final : public stillimage::DeviceBackend
{
  public:
    PauseRetenue(std::shared_ptr<stillimage::DeviceBackend> interne,
                 std::function<const CDonneesPhoto*()> photoCourante, int lignesManquantes)
        : m_Interne(std::move(interne)), m_PhotoCourante(std::move(photoCourante)),
          m_LignesManquantes(lignesManquantes)
    {
    }

    bool Tenue() const { return m_bTenue; }

    bool IsConnected() const override { return m_Interne->IsConnected(); }
    std::string LockPath() const override { return m_Interne->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        const auto* bloc = static_cast<const std::uint8_t*>(in);
        // CTL 01 GEN_Control_PauseScan p1=1 p2=1, sent by the worker (which holds its link meanwhile).
        if (!m_bTenue && function == 0x1002 && inSize == 16 && bloc[2] == 0x01 && bloc[3] == 1 &&
            bloc[9] == 1)
        {
            m_bTenue = true;
            const CDonneesPhoto* photo = m_PhotoCourante();
            const auto ligne = 4u * static_cast<std::uint32_t>(photo->Donne_PixelsParLigne());
            const std::uint32_t attendus = photo->Donne_ParamPhoto().Fenetre[CANAL_RGB].dwTaille -
                                           ligne * static_cast<std::uint32_t>(m_LignesManquantes);
            while (Prets(CANAL_RGB) < attendus)
                Sleep(1);
        }
        return m_Interne->Escape(function, in, inSize, out, outSize, returned);
    }

  private:
    // The bytes of a channel the scanner holds past the read position (GEN_Status_TailleDataScan).
    std::uint32_t Prets(int canal)
    {
        std::uint8_t bloc[16] = {};
        bloc[0] = 0x89; // a status block
        bloc[2] = 0x08;
        bloc[3] = static_cast<std::uint8_t>(canal);
        bloc[13] = sizeof(std::uint32_t); // the answer's length
        std::uint8_t reponse[4] = {};
        std::uint32_t recus = 0;
        m_Interne->Escape(0x1003, bloc, sizeof bloc, reponse, sizeof reponse, &recus);
        return std::uint32_t{reponse[0]} | std::uint32_t{reponse[1]} << 8 | std::uint32_t{reponse[2]} << 16 |
               std::uint32_t{reponse[3]} << 24;
    }

    std::shared_ptr<stillimage::DeviceBackend> m_Interne;
    std::function<const CDonneesPhoto*()> m_PhotoCourante;
    int m_LignesManquantes;
    std::atomic<bool> m_bTenue{false};
};

} // namespace

// Three photos of one block at high scan: the first one's treatment lasts, so the scanner is paused once
// the second waits too, as the third is being read. Whether the third's read ends during the pause or
// after it, its infrared rows are placed and the scan ends.
TEST(DonneesPhotoScanIR, APhotoWhoseReadEndsWhileTheScannerIsPausedIsTreatedWhole)
{
    struct SCas
    {
        const char* nom;
        int lignesManquantes; // of the third photo when the pause takes effect
    };
    const SCas cas[] = {
        {"the pause comes as the photo's last rows are in", 0},
        {"the pause comes halfway through the photo", 512},
    };
    for (const SCas& k : cas)
    {
        SCOPED_TRACE(k.nom);
        std::shared_ptr<PauseRetenue> pause;
        CScannerTq4400Thread* travailleur = nullptr;
        ScanSimule c("running", {},
                     [&](testsupport::InstalledScanners::Backend interne)
                     {
                         pause = std::make_shared<PauseRetenue>(
                             std::move(interne),
                             [&travailleur] { return travailleur->Donne_Manager().PhotoCourante(); },
                             k.lignesManquantes);
                         return pause;
                     });
        travailleur = &c.Travailleur();
        // Short frames keep the photos small; so placed, the third photo's data end between two encoder
        // records, past its last rows.
        c.Prepare(1, 2,
                  [](scannersim::FilmProfile& f)
                  {
                      f.frameLength = 1024;
                      f.start = 8;
                  });
        c.Selectionne({2, 3, 4});
        c.Scanner().Affecte_EtatSpk(true, 0);
        c.Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(MODE_DEBUG_BYPASS_ASPK);
        // The scan runs back: document 4 is read first.
        c.Analyse().surRendu = [](int index)
        {
            if (index == 4)
                Sleep(120'000);
        };
        ASSERT_TRUE(c.Scanner().Scan());
        EXPECT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
        EXPECT_TRUE(pause->Tenue());
        EXPECT_FALSE(ContientTrace(c.Textes(), "Erreur d'index"));
        EXPECT_EQ(c.Analyse().rendus, 3);
        for (int index : {2, 3, 4})
            EXPECT_TRUE(std::filesystem::exists(c.Image(index))) << index;
    }
}
