/*
 * Runs the burner against a double of the burn engine and compares its reports, and the calls the
 * engine receives, with expected values. A Graveur sends its reports to Recoit, which stores a
 * copy in g_rapports and answers questions from g_reponses; a case fills g_reponses before it
 * calls the burner, because the answer is taken inside the callback. The fixture puts the clock
 * and the engine double in place before a case creates its burner, and empties both globals so
 * that nothing carries over between cases. Tables of values drive the disc status, underrun
 * protection, speed and folder name cases.
 */
#include "MoteurDouble.h"

#include "discwriter/Discwriter.h"
#include "discwriter/GraveurBinMagic.h"
#include "discwriter/ListeObjetsGravure.h"

#include "platform/virtual_clock.h"

#include "testsupport/TempFolder.h"

#include "toolbase/Repertoire.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace
{

// The reports a burner sends, and the operator's answers to its questions.
std::vector<CInfosGravure> g_rapports;
// Answers are taken from the front, one per question. An empty queue answers COMPORTEMENT_ABANDON,
// so an unexpected extra question ends a check instead of repeating it.
std::deque<eComportementSouhaite> g_reponses;

// The callback receives the report alone, without any context, hence the globals. The answer goes
// back through the same object the report came in.
void Recoit(CInfosGravure* infos)
{
    // Copied before the answer is written, so a stored question shows the report as it was asked.
    g_rapports.push_back(*infos);
    if (infos->EstDialogueNecessaire())
    {
        infos->Affecte_eComportement(g_reponses.empty() ? COMPORTEMENT_ABANDON : g_reponses.front());
        if (!g_reponses.empty())
            g_reponses.pop_front();
    }
}

// Opens the protected parts the cases set or watch.
class Graveur : public CGraveurBinMagic
{
  public:
    // The callback is registered at construction, so reports are captured from the first call a
    // case makes.
    Graveur(int type) : CGraveurBinMagic(0, false, 4, type) { EnregistrerFonctionAvancement(&Recoit); }
    // Sets the required size directly, in KiB, so a case can test the room on the disc without
    // building an image.
    void Affecte_TailleRequise(int ko) { m_TailleRequiseKo = ko; }
    using CGraveurBinMagic::CreateDir;
    using CGraveurBinMagic::GestionCallback;
};

class GraveurBinMagicTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The globals outlive each fixture object; a leftover report or answer would change the
        // counts and choices of the next case.
        g_rapports.clear();
        g_reponses.clear();
    }

    // Keeps the reports that ask for an answer, in the order received, so a case can count how
    // often the operator was asked without the stage and progress reports getting in the way.
    std::vector<CInfosGravure> Questions() const
    {
        std::vector<CInfosGravure> questions;
        for (const CInfosGravure& rapport : g_rapports)
            if (rapport.EstDialogueNecessaire())
                questions.push_back(rapport);
        return questions;
    }

    // Members are destroyed in reverse order, so the engine double is uninstalled while both it
    // and the clock still exist.
    platform::VirtualClock clock;
    platform::ScopedClock installedClock{clock};
    MoteurDouble moteur;
    MoteurDoubleInstalle installe{moteur};
};

// One disc and the status expected for it. A status is a sum of flags: 16 + 65536 is a blank disc
// (STATUS_VIERGE) with too little room (STATUS_PLACE_INSUFFISANTE). Space on the disc counts
// blocks of 2 KiB while requisKo counts KiB, so 1000 free blocks hold 2000 KiB and a set of 5000
// does not fit.
struct CasDisque
{
    int type;
    unsigned char genre;
    bool inscriptible;
    bool finalise;
    unsigned char sessions;
    unsigned long libres; // blocks
    unsigned long total;
    int requisKo;
    bool avecPlace; // VerifierCD, else VerifierPresenceCD
    int status;
};

class StatusDisqueTest : public GraveurBinMagicTest, public ::testing::WithParamInterface<CasDisque>
{
};

