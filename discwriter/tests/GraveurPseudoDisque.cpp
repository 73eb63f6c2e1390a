/*
 * Burns folders through the real engine onto a pseudo-drive and collects what the burner reports.
 * Grave runs the sequence and returns one Gravure; meanwhile the static Recoit finds the current
 * test through s_courant and the result to fill through m_pGravure. The constructor chooses a disc
 * and default answers, which a test can replace before it calls Grave.
 */
#include "GraveurPseudoDisque.h"

#include "discwriter/Discwriter.h"
#include "discwriter/Graveur.h"
#include "discwriter/ListeObjetsGravure.h"

#include "burnengine/BurnEngine.h"

#include "platform/seeded_random.h"

#include "toolbase/Repertoire.h"

#include "testsupport/Files.h"

std::string Motif(std::size_t taille, unsigned graine)
{
    platform::SampleRandLcg suite(graine);
    std::string octets(taille, '\0');
    for (char& c : octets)
        c = static_cast<char>(suite.next() >> 16);
    return octets;
}

// The callback gets no context, so the current test is remembered for it; this allows one live
// fixture at a time.
GraveurPseudoDisqueTest* GraveurPseudoDisqueTest::s_courant = nullptr;

GraveurPseudoDisqueTest::GraveurPseudoDisqueTest()
{
    s_courant = this;
    reponse = [](const CInfosGravure& infos)
    {
        const int status = infos.Donne_CodeStatus();
        // A status is a sum of flags, so the mask also finds too little room on a disc that is
        // otherwise blank.
        const bool inutilisable =
            (status & (CInfosGravure::STATUS_MEDIA_INVALIDE | CInfosGravure::STATUS_FINALISE |
                       CInfosGravure::STATUS_PLACE_INSUFFISANTE)) != 0;
        return inutilisable ? COMPORTEMENT_ABANDON : COMPORTEMENT_CONTINUE;
    };
    UtiliseDisque(",kind=CD-RW");
}

GraveurPseudoDisqueTest::~GraveurPseudoDisqueTest()
{
    s_courant = nullptr;
}

void GraveurPseudoDisqueTest::UtiliseDisque(const std::string& options)
{
    // Without this reset the new setting would be built first and the old one destroyed last,
    // after it.
    lecteurs.reset();
    lecteurs = std::make_unique<testsupport::ScopedEnv>("TQ4400_BURN_DRIVES",
                                                        burntest::pseudo_drive_setting(image, options));
}

int GraveurPseudoDisqueTest::SessionsSurDisque()
{
    CALL_GetDeviceCount();
    CALL_SelectDevice(0);
    const int sessions = CALL_SessionsOnDisc();
    CALL_SelectDevice(255);
    return sessions;
}

void GraveurPseudoDisqueTest::Recoit(CInfosGravure* infos)
{
    GraveurPseudoDisqueTest* test = s_courant;
    // Outside Grave there is no result to fill, so the report is dropped and no answer is given.
    if (!test || !test->m_pGravure)
        return;
    Gravure& gravure = *test->m_pGravure;
    gravure.rapports.push_back(*infos);
    if (infos->Donne_bErreur())
    {
        gravure.erreur = true;
        gravure.messageErreur = infos->Donne_MessageErreur();
    }
    if (infos->EstDialogueNecessaire())
    {
        gravure.questions.push_back(infos->Donne_CodeStatus());
        infos->Affecte_eComportement(test->reponse(*infos));
    }
}

GraveurPseudoDisqueTest::Gravure GraveurPseudoDisqueTest::Grave(const std::vector<std::string>& dossiers,
                                                                int type, const std::string& volume,
                                                                bool multiSession)
{
    Gravure gravure;
    m_pGravure = &gravure;
    CGraveur* graveur = Discwriter_SelectCDWriter(0, type, false, "");
    EXPECT_NE(graveur, nullptr);
    if (!graveur)
        return gravure;
    EXPECT_TRUE(graveur->EstValide());
    graveur->EnregistrerFonctionAvancement(&GraveurPseudoDisqueTest::Recoit);
    graveur->Affecte_bMultiSession(multiSession);
    graveur->Affecte_IdentifiantCD(volume);
    graveur->Affecte_Speed(static_cast<unsigned>(graveur->Donne_SpeedMaximale()));
    CListeObjetsGravure liste;
    for (const std::string& chemin : dossiers)
        liste.AjouteRepertoire(new CRepertoire(chemin));
    // A refused disc skips only the lock; the image is still built.
    if (graveur->VerifierPresenceCD())
        graveur->LockMedium();
    graveur->AjouteListeRepertoires(&liste, nullptr);
    // An image that could not be built is reported with the error flag and never burnt.
    if (!gravure.erreur && graveur->VerifierCD())
        gravure.succes = graveur->LanceGravure();
    graveur->UnlockMedium();
    // Released while the result can still take reports and before the list of folders goes out of
    // scope.
    Discwriter_UnInit(graveur);
    m_pGravure = nullptr;
    return gravure;
}
