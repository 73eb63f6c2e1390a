#include "DiagBench.h"
#include "HtmlAide.h"

#include "diag/CopieFileManager.h"
#include "diag/ResultatsProcedures.h"

#include "toolbase/NomFichierPortable.h"
#include "toolbase/SystemeVolumes.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{

constexpr int TEST_SAUVEGARDE = 130;

// One removable medium mounted on a temporary folder, as the system reports it.
class SupportFactice : public CSystemeVolumes
{
  public:
    explicit SupportFactice(std::string point) : m_Point(std::move(point)) {}

    std::string type = "vfat";
    std::uint64_t total = 1440 * 1024;
    std::uint64_t libre = 1440 * 1024;
    bool protege = false;
    bool monte = true;

    std::vector<SMontage> Montages() override
    {
        if (!monte)
            return {{"/", "/dev/vda1", "ext4"}};
        return {{"/", "/dev/vda1", "ext4"}, {m_Point, "/dev/sdz1", type}};
    }
    bool EstRepertoire(const std::string& chemin) override { return std::filesystem::is_directory(chemin); }
    bool EstAmovible(const std::string& peripherique) override { return peripherique == "/dev/sdz1"; }
    bool EstOptique(const std::string&) override { return false; }
    bool Espace(const std::string& point, SEspace& espace) override
    {
        if (point != m_Point)
            return false;
        espace.total = total;
        espace.libre = libre;
        espace.flags = protege ? ST_RDONLY : 0;
        espace.longueurMaxNom = 255;
        return true;
    }
    bool Etiquette(const std::string&, SEtiquette&) override { return false; }
    bool AffecteEtiquette(const std::string&, const std::string&, const std::string&) override
    {
        return false;
    }
    bool Formate(const std::string&, const std::string&) override { return false; }
    int Ouvre(const std::string&, bool, bool) override { return -1; }
    void Ferme(int) override {}
    int Commande(int, eCommande) override { return 0; }

  private:
    std::string m_Point;
};

// The engine's bench with an identity, the installer the service kit leaves beside the driver's
// files, a flash area never set up, and the medium installed as the system's.
class SauvegardeCopie : public ::testing::Test
{
  protected:
    SauvegardeCopie()
    {
        bench.Serial();
        bench.r.Write("Tq4400/Tq4400Install.exe", "installer");
        bench.r.Sim().SetFlashBlank();
        precedent = CSystemeVolumes::Installe(&systeme);
    }
    ~SauvegardeCopie() override { CSystemeVolumes::Installe(precedent); }

    CDiagnostic& Sauve()
    {
        CDiagnostic& test = bench.Test(TEST_SAUVEGARDE);
        test.Run(bench.fenetre);
        return test;
    }
    std::vector<std::string> SurLeSupport() const
    {
        std::vector<std::string> noms;
        for (const auto& entree : std::filesystem::directory_iterator(support.path()))
            noms.push_back(entree.path().filename().string());
        std::sort(noms.begin(), noms.end());
        return noms;
    }

    DiagBench bench{"tec"};
    testsupport::TempFolder support{"support"};
    SupportFactice systeme{support.path().string()};
    CSystemeVolumes* precedent = nullptr;
};

// The Save test's own line in a diagnostic file's text, from its name to the line's end.
std::string LigneSauvegarde(DiagBench& bench, const std::string& texte)
{
    const std::size_t debut = texte.find(bench.Test(TEST_SAUVEGARDE).Donne_Nom() + ";");
    if (debut == std::string::npos)
        return "<none>";
    return texte.substr(debut, texte.find('\n', debut) - debut);
}

