#include "GraveurPseudoDisque.h"

#include "discwriter/GraveurBinMagic.h"

#include "testsupport/Files.h"

#include "burnengine/BurnEngine.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Photos of a scan, 2.4 MB each: twenty of them are more than the burner's 32 MB cache, so the last ones
// are read only once the burn has begun.
constexpr std::size_t kTaillePhoto = 2400 * 1000;
constexpr int kPhotos = 20;

std::string NomPhoto(int i)
{
    return "Photo " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
}

class EchecsGravureTest : public GraveurPseudoDisqueTest
{
  protected:
    // A first session the failed burns must leave as it is.
    void PremiereSession()
    {
        dossier.write("Avant/Lettre.txt", "Zoé\n");
        ASSERT_TRUE(Grave({dossier.file("Avant")}).succes);
        ASSERT_EQ(SessionsSurDisque(), 1);
    }

    std::string Photos(int nombre, std::size_t taille)
    {
        const std::string source = dossier.folder("Pellicule été");
        for (int i = 1; i <= nombre; ++i)
            photos[NomPhoto(i)] =
                dossier.write("Pellicule été/" + NomPhoto(i), Motif(taille, static_cast<unsigned>(i)));
        return source;
    }

    // Whether this process can still open the file (root reads a file whatever its mode).
    static bool Lisible(const std::string& chemin)
    {
        std::ifstream fichier(chemin);
        return fichier.good();
    }

    // The disc still holds the first session alone.
    void AttendPremiereSessionSeule()
    {
        EXPECT_EQ(SessionsSurDisque(), 1) << "no session claimed";
        const burntest::DiscImage disque = burntest::read_disc_image(image);
        ASSERT_TRUE(disque.read);
        EXPECT_EQ(disque.files, (std::map<std::string, std::string>{{"/Avant/Lettre.txt", "Zoé\n"}}));
    }

    // Every photo on the disc with its bytes, beside the first session's file.
    void AttendPhotosEntieres(const std::string& dossierDisque)
    {
        EXPECT_EQ(SessionsSurDisque(), 2);
        const burntest::DiscImage disque = burntest::read_disc_image(image);
        ASSERT_TRUE(disque.read);
        EXPECT_EQ(disque.files.size(), photos.size() + 1);
        for (const auto& [nom, chemin] : photos)
        {
            const auto lu = disque.files.find("/" + dossierDisque + "/" + nom);
            ASSERT_NE(lu, disque.files.end()) << nom;
            EXPECT_TRUE(lu->second == testsupport::read_file(chemin)) << nom;
        }
    }

    std::map<std::string, std::string> photos; // name -> source path
};

struct CasEchec
{
    const char* nom;
    // What happens to the source: before the burn builds its image, or once it is built (the last photo,
    // not yet read).
    std::function<void(const std::string& source)> avant;
    std::function<void(const std::string& source)> pendant;
    const char* fichierNomme; // the name the failure gives; "" when the burn must succeed
    const char* raison;
    int status;
    // The file whose mode changes; when this process can still read it, the burn must succeed whole.
    const char* rendIllisible;
};

void Rien(const std::string&) {}

const std::string kDernier = NomPhoto(kPhotos);

class EchecSourceTest : public EchecsGravureTest, public ::testing::WithParamInterface<CasEchec>
{
};

