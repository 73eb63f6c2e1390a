// The names of a scan's photos through the interface: a scan names them from the pattern and first number it
// took at its start, whatever the host sets while it saves them (that is for the next scan), and a pattern
// that is only a folder names "scan%04d" files in it.
#include "ZScanTestSupport.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

// Named apart: the tests of one folder are compiled in batches.
namespace zscan_noms
{

namespace fs = std::filesystem;

// The simulated scanner with the shipped 36-picture positive film, its carrier window wide enough for the
// shipped 135 windows; a positive is prescanned without the edge pass.
scannersim::SimProfile FilmPositif()
{
    return ProfilFilm135("135-pos-36");
}

// A host with the film prescanned: its documents, none selected yet.
class HoteNoms
{
  public:
    HoteNoms() : m_Hote(FilmPositif(), PhotoPrescan135)
    {
        HoteZScan::Attend(1500);
        EXPECT_EQ(ZSCAN_set_resolution(Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_document_media(Handle(), ZSCANDocMediaPos), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_prescan(Handle(), &m_Gia), ZSCAN_OK);
        EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(Fenetre())),
                  (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_END}));
        EXPECT_EQ(ZSCAN_get_document_count(Handle(), &m_Documents), ZSCAN_OK);
    }

    ZSCAN_HANDLE Handle() const { return m_Hote.Handle(); }
    HWND Fenetre() const { return m_Hote.Fenetre(); }
    int32_t Documents() const { return m_Documents; }
    const fs::path& Sortie() const { return m_Sortie.path(); }

    // Starts a scan of the first documents, the others unselected, at middle resolution.
    int32_t Scan(int32_t documents)
    {
        for (int32_t i = 0; i < m_Documents; ++i)
            if (ZSCAN_set_selection_state(
                    Handle(), i, i < documents ? ZSCANStateSelectedYes : ZSCANStateSelectedNo) != ZSCAN_OK)
                return -1;
        if (ZSCAN_set_resolution(Handle(), ZSCANResolutionMiddleScan) != ZSCAN_OK)
            return -1;
        return ZSCAN_scan(Handle());
    }
    std::vector<UINT> FinDuCycle() const
    {
        return MessagesSansTransferts(HoteZScan::MessagesDuCycle(Fenetre()));
    }

    // The names of the files under the output folder, with the folders' own, relative to it.
    std::set<std::string> Fichiers() const
    {
        std::set<std::string> noms;
        for (const auto& entree : fs::recursive_directory_iterator(Sortie()))
            noms.insert(fs::relative(entree.path(), Sortie()).string());
        return noms;
    }
    // Whether each named file is a whole JPEG.
    void VerifieJpeg(const std::set<std::string>& noms) const
    {
        for (const std::string& nom : noms)
        {
            const std::string octets = testsupport::read_file(Sortie() / nom);
            EXPECT_TRUE(octets.size() > 4 && octets.substr(0, 2) == "\xFF\xD8" &&
                        octets.substr(octets.size() - 2) == "\xFF\xD9")
                << nom << ": " << octets.size() << " bytes";
        }
    }

  private:
    zscan::BuiltinAnalysis m_Analyse;
    _GIAInterface m_Gia = m_Analyse.Interface();
    HoteZScan m_Hote;
    testsupport::TempFolder m_Sortie{"tq_zscan_noms_scan"};
    int32_t m_Documents = 0;
};

std::set<std::string> Noms(const std::string& avant, int premier, int nombre,
                           const std::string& apres = ".jpg")
{
    std::set<std::string> noms;
    for (int i = premier; i < premier + nombre; ++i)
    {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%04d", i);
        noms.insert(avant + numero + apres);
    }
    return noms;
}