// A scanner as it leaves the factory: the state goes to its flash, no medium is asked for. The local
// state file and its copy in the flash carry the verdict the page shows, and the exit offers the save
// again only when the flash does not hold that state.
TEST(SauvegardeFlash, AFactoryScannerTakesTheDataAndStateFilesWithTheirVerdictInItsFlash)
{
    struct Cas
    {
        const char* nom;
        bool echec; // the state file's write into the flash fails
        const char* verdict;
    };
    const Cas cas[] = {
        {"flash written", false, ";Accepted;;"},
        {"state file refused", true, ";Rejected;;"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DiagBench bench;
        bench.Serial();
        if (c.echec)
            bench.r.Sim().FailCommandAfter(0x1003, 0xB0, 1); // the second file's open: the state file
        CDiagnostic& test = bench.Test(TEST_SAUVEGARDE);
        test.Run(bench.fenetre);
        EXPECT_EQ(test.IsAccepted(), !c.echec) << test.Donne_Resultat();
        EXPECT_TRUE(bench.r.Boxes().empty());
        EXPECT_EQ(bench.Manager().EstFichierDiagnosticSauve(), c.echec);
        const std::string local = testsupport::read_file(bench.Manager().Donne_FichierDiagnostic());
        EXPECT_NE(LigneSauvegarde(bench, local).find(c.verdict), std::string::npos)
            << LigneSauvegarde(bench, local);

        const auto& flash = bench.r.Sim().State().flashFiles;
        const auto texte = [&flash](std::uint32_t numero)
        {
            const auto fichier = flash.find(numero);
            return fichier == flash.end() ? std::string("<none>")
                                          : std::string(fichier->second.begin(), fichier->second.end());
        };
        EXPECT_EQ(texte(0), testsupport::read_file(bench.r.File("Tq4400/tq4400data.ini")));
        if (c.echec)
            continue;
        const std::string etat = texte(128);
        EXPECT_EQ(etat, local);
        EXPECT_NE(etat.find("07-12-0042"), std::string::npos);
        EXPECT_EQ(flash.size(), 2u) << "no encoder calibrated: no encoder file";
    }
}

// A flash still busy writing passes the driver's own check: the save ends Rejected with its own result text,
// said in the page's log, erases and copies nothing, and keeps offering the save. The test's help page lists
// that ending in both languages.
TEST(SauvegardeFlash, ABusyFlashEndsTheSaveWithItsTextInTheLogAndOnItsHelpPage)
{
    DiagBench bench;
    bench.Serial();
    bench.r.Sim().SetFlashFile(128, {'o', 'l', 'd'});
    bench.r.Sim().SetFlashBusy(true);
    ASSERT_TRUE(bench.scanner->Flash_EtatEcritureOk()) << "the driver's check lets a busy flash through";
    CDiagnostic& test = bench.Test(TEST_SAUVEGARDE);
    test.Run(bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), resultats::sauvegarde::FLASH_OCCUPEE);
    ASSERT_FALSE(bench.page.log.empty());
    EXPECT_EQ(bench.page.LogTexts().back(), resultats::sauvegarde::FLASH_OCCUPEE);
    EXPECT_TRUE(bench.r.Boxes().empty());
    EXPECT_TRUE(bench.Manager().EstFichierDiagnosticSauve()) << "the exit keeps offering the save";
    const auto& flash = bench.r.Sim().State().flashFiles;
    ASSERT_EQ(flash.count(128), 1u);
    EXPECT_EQ(std::string(flash.at(128).begin(), flash.at(128).end()), "old");

    const std::vector<std::string> fins = ResultatsTest(test);
    EXPECT_NE(std::find(fins.begin(), fins.end(), resultats::sauvegarde::FLASH_OCCUPEE), fins.end());
    for (const eLangueAide langue : {eLangueAide::Anglais, eLangueAide::Francais})
    {
        const auto& pages = PagesAideSansConstantes(langue);
        const auto page = pages.find(NomFichierPortable(test.Donne_Nom()) + ".htm");
        ASSERT_NE(page, pages.end()) << DossierLangueAide(langue);
        const std::string verdict = SectionVerdict(page->second, langue);
        EXPECT_NE(verdict.find(HtmlAide(resultats::sauvegarde::FLASH_OCCUPEE, langue)), std::string::npos)
            << DossierLangueAide(langue) << ":\n"
            << verdict;
    }
}

TEST_F(SauvegardeCopie, AWritableFlashTakesTheStateAndNoMediumIsAskedFor)
{
    bench.r.Sim().SetFlashFile(3, {1, 2, 3}); // a first write sets the area up
    CDiagnostic& test = Sauve();
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_TRUE(SurLeSupport().empty());
}

TEST_F(SauvegardeCopie, AGoodCopyWritesTheNamesAtTheMediumsRootAndClearsTheChangedFlag)
{
    // The 135 encoder is calibrated and its carrier known; the APS encoder is calibrated but
    // its carrier has no serial number.
    bench.Test(52).SetStateAccepted(false);
    bench.Manager().Donne_NumeroSerie(COMPOSANT_PASSEVUE_135)->Affecte_Texte("01-02-0003");
    bench.Test(80).SetStateAccepted(false);
    bench.Manager().Donne_NumeroSerie(COMPOSANT_PASSEVUE_APS)->Affecte_Texte("00-00-0000");
    // A FAT root folder takes a cluster of its own: an empty root with less free than total is empty.
    systeme.libre = systeme.total - 4096;

    CDiagnostic& test = Sauve();
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    const std::string diagnostic =
        std::filesystem::path(bench.Manager().Donne_FichierDiagnostic()).filename();
    std::vector<std::string> attendus = {"Cod135.ini", "Tq4400Install.exe", "tq4400data.ini", diagnostic};
    std::sort(attendus.begin(), attendus.end());
    EXPECT_EQ(SurLeSupport(), attendus);
    EXPECT_EQ(testsupport::read_file(support.file("Cod135.ini")),
              testsupport::read_file(bench.r.File("Tq4400/Cod135.ini")));
    // The file on the medium already holds the test's success.
    const std::string copie = testsupport::read_file(support.file(diagnostic));
    const std::size_t ligne = copie.find(bench.Test(TEST_SAUVEGARDE).Donne_Nom());
    ASSERT_NE(ligne, std::string::npos);
    EXPECT_NE(copie.find("Accepted;;", ligne), std::string::npos);
    EXPECT_EQ(test.Donne_Resultat(), "") << "a save gives no result text";
    EXPECT_FALSE(bench.Manager().EstFichierDiagnosticSauve());
    EXPECT_NE(std::find(bench.page.LogTexts().begin(), bench.page.LogTexts().end(), "File Cod135.ini OK !"),
              bench.page.LogTexts().end());
    EXPECT_TRUE(bench.r.Boxes().empty());
}