TEST_P(EchecSourceTest, AFileThatCannotBeReadWholeFailsTheBurnByItsNameAndClaimsNoSession)
{
    const CasEchec& cas = GetParam();
    PremiereSession();
    const std::string source = Photos(kPhotos, kTaillePhoto);
    fs::create_directories(source + "/Tirages");
    photos["Tirages/" + NomPhoto(1)] = dossier.write("Pellicule été/Tirages/" + NomPhoto(1), Motif(3000, 99));
    cas.avant(source);
    int questions = 0;
    reponse = [&](const CInfosGravure&)
    {
        // The second question comes once the image is built: the disc's room.
        if (++questions == 2)
            cas.pendant(source);
        return COMPORTEMENT_CONTINUE;
    };
    const Gravure gravure = Grave({source});
    const bool lisible = *cas.rendIllisible && Lisible(source + "/" + cas.rendIllisible);
    std::error_code ignore;
    for (const std::string& nom : {std::string("Tirages"), "Tirages/" + NomPhoto(1), kDernier})
        fs::permissions(source + "/" + nom,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec,
                        fs::perm_options::add, ignore);
    if (lisible)
    {
        EXPECT_TRUE(gravure.succes) << gravure.messageErreur;
        AttendPhotosEntieres("Pellicule été");
        return;
    }
    EXPECT_FALSE(gravure.succes);
    ASSERT_TRUE(gravure.erreur);
    EXPECT_NE(gravure.messageErreur.find(cas.fichierNomme), std::string::npos) << gravure.messageErreur;
    EXPECT_NE(gravure.messageErreur.find(cas.raison), std::string::npos) << gravure.messageErreur;
    EXPECT_EQ(gravure.rapports.back().Donne_CodeStatus(), cas.status);
    AttendPremiereSessionSeule();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, EchecSourceTest,
    ::testing::Values(
        CasEchec{"RemovedDuringTheBurn", Rien, [](const std::string& s) { fs::remove(s + "/" + kDernier); },
                 "Photo 20.jpg", "No such file or directory", CInfosGravure::STATUS_ECHEC_GRAVURE, ""},
        CasEchec{"TruncatedDuringTheBurn", Rien,
                 [](const std::string& s) { fs::resize_file(s + "/" + kDernier, 1000); }, "Photo 20.jpg",
                 "changed since it was listed", CInfosGravure::STATUS_ECHEC_GRAVURE, ""},
        CasEchec{"MadeUnreadableDuringTheBurn", Rien,
                 [](const std::string& s) { fs::permissions(s + "/" + kDernier, fs::perms::none); },
                 "Photo 20.jpg", "Permission denied", CInfosGravure::STATUS_ECHEC_GRAVURE, "Photo 20.jpg"},
        CasEchec{"UnreadableFile",
                 [](const std::string& s) { fs::permissions(s + "/Tirages/Photo 01.jpg", fs::perms::none); },
                 Rien, "Tirages/Photo 01.jpg", "Permission denied", CInfosGravure::STATUS_ECHEC_LANCEMENT,
                 "Tirages/Photo 01.jpg"},
        CasEchec{"UnreadableFolder",
                 [](const std::string& s) { fs::permissions(s + "/Tirages", fs::perms::none); }, Rien,
                 "Tirages", "Permission denied", CInfosGravure::STATUS_ECHEC_LANCEMENT,
                 "Tirages/Photo 01.jpg"}),
    [](const ::testing::TestParamInfo<CasEchec>& info) { return std::string(info.param.nom); });

TEST_F(EchecsGravureTest, AFolderThatDoesNotExistFailsTheBurnByItsName)
{
    PremiereSession();
    const Gravure gravure = Grave({dossier.file("Absent")});
    EXPECT_FALSE(gravure.succes);
    ASSERT_TRUE(gravure.erreur);
    EXPECT_NE(gravure.messageErreur.find("Absent\" does not exist"), std::string::npos)
        << gravure.messageErreur;
    AttendPremiereSessionSeule();
}

// Changes the working folder for a scope.
class DossierCourant
{
  public:
    explicit DossierCourant(const fs::path& dossier) : m_Avant(fs::current_path())
    {
        fs::current_path(dossier);
    }
    ~DossierCourant() { fs::current_path(m_Avant); }

  private:
    fs::path m_Avant;
};

TEST_F(EchecsGravureTest, ARelativeFolderIsTheWorkingFoldersWithEveryFile)
{
    PremiereSession();
    Photos(3, 5000);
    DossierCourant ici(dossier.path());
    const Gravure gravure = Grave({"Pellicule été"});
    EXPECT_TRUE(gravure.succes) << gravure.messageErreur;
    AttendPhotosEntieres("Pellicule été");
}