// The scripted answer is to go on, so the check returns true even for an unusable or full disc;
// the status in the question carries the verdict, not the return value.
TEST_P(StatusDisqueTest, TheDiscCheckReportsTheStatusOfTheDiscForTheSet)
{
    const CasDisque& cas = GetParam();
    moteur.PresenteDisque(cas.genre, cas.inscriptible, cas.sessions, cas.libres, cas.total);
    // Set apart because PresenteDisque does not take it. It decides between 4096 and 1 for a disc
    // that cannot be written.
    moteur.finalise = cas.finalise;
    Graveur graveur(cas.type);
    graveur.Affecte_TailleRequise(cas.requisKo);
    g_reponses = {COMPORTEMENT_CONTINUE};
    EXPECT_TRUE(cas.avecPlace ? graveur.VerifierCD() : graveur.VerifierPresenceCD());
    const std::vector<CInfosGravure> questions = Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Donne_CodeStatus(), cas.status);
    EXPECT_EQ(questions[0].Donne_MessageErreur(), CGraveurBinMagic::MESSAGE_MEDIA);
    // Whatever the status, the first report announces the analysis and the last one closes it.
    EXPECT_EQ(g_rapports.front().Donne_CodeEtape(), CInfosGravure::ETAPE_ANALYSE_CD);
    EXPECT_EQ(g_rapports.back().Donne_CodeEtape(), CInfosGravure::ETAPE_ANALYSE_TERMINEE);
}

// 666,000 KiB at 2 KiB a block, so a set of 700,000 KiB does not fit even on an empty disc.
constexpr unsigned long kCD = 333000;
constexpr unsigned long kPetitDVD = 2200000; // 4,400,000 KiB: below the corrected capacity