TEST_F(SauvegardeCopie, AMediumThatIsNotAnEmptyFatOneIsRefusedBeforeAnyCopy)
{
    struct Cas
    {
        const char* nom;
        std::function<void(SupportFactice&, const testsupport::TempFolder&)> prepare;
    };
    const Cas cas[] = {
        {"not FAT", [](SupportFactice& s, const testsupport::TempFolder&) { s.type = "ext4"; }},
        {"holds a file",
         [](SupportFactice& s, const testsupport::TempFolder& f)
         {
             f.write("photo.jpg", "x");
             s.libre = s.total - 512;
         }},
        {"no removable medium", [](SupportFactice& s, const testsupport::TempFolder&) { s.monte = false; }},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        bench.r.box.clear();
        for (const auto& entree : std::filesystem::directory_iterator(support.path()))
            std::filesystem::remove_all(entree.path());
        systeme = SupportFactice(support.path().string());
        c.prepare(systeme, support);
        const std::vector<std::string> avant = SurLeSupport();
        CDiagnostic& test = Sauve();
        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), "") << "the box says why";
        EXPECT_EQ(bench.r.Boxes(), std::vector<std::string>{"No Disk or Not an empty Disk !"});
        EXPECT_EQ(SurLeSupport(), avant);
    }
}

TEST_F(SauvegardeCopie, AMissingFileRefusesTheWholeCopy)
{
    std::filesystem::remove(bench.r.File("Tq4400/Tq4400Install.exe"));
    CDiagnostic& test = Sauve();
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "") << "the log says which";
    EXPECT_TRUE(SurLeSupport().empty());
    const std::vector<std::string> logs = bench.page.LogTexts();
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "File not found " + bench.r.File("Tq4400/Tq4400Install.exe") + " !"),
              logs.end());
}

TEST_F(SauvegardeCopie, AWriteProtectedMediumAsksAgainAfterEachYesAndNoRejects)
{
    systeme.protege = true;
    bench.r.box.queueAnswer(IDYES);
    bench.r.box.queueAnswer(IDYES);
    bench.r.box.queueAnswer(IDNO);
    CDiagnostic& test = Sauve();
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_EQ(bench.r.Boxes(), std::vector<std::string>(3, "Unprotect média please."));
    EXPECT_TRUE(SurLeSupport().empty());
}

// A file the system cannot read stops the copy there: the files before it stay on the medium, and
// nothing is left under its name.
TEST_F(SauvegardeCopie, ACopyFailingMidwayKeepsTheEarlierFilesAndNoPartialOne)
{
    // The installer's name leads to a socket: it exists, and opening it for reading fails.
    const testsupport::TempFolder dossierPrise{"s"};
    const std::string chemin = dossierPrise.file("i");
    const int prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(prise, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    ASSERT_LT(chemin.size(), sizeof adresse.sun_path);
    std::strcpy(adresse.sun_path, chemin.c_str());
    ASSERT_EQ(::bind(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    const std::string installateur = bench.r.File("Tq4400/Tq4400Install.exe");
    std::filesystem::remove(installateur);
    std::filesystem::create_symlink(chemin, installateur);

    CDiagnostic& test = Sauve();
    ::close(prise);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(SurLeSupport(), std::vector<std::string>{"tq4400data.ini"});
    EXPECT_EQ(bench.page.LogTexts().back(), "Error on Tq4400Install.exe !");
    EXPECT_EQ(test.Donne_Resultat(), "") << "the log says which";
}

TEST(CopieFileManagerTest, OnlyListedFilesAreNamedAndCopied)
{
    testsupport::TempFolder dossier{"liste"};
    const std::string present = dossier.write("Tq4400/Cod135.ini", "[Codeur]\n");
    CCopieFileManager copie(dossier.folder("support"));
    std::string erreur;
    EXPECT_TRUE(copie.AjouteFichier(present, erreur));
    EXPECT_FALSE(copie.AjouteFichier(dossier.file("absent.ini"), erreur));
    EXPECT_EQ(erreur, "File not found " + dossier.file("absent.ini") + " !");
    EXPECT_EQ(copie.Donne_NbFichiers(), 1);
    EXPECT_EQ(copie.Donne_TailleTotale(), 9u);
    EXPECT_EQ(copie.Donne_NomFichier(0), "Cod135.ini");
    for (int horsListe : {-1, 1})
    {
        EXPECT_EQ(copie.Donne_Fichier(horsListe), "");
        EXPECT_FALSE(copie.CopieFichier(horsListe));
    }
    EXPECT_TRUE(copie.CopieFichier(0));
    EXPECT_EQ(testsupport::read_file(dossier.file("support/Cod135.ini")), "[Codeur]\n");
}

} // namespace