// The host sets two patterns in turn, a short one and one of 200 characters, as fast as it can from a thread
// of its own while a scan of 24 photos saves them. The scan names every photo from the pattern and first
// number it started with: one file a photo, each whole, none under the patterns set meanwhile or a mix of
// them. The last pattern set during the scan names the next scan's photos.
TEST(ZScanNoms, PatternsSetWhileAScanSavesItsPhotosNameTheNextScanNotThisOne)
{
    constexpr int32_t PHOTOS = 24;
    HoteNoms hote;
    ASSERT_GE(hote.Documents(), PHOTOS);
    const std::string sortie = hote.Sortie().string();
    const std::string court = sortie + "/b%d.jpg";
    const std::string long200 = sortie + "/c" + std::string(193, 'L') + "%d.jpg";
    ASSERT_EQ((long200.substr(sortie.size() + 1)).size(), 200u);
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), (sortie + "/scan%04d.jpg").c_str()), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_first_document_index(hote.Handle(), 3), ZSCAN_OK);

    ASSERT_EQ(hote.Scan(PHOTOS), ZSCAN_OK);
    std::atomic<bool> fin{false};
    std::atomic<int> poses{0};
    std::string dernier;
    std::thread hoteBis(
        [&]
        {
            for (int i = 0; !fin.load(); ++i)
            {
                const std::string& motif = i % 2 == 0 ? court : long200;
                if (ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()) != ZSCAN_OK ||
                    ZSCAN_set_first_document_index(hote.Handle(), 20 + i % 2) != ZSCAN_OK)
                {
                    ADD_FAILURE() << "refused: " << motif;
                    return;
                }
                dernier = motif;
                ++poses;
            }
        });
    const std::vector<UINT> cycle = hote.FinDuCycle();
    fin = true;
    hoteBis.join();
    EXPECT_EQ(cycle, (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
    EXPECT_GT(poses.load(), 2) << "the patterns were set while the scan ran";
    std::cout << poses.load() << " patterns set during the scan" << std::endl;

    const std::set<std::string> premiers = Noms("scan", 3, PHOTOS);
    EXPECT_EQ(hote.Fichiers(), premiers);
    hote.VerifieJpeg(premiers);

    // The next scan takes the pattern and first number the host set last.
    ASSERT_FALSE(dernier.empty());
    const bool estCourt = dernier == court;
    ASSERT_EQ(hote.Scan(2), ZSCAN_OK);
    EXPECT_EQ(hote.FinDuCycle(), (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
    std::set<std::string> attendus = premiers;
    for (int i = 0; i < 2; ++i)
        attendus.insert((estCourt ? "b" : "c" + std::string(193, 'L')) +
                        std::to_string((estCourt ? 20 : 21) + i) + ".jpg");
    EXPECT_EQ(hote.Fichiers(), attendus);
    hote.VerifieJpeg(attendus);
}

// A pattern that is only a folder, with either separator, is a folder of "scan%04d" files: the photos of a
// scan are scan0001, scan0002... there, and the host reads those paths back. The patterns the last wave
// refused still are, and leave that folder's pattern in place.
TEST(ZScanNoms, AFolderAloneIsAPatternOfScanFilesInIt)
{
    HoteNoms hote;
    ASSERT_GE(hote.Documents(), 2);
    const std::string sortie = hote.Sortie().string();
    ASSERT_EQ(ZSCAN_set_first_document_index(hote.Handle(), 1), ZSCAN_OK);
    for (const std::string& dossier : {sortie + "/sub/", sortie + "\\", sortie + "/"})
    {
        SCOPED_TRACE(dossier);
        ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), dossier.c_str()), ZSCAN_OK);
        char chemin[512] = {};
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), 1, sizeof chemin, chemin), ZSCAN_OK);
        const std::string attendu = dossier.substr(0, dossier.size() - 1) + "/scan0002";
        EXPECT_EQ(std::string(chemin), attendu);
    }
    for (const std::string& motif :
         {sortie + "/scan%0255d.jpg", sortie + "/lot%d/scan.jpg", sortie + "/%d/", std::string()})
    {
        EXPECT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_ERR_INVALID_ARGUMENT)
            << motif;
    }

    ASSERT_EQ(hote.Scan(2), ZSCAN_OK);
    EXPECT_EQ(hote.FinDuCycle(), (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
    const std::set<std::string> attendus = Noms("scan", 1, 2, "");
    EXPECT_EQ(hote.Fichiers(), attendus);
    hote.VerifieJpeg(attendus);
    for (int32_t i = 0; i < 2; ++i)
    {
        char chemin[512] = {};
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), i, sizeof chemin, chemin), ZSCAN_OK);
        EXPECT_EQ(std::string(chemin), sortie + "/scan000" + std::to_string(i + 1));
    }
}

} // namespace zscan_noms