TEST_F(EchecsGravureTest, ADiscAFewBlocksTooSmallForTheImageIsRefusedBeforeAnyWrite)
{
    const std::string source = Photos(6, 40000);
    // The image's size as the engine makes it, the operator giving up at the room question.
    reponse = [](const CInfosGravure&) { return COMPORTEMENT_ABANDON; };
    Grave({source});
    const unsigned long taille = CALL_GetImageSize();
    ASSERT_GT(taille, 6u * 40000 / 2048);
    reponse = [](const CInfosGravure& infos)
    {
        return infos.Donne_CodeStatus() & CInfosGravure::STATUS_PLACE_INSUFFISANTE ? COMPORTEMENT_ABANDON
                                                                                   : COMPORTEMENT_CONTINUE;
    };

    UtiliseDisque(",kind=CD-RW,blocks=" + std::to_string(taille - 3));
    Gravure gravure = Grave({source});
    EXPECT_FALSE(gravure.succes);
    ASSERT_EQ(gravure.questions.size(), 2u);
    EXPECT_EQ(gravure.questions[1], CInfosGravure::STATUS_VIERGE + CInfosGravure::STATUS_PLACE_INSUFFISANTE);
    EXPECT_EQ(fs::exists(image) ? fs::file_size(image) : 0u, 0u) << "nothing written";

    UtiliseDisque(",kind=CD-RW,blocks=" + std::to_string(taille));
    gravure = Grave({source});
    EXPECT_TRUE(gravure.succes) << gravure.messageErreur;
    ASSERT_EQ(gravure.questions.size(), 2u);
    EXPECT_EQ(gravure.questions[1], CInfosGravure::STATUS_VIERGE);
    EXPECT_LE(fs::file_size(image), taille * 2048);
    EXPECT_EQ(burntest::read_disc_image(image).files.size(), 6u);
}

// Image files may not grow past a size for a scope: writes beyond it fail instead of raising a signal. The
// signal stays ignored afterwards: the burning library's threads block it, so one raised there is delivered
// later, when the limit is long gone.
class TailleFichiersLimitee
{
  public:
    explicit TailleFichiersLimitee(rlim_t octets)
    {
        getrlimit(RLIMIT_FSIZE, &m_Avant);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = m_Avant;
        limite.rlim_cur = octets;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~TailleFichiersLimitee() { setrlimit(RLIMIT_FSIZE, &m_Avant); }
    TailleFichiersLimitee(const TailleFichiersLimitee&) = delete;
    TailleFichiersLimitee& operator=(const TailleFichiersLimitee&) = delete;

  private:
    rlimit m_Avant{};
};

TEST_F(EchecsGravureTest, AWriteThatFailsIsReportedWithTheEnginesReasonAndClaimsNoSession)
{
    PremiereSession();
    const std::string source = Photos(3, kTaillePhoto);
    Gravure gravure;
    {
        TailleFichiersLimitee limite(fs::file_size(image) + 1000 * 1000);
        gravure = Grave({source});
    }
    EXPECT_FALSE(gravure.succes);
    ASSERT_TRUE(gravure.erreur);
    EXPECT_EQ(gravure.rapports.back().Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_GRAVURE);
    // The reason holds every line the burning libraries gave, up to the write's own last word.
    for (const char* ligne : {"did not write the session", "Cannot write desired amount", "Burn run failed"})
        EXPECT_NE(gravure.messageErreur.find(ligne), std::string::npos) << ligne << "\n"
                                                                        << gravure.messageErreur;
    // The system's refusal continues the libraries' sentence.
    EXPECT_NE(gravure.messageErreur.find("returned -1: File too large"), std::string::npos)
        << gravure.messageErreur;
    EXPECT_EQ(gravure.messageErreur.find(".:"), std::string::npos) << gravure.messageErreur;
    AttendPremiereSessionSeule();
}

struct CasLecteurRefuse
{
    const char* nom;
    // Makes the drive's file one this process may not write; its path.
    std::function<std::string(testsupport::TempFolder& dossier)> prepare;
    const char* refus; // the system's own text
    bool multiSession;
};

class LecteurRefuseTest : public EchecsGravureTest, public ::testing::WithParamInterface<CasLecteurRefuse>
{
};

// The burn is refused before anything is written, in one line naming the drive's file and the system's
// refusal, and said once: libburn is not left to find no way to write, again at every try.
TEST_P(LecteurRefuseTest, ABurnOntoAFileTheProcessMayNotWriteNamesTheFileAndTheRefusalOnce)
{
    const CasLecteurRefuse& cas = GetParam();
    dossier.write("Photos/Lettre.txt", "Zoé\n");
    image = cas.prepare(dossier);
    // Root opens a file whatever its mode: such a case refuses nothing there.
    if (::access(image.c_str(), W_OK) == 0 && !fs::is_directory(image))
        GTEST_SKIP() << "this process may write " << image;
    UtiliseDisque(",kind=CD-R");
    ::testing::internal::CaptureStderr();
    const Gravure gravure = Grave({dossier.folder("Photos")}, 7, "TQ4400", cas.multiSession);
    const std::string sortieErreur = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gravure.succes);
    ASSERT_TRUE(gravure.erreur);
    EXPECT_EQ(gravure.rapports.back().Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_LANCEMENT);
    EXPECT_EQ(gravure.messageErreur, std::string(CGraveurBinMagic::MESSAGE_ECHEC) + ": cannot write onto \"" +
                                         image + "\": " + cas.refus);
    EXPECT_EQ(sortieErreur.find("suitable write type"), std::string::npos) << sortieErreur;
}

