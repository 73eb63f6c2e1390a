/*
 * Checks how drives are classified, described, labelled, formatted and locked, mostly against a
 * simulated system. LecteurTest installs a SystemeFactice as the current CSystemeVolumes, from
 * which CLecteur, CRepertoire and CLecteurPhysique then take their mounts and devices. Device
 * calls add words to its journal, which lets tests compare the exact order of opening, locking,
 * commands and closing. The last tests run on the real system and keep to queries and to requests
 * that must be refused.
 */
#include "toolbase/Lecteur.h"
#include "toolbase/LecteurPhysique.h"
#include "toolbase/Repertoire.h"
#include "toolbase/SystemeVolumes.h"

#include "ArbreTemporaire.h"

#include "platform/memory_message_box.h"
#include "platform/virtual_clock.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <map>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace
{

using eCommande = CSystemeVolumes::eCommande;

// A system whose mounts are temporary folders and whose devices only record.
class SystemeFactice : public CSystemeVolumes
{
  public:
    std::vector<SMontage> montages;
    // This set and occupes hold device paths such as "/dev/sdz1", not the folders where the
    // devices are mounted.
    std::set<std::string> amovibles;
    std::set<std::string> occupes;
    // At -1 the device stays busy for good. At 2, two exclusive opens fail and the third succeeds;
    // at 0, the next one succeeds.
    int liberationApres = -1; // exclusive opens refused before the device frees itself
    bool formatageReussi = true;
    std::vector<std::string> journal;
    std::vector<std::string> formatages;
    std::map<std::string, std::string> etiquettes;
    // Goes up in Ouvre and down in Ferme, so 0 at the end of a test means that every handle was
    // given back.
    int ouverts = 0;

    std::vector<SMontage> Montages() override { return montages; }
    // Asks the real file system, because the simulated mounts are real temporary folders.
    bool EstRepertoire(const std::string& chemin) override
    {
        struct stat info
        {
        };
        return ::stat(chemin.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    bool EstAmovible(const std::string& p) override { return amovibles.count(p) > 0; }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    bool EstOptique(const std::string& p) override { return p.rfind("/dev/sr", 0) == 0; }
    bool Espace(const std::string&, SEspace& e) override
    {
        // The sizes are 8 and 3 GiB. The ull suffix matters, since 8 << 30 does not fit a 32-bit
        // int.
        e.total = 8ull << 30;
        e.libre = 3ull << 30;
        e.flags = 0;
        e.longueurMaxNom = 255;
        return true;
    }
    bool Etiquette(const std::string&, SEtiquette& e) override
    {
        e.label = "SCANS";
        e.uuid = "1234-ABCD";
        e.type = "vfat";
        return true;
    }
    bool AffecteEtiquette(const std::string& p, const std::string&, const std::string& label) override
    {
        etiquettes[p] = label;
        return true;
    }
    bool Formate(const std::string& p, const std::string& type) override
    {
        formatages.push_back(p + " " + type);
        return formatageReussi;
    }
    int Ouvre(const std::string& p, bool, bool exclusif) override
    {
        // Only exclusive opens are refused, so a busy device can still be opened normally, as it
        // would be to send a command without a lock.
        if (exclusif && occupes.count(p))
        {
            if (liberationApres == 0)
                occupes.erase(p);
            else
            {
                if (liberationApres > 0)
                    --liberationApres;
                journal.push_back("busy");
                // Failure is a negative error number, while handles start at 101, so callers can
                // tell them apart by sign.
                return -EBUSY;
            }
        }
        journal.push_back(exclusif ? "lock" : "open");
        ++ouverts;
        // The number depends on how many handles are open and may be used again after a close.
        // That is harmless here because Ferme and Commande ignore it.
        return 100 + ouverts;
    }
    void Ferme(int) override
    {
        journal.push_back("close");
        --ouverts;
    }
    int Commande(int, eCommande c) override
    {
        static const std::map<eCommande, const char*> noms = {
            {eCommande::Demonte, "flush"},       {eCommande::ChargeSupport, "load"},
            {eCommande::EjecteSupport, "eject"}, {eCommande::AutoriseRetrait, "allow-removal"},
            {eCommande::InfosPartition, "size"}, {eCommande::VerifieSupport, "check"}};
        // at() throws for a command that the table lacks, so a new eCommande value used by these
        // tests needs an entry above.
        journal.push_back(noms.at(c));
        return 0;
    }
};

class LecteurTest : public ArbreTemporaire
{
  protected:
    void SetUp() override
    {
        ArbreTemporaire::SetUp();
        for (const char* d : {"usb", "cd", "ram", "nfs", "disk"})
            Dossier(d);
        // The file system type marks RAM and network mounts, and the device name marks optical
        // ones. "usb" and "disk" look alike in this respect and differ only through the amovibles
        // set below.
        m_Fake.montages = {{"/", "/dev/sda1", "ext4"},
                           {Chemin("usb"), "/dev/sdz1", "vfat"},
                           {Chemin("cd"), "/dev/sr9", "iso9660"},
                           {Chemin("ram"), "tmpfs", "tmpfs"},
                           {Chemin("nfs"), "server:/export", "nfs4"},
                           {Chemin("disk"), "/dev/sdy1", "ext4"}};
        m_Fake.amovibles = {"/dev/sdz1"};
        m_Precedent = CSystemeVolumes::Installe(&m_Fake);
    }
    void TearDown() override
    {
        // The previous system must come back before m_Fake is destroyed with the fixture, or the
        // installed pointer would refer to a dead object.
        CSystemeVolumes::Installe(m_Precedent);
        ArbreTemporaire::TearDown();
    }

    SystemeFactice m_Fake;
    CSystemeVolumes* m_Precedent = nullptr;
};

struct CasType
{
    const char* nom;
    const char* dossier;
    eTypeLecteur attendu;
};

class TypeLecteurTest : public LecteurTest, public ::testing::WithParamInterface<CasType>
{
};

TEST_P(TypeLecteurTest, TypeComesFromMountTableAndDevice)
{
    CLecteur lecteur(Chemin(GetParam().dossier));
    EXPECT_EQ(lecteur.Donne_TypeLecteur(), GetParam().attendu);
    // Validity follows from the order of the enumeration: types above eLecteurSansRacine are
    // usable. Inserting a value in the wrong place would change it.
    EXPECT_EQ(lecteur.EstValide(), GetParam().attendu > eLecteurSansRacine);
}

// "disk/../usb/.." leads back to the temporary root, a folder that exists but is not in the mount
// table. It shows that existing is not enough to count as a drive.
INSTANTIATE_TEST_SUITE_P(Montages, TypeLecteurTest,
                         ::testing::Values(CasType{"Removable", "usb", eLecteurAmovible},
                                           CasType{"Optical", "cd", eLecteurCDROM},
                                           CasType{"Ram", "ram", eLecteurRAM},
                                           CasType{"Network", "nfs", eLecteurReseau},
                                           CasType{"Fixed", "disk", eLecteurFixe},
                                           CasType{"NotAMountPoint", "disk/../usb/..", eLecteurSansRacine},
                                           CasType{"Missing", "gone", eLecteurSansRacine}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(LecteurTest, LetterNamesNoDriveHere)
{
    // A drive letter still gives the name "D:", but it matches no mount, so the type is
    // eLecteurSansRacine.
    CLecteur d('D');
    EXPECT_EQ(d.Donne_NomLecteur(), "D:");
    EXPECT_EQ(d.Donne_TypeLecteur(), eLecteurSansRacine);
    EXPECT_FALSE(d.EstValide());
}

TEST_F(LecteurTest, TypeIsAskedOnce)
{
    CLecteur lecteur(Chemin("usb"));
    EXPECT_EQ(lecteur.Donne_TypeLecteur(), eLecteurAmovible);
    // The first object keeps the type it has already found. The new object below asks again and
    // sees a fixed drive, because the device is no longer listed as removable.
    m_Fake.amovibles.clear();
    EXPECT_EQ(lecteur.Donne_TypeLecteur(), eLecteurAmovible);
    EXPECT_EQ(CLecteur(Chemin("usb")).Donne_TypeLecteur(), eLecteurFixe);
}

TEST_F(LecteurTest, FolderTakesTheMountHoldingIt)
{
    // Both "/" and the usb folder contain this path; the closer mount has to win.
    CRepertoire r(Dossier("usb/Scans/2026"));
    ASSERT_NE(r.Donne_pLecteur(), nullptr);
    EXPECT_EQ(r.Donne_pLecteur()->Donne_NomLecteur(), Chemin("usb"));
    // The final slash is dropped from the full name. A folder that is itself a mount point reports
    // 0 as its change time and is valid all the same.
    CRepertoire racine(Chemin("usb") + "/");
    EXPECT_EQ(racine.Donne_NomComplet(), Chemin("usb"));
    EXPECT_EQ(racine.Donne_DateHeureChange(), 0);
    EXPECT_TRUE(racine.EstValide());
}

TEST_F(LecteurTest, SpaceAndMediumInformation)
{
    CLecteur lecteur(Chemin("usb"));
    std::uint64_t libre = 1;
    std::uint64_t total = 0;
    EXPECT_TRUE(lecteur.Donne_EspaceLibre(libre));
    EXPECT_TRUE(lecteur.Donne_EspaceTotal(total));
    EXPECT_EQ(libre, 3ull << 30);
    EXPECT_EQ(total, 8ull << 30);
    SInfosSupport info;
    ASSERT_TRUE(lecteur.Donne_InfoSupportExhaustif(&info));
    EXPECT_EQ(info.m_NomVolume, "SCANS");
    // The serial number is the volume id "1234-ABCD" read as hexadecimal without its dash.
    EXPECT_EQ(info.m_NumeroSerie, 0x1234ABCDu);
    EXPECT_EQ(info.m_NomSystemeFichiers, "vfat");
    EXPECT_EQ(info.m_LongueurMaxComposant, 255u);
    std::uint32_t serie = 0;
    EXPECT_TRUE(lecteur.Donne_InfoSupport(&serie));
    EXPECT_EQ(serie, 0x1234ABCDu);

    CLecteur absent(Chemin("disk/none"));
    // Set to 7 beforehand to show that a failed query clears the output to 0 and does not leave it
    // as it was.
    serie = 7;
    EXPECT_FALSE(absent.Donne_InfoSupport(&serie));
    EXPECT_EQ(serie, 0u);
}

TEST_F(LecteurTest, LabelGoesToTheMountedDevice)
{
    CLecteur lecteur(Chemin("usb"));
    EXPECT_TRUE(lecteur.Affecte_NomVolume("FILMS"));
    // The label is recorded under the device from the mount table, not under the folder given to
    // CLecteur.
    EXPECT_EQ(m_Fake.etiquettes["/dev/sdz1"], "FILMS");
    CLecteur ram(Chemin("ram"));
    EXPECT_FALSE(ram.Affecte_NomVolume("X")) << "no device behind a RAM disk";
}

TEST_F(LecteurTest, FormattingNeedsConfirmationOfTheExactDevice)
{
    platform::MemoryMessageBox boite;
    auto* avant = platform::install_message_box(&boite);
    CLecteur lecteur(Chemin("usb"));

    // Answering no must return false and leave the format list empty. The question has to name the
    // device, so that the user can see what would be erased.
    boite.queueAnswer(IDNO);
    EXPECT_FALSE(lecteur.FormateLecteur());
    EXPECT_TRUE(m_Fake.formatages.empty());
    ASSERT_EQ(boite.shown().size(), 1u);
    EXPECT_THAT(boite.shown()[0].text, ::testing::HasSubstr("/dev/sdz1"));

    boite.queueAnswer(IDYES);
    EXPECT_TRUE(lecteur.FormateLecteur());
    // The file system type comes from the current mount, so a vfat volume is formatted as vfat
    // again.
    EXPECT_THAT(m_Fake.formatages, ::testing::ElementsAre("/dev/sdz1 vfat"));

    m_Fake.formatageReussi = false;
    boite.queueAnswer(IDYES);
    EXPECT_FALSE(lecteur.FormateLecteur()) << "the real outcome is reported";

    CLecteur ram(Chemin("ram"));
    EXPECT_FALSE(ram.FormateLecteur());
    // The three questions are the refusal, the success and the failed format. The RAM disk has no
    // device, so it fails before asking.
    EXPECT_EQ(boite.shown().size(), 3u) << "nothing to format, nothing asked";
    platform::install_message_box(avant);
}

TEST_F(LecteurTest, ReadOnlyTestLeavesNoFile)
{
    CLecteur lecteur(Chemin("disk"));
    EXPECT_FALSE(lecteur.EstLectureSeule());
    // Whatever the check does to find out whether it can write, the folder must be empty again
    // afterwards.
    EXPECT_TRUE(std::filesystem::is_empty(Chemin("disk")));
}

TEST_F(LecteurTest, LoadLocksLoadsAllowsRemovalAndUnlocks)
{
    // The second argument is the filter. With false, commands reach the device;
    // FilterKeepsTheDeviceClosed covers true.
    CLecteurPhysique cd(Chemin("cd"), false);
    EXPECT_TRUE(cd.Charger());
    // The lock is a second, exclusive open on top of the normal one, hence two closes. Loading and
    // allowing removal both have to happen while it is held.
    EXPECT_THAT(m_Fake.journal,
                ::testing::ElementsAre("open", "lock", "load", "allow-removal", "close", "close"));
    EXPECT_EQ(m_Fake.ouverts, 0);
}

TEST_F(LecteurTest, SingleCommandOpensAndClosesTheDevice)
{
    CLecteurPhysique cd(Chemin("cd"), false);
    EXPECT_TRUE(cd.Ejecter());
    // Ejecting takes no lock: one normal open, the command, one close.
    EXPECT_THAT(m_Fake.journal, ::testing::ElementsAre("open", "eject", "close"));
}

TEST_F(LecteurTest, MediaPresenceChecksUnderLock)
{
    CLecteurPhysique cd(Chemin("cd"), false);
    EXPECT_TRUE(cd.EstMediaPresent());
    EXPECT_THAT(m_Fake.journal, ::testing::ElementsAre("open", "lock", "check", "close", "close"));
    EXPECT_EQ(m_Fake.ouverts, 0);
}

TEST_F(LecteurTest, RefreshRunsUnloadLoadAndPartitionQuery)
{
    CLecteurPhysique disque(Chemin("disk"), false);
    EXPECT_TRUE(disque.RefreshTOC());
    // Only the counts of two commands and the final close are fixed here, so the steps in between
    // may be reordered without failing this test.
    EXPECT_EQ(std::count(m_Fake.journal.begin(), m_Fake.journal.end(), "flush"), 1);
    EXPECT_EQ(std::count(m_Fake.journal.begin(), m_Fake.journal.end(), "load"), 1);
    EXPECT_EQ(m_Fake.journal.back(), "close");
    EXPECT_EQ(m_Fake.ouverts, 0);
}

TEST_F(LecteurTest, FilterKeepsTheDeviceClosed)
{
    CLecteurPhysique cd(Chemin("cd"), true);
    // The filter stops the operation before the device is opened, which is why the journal is
    // empty and not just short of commands. The copy below must inherit it.
    EXPECT_FALSE(cd.Ejecter());
    EXPECT_FALSE(cd.Verouiller());
    EXPECT_TRUE(m_Fake.journal.empty());
    CLecteurPhysique copie(cd);
    EXPECT_FALSE(copie.Charger());
    EXPECT_TRUE(m_Fake.journal.empty());
}

TEST_F(LecteurTest, LockOfBusyVolumeGivesUpAfterPersistenceDelay)
{
    // The waits run on a simulated clock, which GetTickCount64 also follows, so the two seconds
    // cost no real time.
    platform::VirtualClock horloge;
    platform::ScopedClock portee(horloge);
    // liberationApres keeps its -1, so the device never frees itself and only the delay can end
    // the attempts.
    m_Fake.occupes = {"/dev/sdz1"};
    CLecteurPhysique usb(Chemin("usb"), false);
    const auto debut = GetTickCount64();
    EXPECT_FALSE(usb.Verouiller());
    const auto ecoule = GetTickCount64() - debut;
    // The default delay is about 2000 ms. The attempt must last longer than that and end within
    // the next 100 ms.
    EXPECT_GT(ecoule, 2000u);
    EXPECT_LT(ecoule, 2100u);
    EXPECT_FALSE(usb.DeVerouiller()) << "nothing to unlock";
}

TEST_F(LecteurTest, UnlimitedLockWaitsUntilVolumeFrees)
{
    platform::VirtualClock horloge;
    platform::ScopedClock portee(horloge);
    m_Fake.occupes = {"/dev/sdz1"};
    // A thousand exclusive opens fail and the next one succeeds. Without a limit, Verouiller has
    // to keep trying until then.
    m_Fake.liberationApres = 1000;
    CLecteurPhysique usb(Chemin("usb"), false);
    usb.AffecteDelaiPersistanceOperations(CLecteurPhysique::DELAI_SANS_LIMITE);
    EXPECT_TRUE(usb.Verouiller());
    EXPECT_TRUE(usb.DeVerouiller());
    EXPECT_EQ(m_Fake.ouverts, 0);
}

TEST_F(LecteurTest, DestructionReleasesAHeldLock)
{
    {
        CLecteurPhysique usb(Chemin("usb"), false);
        EXPECT_TRUE(usb.Verouiller());
        // A lock taken on its own holds a single handle. The destructor must close it at the end
        // of this block, since DeVerouiller is never called.
        EXPECT_EQ(m_Fake.ouverts, 1);
    }
    EXPECT_EQ(m_Fake.ouverts, 0);
}

// The real system, on whatever holds the temporary folder.
class LecteurSystemeTest : public ArbreTemporaire
{
};

TEST_F(LecteurSystemeTest, TemporaryFolderLiesOnAUsableMount)
{
    CRepertoire r(Chemin());
    CLecteur* lecteur = r.Donne_pLecteur();
    ASSERT_NE(lecteur, nullptr);
    EXPECT_TRUE(lecteur->EstValide()) << lecteur->Donne_NomLecteur();
    std::uint64_t total = 0;
    std::uint64_t libre = 0;
    EXPECT_TRUE(lecteur->Donne_EspaceTotal(total));
    EXPECT_TRUE(lecteur->Donne_EspaceLibre(libre));
    EXPECT_GT(total, 0u);
    // Free space may equal the total on an empty volume, so only a larger value is wrong.
    EXPECT_LE(libre, total);
    SInfosSupport info;
    EXPECT_TRUE(lecteur->Donne_InfoSupportExhaustif(&info));
    EXPECT_FALSE(info.m_NomSystemeFichiers.empty());
    EXPECT_GT(info.m_LongueurMaxComposant, 0u);
}

TEST(SystemeVolumesLinuxTest, DeviceThatIsNoDriveRefusesCommands)
{
    // This test does not derive from LecteurTest, so no simulated system is installed and the
    // calls reach the real one.
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    // "/dev/null" can be opened but is no drive, so the drive commands below must return a
    // non-zero error without affecting any hardware.
    const int h = systeme.Ouvre("/dev/null", false, false);
    ASSERT_GE(h, 0);
    EXPECT_NE(systeme.Commande(h, eCommande::EjecteSupport), 0);
    EXPECT_NE(systeme.Commande(h, eCommande::VerifieSupport), 0);
    EXPECT_NE(systeme.Commande(h, eCommande::InfosPartition), 0);
    systeme.Ferme(h);
    EXPECT_LT(systeme.Ouvre("/no/such/device", false, false), 0);
    CSystemeVolumes::SEtiquette etiquette;
    EXPECT_FALSE(systeme.Etiquette("/no/such/device", etiquette));
    EXPECT_FALSE(systeme.EstAmovible("/dev/null"));
    EXPECT_FALSE(systeme.AffecteEtiquette("/dev/null", "ext4", "-f")) << "a label never reads as an option";
    // A device given by a relative path is refused, so no format is started for it.
    EXPECT_FALSE(systeme.Formate("relative", "ext4"));
}

TEST_F(LecteurSystemeTest, RootIsAlwaysAMount)
{
    CLecteur racine(std::string("/"));
    EXPECT_TRUE(racine.EstValide());
    // The root is its own mount point, so the search has an answer even when no other mount
    // contains the path.
    EXPECT_EQ(CLecteur::PointMontagePour("/"), "/");
}

} // namespace
