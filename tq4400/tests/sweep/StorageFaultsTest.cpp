// The output folder of the scanned photos failing: full in the middle of a photo's JPEG, impossible to create
// or to write before the scan starts.
#include "SweepSupport.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

using namespace balayage;

// Writes into the files whose name starts with this text fail with a full disk once this many bytes went
// through: the disk of the output folder fills up in the middle of that file.
std::mutex g_Mutex;
std::string g_Plein;
std::size_t g_Reste = 0;

bool DisquePlein(int fd, std::size_t taille, std::size_t& permis)
{
    std::lock_guard verrou(g_Mutex);
    if (g_Plein.empty())
        return false;
    char chemin[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), chemin, sizeof chemin - 1);
    if (n <= 0 || std::string(chemin, static_cast<std::size_t>(n)).rfind(g_Plein, 0) != 0)
        return false;
    permis = std::min(taille, g_Reste);
    g_Reste -= permis;
    return true;
}

class DisqueQuiSeRemplit
{
  public:
    DisqueQuiSeRemplit(const std::string& debutChemin, std::size_t octets)
    {
        std::lock_guard verrou(g_Mutex);
        g_Plein = debutChemin;
        g_Reste = octets;
    }
    ~DisqueQuiSeRemplit()
    {
        std::lock_guard verrou(g_Mutex);
        g_Plein.clear();
    }
};

} // namespace

// Every write of the process goes through here while the test runs.
extern "C" ssize_t write(int fd, const void* donnees, size_t taille)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const Write suivant = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    std::size_t permis = taille;
    if (DisquePlein(fd, taille, permis) && permis == 0)
    {
        errno = ENOSPC;
        return -1;
    }
    return suivant(fd, donnees, permis);
}

TEST(StorageFaults, ADiskFullInTheMiddleOfAPhotoEndsTheScanWithTheErrorAndKeepsTheEarlierPhotos)
{
    zscan::BuiltinAnalysis analyse;
    const _GIAInterface gia = analyse.Interface();
    HoteZScan hote(ProfilFilm135());
    testsupport::TempFolder sortie("storage");
    const ZSCAN_HANDLE h = hote.Handle();
    HoteZScan::Attend(1500);
    ASSERT_TRUE(RegleFilm(h, sortie.path()));
    ASSERT_TRUE(PrescanNormal(hote.Fenetre(), h, gia));
    for (const int32_t i : {0, 1, 2})
        ASSERT_EQ(ZSCAN_set_selection_state(h, i, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_resolution(h, ZSCANResolutionMiddleScan), ZSCAN_OK);
    HoteZScan::MessagesEnAttente(hote.Fenetre());

    // The second photo scanned (the middle one, whichever way the film runs) fills the disk after its first
    // kilobytes.
    const DisqueQuiSeRemplit plein((sortie.path() / "photo_02.jpg").string(), 4096);
    ASSERT_EQ(ZSCAN_scan(h), ZSCAN_OK);
    const FinCycle fin = AttendFin(hote.Fenetre(), 20 * 60 * 1000);
    ASSERT_EQ(fin.fin, UM_CYCLE_ABORTED) << ::testing::PrintToString(MessagesSansTransferts(fin.messages));
    ASSERT_TRUE(fin.erreur.has_value()) << ::testing::PrintToString(MessagesSansTransferts(fin.messages));
    EXPECT_EQ(fin.erreur->wParam, 0xC009u) << "image processing";
    EXPECT_EQ(fin.erreur->lParam, 5) << "run the cancel operation";

    // The first photo scanned is whole; of the second nothing is left, not even its temporary file.
    const auto fichiers = Fichiers(sortie.path());
    ASSERT_EQ(fichiers.size(), 1u);
    const auto& [nom, octets] = *fichiers.begin();
    EXPECT_TRUE(nom == "photo_01.jpg" || nom == "photo_03.jpg") << nom;
    EXPECT_TRUE(JpegEntier(octets));
}

TEST(StorageFaults, AnOutputFolderThatCannotBeMadeOrWrittenRefusesTheScanBeforeTheFilmMoves)
{
    zscan::BuiltinAnalysis analyse;
    const _GIAInterface gia = analyse.Interface();
    HoteZScan hote(ProfilFilm135());
    testsupport::TempFolder sortie("storage");
    const ZSCAN_HANDLE h = hote.Handle();
    HoteZScan::Attend(1500);
    ASSERT_TRUE(RegleFilm(h, sortie.path()));
    ASSERT_TRUE(PrescanNormal(hote.Fenetre(), h, gia));
    ASSERT_EQ(ZSCAN_set_selection_state(h, 0, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_resolution(h, ZSCANResolutionMiddleScan), ZSCAN_OK);

    const std::string fichier = sortie.write("un_fichier", "x");
    const std::string lectureSeule = sortie.folder("lecture_seule");
    ::chmod(lectureSeule.c_str(), 0555);
    struct Cas
    {
        std::string dossier;
        const char* quoi;
    };
    std::vector<Cas> cas = {{fichier + "/photos", "under a file"}, {fichier, "a file"}};
    if (::geteuid() != 0) // the superuser writes into any folder
        cas.push_back({lectureSeule, "read-only"});
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.quoi);
        ASSERT_EQ(ZSCAN_set_hr_output_formatstring(h, (c.dossier + "/photo_%02d.jpg").c_str()), ZSCAN_OK);
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        const std::int32_t position = hote.Sim().State().motorPosition;
        EXPECT_EQ(ZSCAN_scan(h), ZSCAN_ERR_SCAN_REFUSED);
        const std::vector<MSG> messages = HoteZScan::MessagesEnAttente(hote.Fenetre());
        ASSERT_EQ(MessagesSansTransferts(messages), (std::vector<UINT>{UM_GS_ERROR}));
        EXPECT_EQ(messages.back().wParam, 0xC011u);
        HoteZScan::Attend(2000);
        EXPECT_EQ(hote.Sim().State().motorPosition, position) << "the film did not move";
        EXPECT_NE(hote.Sim().State().mode, 10) << "the scanner never went into its scan mode";
    }

    // A folder still to make is made, and the scan goes on.
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(h, (sortie.path() / "nouveau" / "photo_%02d.jpg").c_str()),
              ZSCAN_OK);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    ASSERT_EQ(ZSCAN_scan(h), ZSCAN_OK);
    EXPECT_EQ(AttendFin(hote.Fenetre(), 20 * 60 * 1000).fin, UM_SCAN_END);
    EXPECT_TRUE(JpegEntier(Fichiers(sortie.path() / "nouveau")["photo_01.jpg"]));
    ::chmod(lectureSeule.c_str(), 0755);
}