// A drive the system may write that takes no session left open: libburn's reasons, said once.
TEST_F(EchecsGravureTest, ADriveThatCannotKeepASessionOpenIsRefusedOnceWithLibburnsReasons)
{
    dossier.write("Photos/Lettre.txt", "Zoé\n");
    image = "/dev/null";
    UtiliseDisque(",kind=CD-R");
    ::testing::internal::CaptureStderr();
    const Gravure gravure = Grave({dossier.folder("Photos")}, 7, "TQ4400", true);
    const std::string sortieErreur = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gravure.succes);
    ASSERT_TRUE(gravure.erreur);
    EXPECT_EQ(gravure.rapports.back().Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_LANCEMENT);
    const std::string debut = std::string(CGraveurBinMagic::MESSAGE_ECHEC) +
                              ": the recorder \"stdio:/dev/null\" cannot write this disc: ";
    EXPECT_EQ(gravure.messageErreur.rfind(debut, 0), 0u) << gravure.messageErreur;
    EXPECT_NE(gravure.messageErreur.find("multi session"), std::string::npos) << gravure.messageErreur;
    EXPECT_EQ(gravure.messageErreur.find('\n'), std::string::npos) << gravure.messageErreur;
    const std::size_t premiere = sortieErreur.find("suitable write type");
    EXPECT_EQ(sortieErreur.find("suitable write type", premiere + 1), std::string::npos) << sortieErreur;
}

std::string UnDossier(testsupport::TempFolder& d)
{
    return d.folder("Disque");
}

std::string UnFichierEnLecture(testsupport::TempFolder& d)
{
    const std::string fichier = d.write("disque.iso", "");
    fs::permissions(fichier, fs::perms::owner_read);
    return fichier;
}

std::string UnDossierAbsent(testsupport::TempFolder& d)
{
    return d.file("Absent/disque.iso");
}

INSTANTIATE_TEST_SUITE_P(
    Lecteurs, LecteurRefuseTest,
    ::testing::Values(
        CasLecteurRefuse{"AFolderContinued", UnDossier, "Is a directory", true},
        CasLecteurRefuse{"AFolderClosed", UnDossier, "Is a directory", false},
        CasLecteurRefuse{"AReadOnlyFileContinued", UnFichierEnLecture, "Permission denied", true},
        CasLecteurRefuse{"AReadOnlyFileClosed", UnFichierEnLecture, "Permission denied", false},
        CasLecteurRefuse{"AFileInAMissingFolder", UnDossierAbsent, "No such file or directory", true}),
    [](const ::testing::TestParamInfo<CasLecteurRefuse>& info) { return std::string(info.param.nom); });

} // namespace