// For the corrected DVDs the space already used is taken off 4,590,000 KiB. Kind 7 with 1000 of
// its 2,200,000 blocks free has 4,398,000 KiB used, which leaves 192,000: a set of that size fits
// and 192,001 does not. Kind 11 is not corrected, so 4,500,000 KiB exceed its 4,400,000. The two
// rows with 700,000 KiB differ only in the check called: VerifierPresenceCD does not report
// missing room.
INSTANTIATE_TEST_SUITE_P(
    Disques, StatusDisqueTest,
    ::testing::Values(
        // type, kind, writable, finalise, sessions, free, total, required KiB, with room, status
        CasDisque{7, 2, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{7, 3, true, true, 1, 1000, kCD, 0, true, 256},
        CasDisque{7, 3, true, true, 1, 1000, kCD, 5000, true, 256 + 65536},
        CasDisque{7, 2, true, true, 0, kCD, kCD, 700000, true, 16 + 65536},
        CasDisque{7, 2, true, true, 0, kCD, kCD, 700000, false, 16},
        CasDisque{3, 3, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{1, 2, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{7, 7, true, true, 0, kCD, kCD, 0, true, 1},
        CasDisque{4, 2, true, true, 0, kCD, kCD, 0, true, 1},
        CasDisque{4, 11, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{5, 2, true, true, 0, kCD, kCD, 0, true, 1},
        CasDisque{5, 9, true, true, 0, kCD, kCD, 0, true, 1},
        CasDisque{6, 3, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{6, 5, true, true, 0, kCD, kCD, 0, true, 16},
        CasDisque{7, 1, true, true, 0, kCD, kCD, 0, true, 1},
        CasDisque{7, 2, false, true, 1, 0, kCD, 0, true, 4096},
        CasDisque{7, 2, false, false, 1, 0, kCD, 0, true, 1},
        CasDisque{7, 2, false, true, 1, 0, kCD, 0, false, 4096},
        // DVDs of kinds 7, 9, 10 reporting less than a single layer are taken at 4,590,000 KiB.
        CasDisque{4, 9, true, true, 0, kPetitDVD, kPetitDVD, 4500000, true, 16},
        CasDisque{4, 7, true, true, 0, kPetitDVD, kPetitDVD, 4500000, true, 16},
        CasDisque{4, 10, true, true, 1, kPetitDVD - 1000, kPetitDVD, 4500000, true, 256},
        CasDisque{4, 7, true, true, 1, 1000, kPetitDVD, 192000, true, 256},
        CasDisque{4, 7, true, true, 1, 1000, kPetitDVD, 192001, true, 256 + 65536},
        CasDisque{4, 11, true, true, 0, kPetitDVD, kPetitDVD, 4500000, true, 16 + 65536},
        CasDisque{4, 5, true, true, 1, kPetitDVD, kPetitDVD, 0, true, 256}));

// The file alone, 1 KiB, would fit in both rounds. The check has to use the size of the built
// image instead: 150 blocks are refused with 149 free and accepted with exactly 150.
TEST_F(GraveurBinMagicTest, TheRoomCheckCountsTheWholeImageOnceItIsBuilt)
{
    testsupport::TempFolder dossier{"room"};
    dossier.write("Scans/a.jpg", std::string(1024, 'a'));
    CListeObjetsGravure liste;
    liste.AjouteRepertoire(new CRepertoire(dossier.file("Scans")));
    Graveur graveur(7);
    graveur.AjouteListeRepertoires(&liste, nullptr);
    EXPECT_EQ(graveur.Donne_TailleRequise(), 1) << "the files alone";
    EXPECT_EQ(moteur.Nombre("SetVolumeID()"), 1) << "the image is made with its volume name";
    EXPECT_EQ(moteur.Nombre("SetCacheSize(32)"), 1);
    // Changed after the image was made, so the check must use the size the engine gives at that
    // moment.
    moteur.tailleImage = 150; // blocks: directories, name trees and padding beside the file
    for (const unsigned long libres : {149ul, 150ul})
    {
        // Both rounds share one burner, so the first round's reports are dropped before the second
        // round's single question is counted.
        g_rapports.clear();
        moteur.PresenteDisque(2, true, 0, libres, libres);
        g_reponses = {COMPORTEMENT_CONTINUE};
        graveur.VerifierCD();
        const std::vector<CInfosGravure> questions = Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].Donne_CodeStatus(),
                  libres < 150 ? CInfosGravure::STATUS_VIERGE + CInfosGravure::STATUS_PLACE_INSUFFISANTE
                               : CInfosGravure::STATUS_VIERGE)
            << libres;
    }
}

// Two series of ten disc queries, each ended by a question: the first answer asks for another
// check, the second gives up and makes the check return false. The double records the virtual time
// of each query, which shows the rhythm.
TEST_F(GraveurBinMagicTest, WithoutADiscTenAttemptsHalfASecondApartThenTheOperatorDecides)
{
    moteur.genre = 0;
    Graveur graveur(7);
    g_reponses = {COMPORTEMENT_VERIFIE_ENCORE, COMPORTEMENT_ABANDON};
    EXPECT_FALSE(graveur.VerifierPresenceCD());
    ASSERT_EQ(moteur.instantsDiscIs.size(), 20u) << "the choice 2 starts ten new attempts";
    // Ten queries have nine gaps of 500 ms, hence 4500 ms from the first to the last. The gap
    // across the question, from the tenth query to the eleventh, is left out.
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_EQ(moteur.instantsDiscIs[i] - moteur.instantsDiscIs[i - 1], 500u);
    EXPECT_EQ(moteur.instantsDiscIs[9] - moteur.instantsDiscIs[0], 4500u);
    const std::vector<CInfosGravure> questions = Questions();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].Donne_CodeStatus(), CInfosGravure::STATUS_MEDIA_INVALIDE);
}

TEST_F(GraveurBinMagicTest, WithoutAProgressFunctionTheCheckEndsFalse)
{
    Graveur graveur(7);
    // Replaces the function registered by the constructor. With nobody to answer the question, the
    // check has to count as refused, not as accepted.
    graveur.EnregistrerFonctionAvancement(nullptr);
    EXPECT_FALSE(graveur.VerifierCD());
}

// Each level is created inside its parent, so the parents come first. The top level has an empty
// parent, and deeper parents keep the separator the caller wrote: a backslash before A, a slash
// before tmp.
TEST_F(GraveurBinMagicTest, AFolderTwoLevelsDownIsCreatedFromTheTop)
{
    Graveur graveur(7);
    graveur.CreateDir("\\A\\B");
    graveur.CreateDir("/tmp/x");
    EXPECT_EQ(moteur.Appels(), (std::vector<std::string>{"CreateDir(,A)", "CreateDir(\\A,B)",
                                                         "CreateDir(,tmp)", "CreateDir(/tmp,x)"}));
}

TEST_F(GraveurBinMagicTest, ABurnThatWillNotStartGivesOneReportWithStatus1000)
{
    moteur.gravureDemarre = false;
    Graveur graveur(7);
    EXPECT_FALSE(graveur.LanceGravure());
    // A launch that fails gives its error report and nothing else: no stage or progress report
    // comes before or after it.
    ASSERT_EQ(g_rapports.size(), 1u);
    EXPECT_TRUE(g_rapports[0].Donne_bErreur());
    EXPECT_EQ(g_rapports[0].Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_LANCEMENT);
    EXPECT_EQ(g_rapports[0].Donne_MessageErreur(), CGraveurBinMagic::MESSAGE_ECHEC);
    EXPECT_FALSE(graveur.Donne_bGravureEnCours());
}

TEST_F(GraveurBinMagicTest, ABurnPassesItsSettingsAndReportsTheEnginesProgress)
{
    // The double ends the burn at the query after the last state, answering "finished".
    moteur.etats = {BURNENGINE_STATE_STARTING, BURNENGINE_STATE_WRITING, BURNENGINE_STATE_CLOSING,
                    BURNENGINE_STATE_WRITING};
    // With an image of 100 blocks, the values 37 and 100 are also the percentages expected in the
    // reports.
    moteur.progression = {37, 100};
    moteur.tailleImage = 100;
    Graveur graveur(7);
    graveur.Affecte_IdentifiantCD("TQ4400_RESULTS");
    graveur.Affecte_Speed(8);
    EXPECT_TRUE(graveur.LanceGravure());
    // The fourteen characters of the identifier are cut to eleven for the volume name.
    EXPECT_EQ(moteur.Nombre("SetVolumeID(TQ4400_RESU)"), 1);
    // A requested speed of 8 reaches the engine as 9, so the value recorded by the double is not
    // the one given to Affecte_Speed.
    EXPECT_EQ(moteur.Nombre("SetWriteSpeed(9)"), 1);
    EXPECT_EQ(moteur.Nombre("SetCacheSize(32)"), 1);
    EXPECT_EQ(moteur.Nombre("SetTestWrite(0)"), 1);
    EXPECT_EQ(moteur.Nombre("EjectMedium"), 1) << "the completion opens the tray";
    std::vector<std::pair<int, int>> etapes;
    for (const CInfosGravure& rapport : g_rapports)
        etapes.emplace_back(rapport.Donne_CodeEtape(), rapport.Donne_Avancement());
    // Pairs of stage code and percentage. The list is compared whole, so a repeated or extra
    // report fails the case as much as a missing one. Four states and the end of the burn give
    // four reports, and the percentage drops to 0 at 1520 before it reaches 100.
    EXPECT_EQ(etapes, (std::vector<std::pair<int, int>>{{1531, 37}, {1520, 0}, {1531, 100}, {1540, 100}}));
    EXPECT_EQ(graveur.Donne_AvancementPourcent(), 0) << "back to 0 at the end of the burn";
    EXPECT_FALSE(graveur.Donne_bGravureEnCours());
}

TEST_F(GraveurBinMagicTest, AFailedBurnReturnsFalseAndAnEmptyImageReportsNoProgress)
{
    moteur.etats = {BURNENGINE_STATE_WRITING};
    // An image of zero blocks gives nothing to measure progress against, so the percentage has to
    // stay at 0. The burn itself starts normally and fails through its end code.
    moteur.tailleImage = 0;
    moteur.codeFin = BURNENGINE_ERR_WRITE;
    Graveur graveur(7);
    EXPECT_FALSE(graveur.LanceGravure());
    ASSERT_FALSE(g_rapports.empty());
    EXPECT_EQ(g_rapports[0].Donne_Avancement(), 0);
}

struct CasBurnProof
{
    bool force;  // the flag the save dialog forces
    bool moteur; // the engine's own underrun protection
};

class BurnProofTest : public GraveurBinMagicTest, public ::testing::WithParamInterface<CasBurnProof>
{
};

// The forced flag is kept on the burner; the engine's protection is its own, before and after a burn.
TEST_P(BurnProofTest, TheForcedFlagIsKeptAndNeverReachesTheEngine)
{
    const CasBurnProof& c = GetParam();
    moteur.burnProof = c.moteur;
    moteur.etats = {BURNENGINE_STATE_WRITING};
    Graveur graveur(7);
    graveur.ForceBurnProof(c.force);
    EXPECT_TRUE(graveur.LanceGravure());
    // Both values are counted, because even a call that only repeats the engine's present setting
    // must not be made.
    EXPECT_EQ(moteur.Nombre("SetBurnProof(0)") + moteur.Nombre("SetBurnProof(1)"), 0);
    EXPECT_EQ(graveur.Donne_bForceBurnProof(), c.force);
    EXPECT_EQ(graveur.EstBurnProof(), c.moteur);
}

// The rows where the two values differ show whether one leaks into the other; the equal rows alone
// could not.
INSTANTIATE_TEST_SUITE_P(Cases, BurnProofTest,
                         ::testing::Values(CasBurnProof{true, true}, CasBurnProof{true, false},
                                           CasBurnProof{false, true}, CasBurnProof{false, false}));

// The expected maximum starts from the device speed, or from the disc speed when the device gives
// 0. For kinds 5, 7, 9, 10 and 11 it is divided by eight and rounded down: 130 gives 16 and 52
// gives 6. Kinds 2 and 3 keep the value as it is.
struct CasVitesse
{
    unsigned char peripherique;
    unsigned char disque;
    unsigned char genre;
    int maximale;
};

class VitesseTest : public GraveurBinMagicTest, public ::testing::WithParamInterface<CasVitesse>
{
};

TEST_P(VitesseTest, TheHighestSpeedIsTheDevicesOrTheDiscsAndAnEighthForDVDs)
{
    moteur.peripheriques[0].vitessePeripherique = GetParam().peripherique;
    moteur.peripheriques[0].vitesseDisque = GetParam().disque;
    moteur.genre = GetParam().genre;
    Graveur graveur(6);
    const int maximale = graveur.Donne_SpeedMaximale();
    EXPECT_EQ(maximale, GetParam().maximale);
    // Checks the edges of the supported range: 0 is refused, the maximum itself is accepted and
    // one above it is refused.
    EXPECT_FALSE(graveur.Est_SpeedSupportee(0));
    EXPECT_TRUE(graveur.Est_SpeedSupportee(maximale));
    EXPECT_FALSE(graveur.Est_SpeedSupportee(maximale + 1));
}

INSTANTIATE_TEST_SUITE_P(Vitesses, VitesseTest,
                         ::testing::Values(CasVitesse{48, 40, 2, 48}, CasVitesse{0, 40, 3, 40},
                                           CasVitesse{128, 40, 11, 16}, CasVitesse{130, 0, 7, 16},
                                           CasVitesse{0, 64, 5, 8}, CasVitesse{52, 0, 9, 6},
                                           CasVitesse{52, 0, 10, 6}));

// Adds a temporary folder, so sizes come from real files while the engine stays a double.
class SauvegardeTest : public GraveurBinMagicTest
{
  protected:
    testsupport::TempFolder dossier{"backup"};
};

TEST_F(SauvegardeTest, ABackupSetWritesItsTwoFoldersWholeUnderTheirOwnNamesAtTheRoot)
{
    const std::string driver = dossier.folder("Tq4400");
    dossier.write("Tq4400/tq4400data.ini", std::string(3000, 'd'));
    dossier.write("Tq4400/Constantes/tq4400data.cst", std::string(2048, 'c'));
    dossier.write("Tq4400/Firmware/boot.hex", "m");
    const std::string resultats = dossier.folder("Scanner_01-02-0003");
    dossier.write("Scanner_01-02-0003/Result.txt", std::string(4096, 'r'));
    CListeObjetsGravure liste;
    // A folder written with a trailing separator still goes under its own name.
    liste.AjouteRepertoire(new CRepertoire(driver + "/"));
    liste.AjouteRepertoire(new CRepertoire(resultats));
    Graveur graveur(3);
    // A continued session is imported before any folder is created, which is why ImportSession
    // heads the expected calls.
    graveur.Affecte_bMultiSession(true);
    graveur.AjouteListeRepertoires(&liste, nullptr);

    // Sizes count whole KiB rounded down: 3000 bytes give 2, the one-byte file gives 0.
    EXPECT_EQ(graveur.Donne_TailleRequise(), 2 + 2 + 0 + 4);
    // Keeps the calls that shape the image's content; a search anchored at position 0 tests for a
    // prefix. Their order counts, since a folder has to exist before its content goes in. One
    // InsertDir stands for a whole tree, so Constantes and Firmware cause no call of their own.
    std::vector<std::string> insertions;
    for (const std::string& appel : moteur.Appels())
        if (appel.rfind("Insert", 0) == 0 || appel.rfind("Import", 0) == 0 ||
            appel.rfind("CreateDir", 0) == 0)
            insertions.push_back(appel);
    EXPECT_EQ(insertions, (std::vector<std::string>{
                              "ImportSession(0,\\)",
                              "CreateDir(,Tq4400)",
                              "InsertDir(/Tq4400," + driver + ",*.*,1,0)",
                              "CreateDir(,Scanner_01-02-0003)",
                              "InsertDir(/Scanner_01-02-0003," + resultats + ",*.*,1,0)",
                          }));
    // Prepare closes the build, so an insertion made after it would fail this check.
    EXPECT_EQ(moteur.Appels().back(), "Prepare");
    EXPECT_EQ(g_rapports.front().Donne_CodeEtape(), CInfosGravure::ETAPE_CONSTRUCTION_IMAGE);
    EXPECT_EQ(g_rapports.back().Donne_CodeEtape(), CInfosGravure::ETAPE_IMAGE_CONSTRUITE);
}

struct CasNomPropre
{
    const char* chemin;
    const char* nom;
};

// Uses no engine, clock or files: NomPropre is called on the class with a path alone.
class NomPropreTest : public ::testing::TestWithParam<CasNomPropre>
{
};

// Taking the text after the last separator would give an empty name for the path that ends in a
// separator and a dot for the one that ends in a dot. The last row checks that accents, a long
// dash and spaces come through unchanged.
TEST_P(NomPropreTest, AFoldersOwnNameIsItsLastNameWhateverWayItsPathIsWritten)
{
    EXPECT_EQ(CGraveurFichiers::NomPropre(GetParam().chemin), GetParam().nom);
}

INSTANTIATE_TEST_SUITE_P(Chemins, NomPropreTest,
                         ::testing::Values(CasNomPropre{"/home/me/root/Tq4400", "Tq4400"},
                                           CasNomPropre{"/home/me/root/Tq4400/", "Tq4400"},
                                           CasNomPropre{"/home/me/root/Tq4400/.", "Tq4400"},
                                           CasNomPropre{"/home/me/root/Diagnostics/../Tq4400", "Tq4400"},
                                           CasNomPropre{"/Été 2024 – Zoé", "Été 2024 – Zoé"}));

TEST_F(SauvegardeTest, ASingleFolderGoesUnderItsOwnNameAndOtherTypesBurnTheGivenFolderAtTheRoot)
{
    const std::string resultats = dossier.folder("LINEARITY01");
    dossier.write("LINEARITY01/a.txt", std::string(5000, 'a'));
    CListeObjetsGravure liste;
    liste.AjouteRepertoire(new CRepertoire(resultats));
    Graveur nomme(7);
    nomme.AjouteListeRepertoires(&liste, nullptr);
    // 5000 bytes are 4.88 KiB, counted as 4.
    EXPECT_EQ(nomme.Donne_TailleRequise(), 4);
    EXPECT_EQ(moteur.Nombre("InsertDir(/LINEARITY01," + resultats + ",*.*,1,0)"), 1);
    EXPECT_EQ(moteur.Nombre("ImportSession(0,\\)"), 0) << "no session continued unless asked";

    // Type 1 gets its folder through the second argument, with no list. Both burners write to the
    // same log of the double, so their calls are told apart by the target: the folder's own name
    // for the first, the root for the second.
    CRepertoire donne(resultats);
    Graveur racine(1);
    racine.AjouteListeRepertoires(nullptr, &donne);
    EXPECT_EQ(moteur.Nombre("InsertDir(\\," + resultats + ",*.*,1,0)"), 1);
}

} // namespace
