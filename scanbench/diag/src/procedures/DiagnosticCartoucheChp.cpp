/*
 * Checks a list of film cartridges against their expected FID, frame count and print format
 * letters, and gives one verdict from the totals. ChpCartridgeStep names the cartridge to insert,
 * has its FID confirmed and starts the scan. VerifieCodeBarreAps judges what was scanned, moves
 * the index on and calls ChpCartridgeStep again, which concludes once the list is used up. The two
 * share m_Chp, which holds the list, the index, the limits and the running counters.
 */
#include "DiagnosticCartouche.h"
#include "DiagnosticPositions.h"

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/ResultatsProcedures.h"

#include "magtrack/MTR_ProcessedFrame.h"
#include "scanner/CodeBarreFilm.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <memory>

namespace cartouche
{

namespace
{

constexpr const char* REGLE = "----------------------------------------------";
constexpr DWORD PAUSE_ENTRE_CARTOUCHES_MS = 10000;

// The caller supplies the codes because the two sources number the formats differently: 1 is 'C'
// in a magnetic record but 'H' in the optical marks.
char LettreFormat(int code, int c, int h, int p)
{
    if (code == c)
        return 'C';
    if (code == h)
        return 'H';
    if (code == p)
        return 'P';
    return '?';
}

// Both texts are four characters wide, so the columns of the summary stay aligned.
const char* OkOuEchec(bool ok)
{
    return ok ? "OK  " : "FAIL";
}

} // namespace

std::string FichierProgrammeChp()
{
    return positions::FichierProgramme();
}

std::string LettresChp(CScannerTq4400& scanner, int documents)
{
    std::string lettres;
    for (int i = 0; i < documents; ++i)
    {
        // The frame is handed over to the caller, who frees it.
        const std::unique_ptr<CMTR_ProcessedFrame> trame(scanner.Donne_TrameMtrTraitee(i));
        // The choice of source is made frame by frame, so one cartridge can mix magnetic and
        // optical letters. Either way a frame adds exactly one letter, which keeps position i of
        // the text on document i.
        if (trame)
            lettres += LettreFormat(static_cast<int>(trame->m_CombinedPrintAspectRatio), 1, 2, 3);
        else
            lettres += LettreFormat(scanner.Donne_ParOptiqueAps(i), 0, 1, 2);
    }
    return lettres;
}

SComparaisonChp ComparaisonChp(const std::string& attendu, const std::string& trouve)
{
    // For example "CHHP" against "CCH" gives "-X-" and one difference; the fourth letter has no
    // partner and is not judged.
    SComparaisonChp comparaison;
    const std::size_t longueur = std::min(attendu.size(), trouve.size());
    for (std::size_t i = 0; i < longueur; ++i)
    {
        const bool egale = attendu[i] == trouve[i];
        comparaison.marques += egale ? '-' : 'X';
        comparaison.differences += egale ? 0 : 1;
    }
    return comparaison;
}

SResumeChp ResumeChp(const CDiagnostic::SVerificationChp& chp)
{
    // Without a frame compared there is no rate to speak of: the line fails.
    const int taux = chp.vuesComparees > 0 ? chp.vuesFausses * 100 / chp.vuesComparees : 0;
    // The limits are excluded: 3 errors against a maximum of 3 already fail. The CHP rate is cut
    // to a whole percent first, so 7 wrong frames of 120 make 5, which passes a limit of 6 and
    // fails a limit of 5.
    const bool prescanOk = chp.erreursPrescan < chp.maxErreursPrescan;
    const bool fidOk = chp.fidFaux < chp.maxFidFaux;
    const bool chpOk = chp.vuesComparees > 0 && taux < chp.tauxChpFaux;
    SResumeChp resume;
    resume.lignes = {
        FormateTexte("Prescan   %s (Nb errors:    %03d, Max: %03d)", OkOuEchec(prescanOk), chp.erreursPrescan,
                     chp.maxErreursPrescan),
        FormateTexte("FID       %s (Nb errors:    %03d, Max: %03d)", OkOuEchec(fidOk), chp.fidFaux,
                     chp.maxFidFaux),
        FormateTexte("CHP       %s (Rate(percent): %02d, Max:  %02d)", OkOuEchec(chpOk), taux,
                     chp.tauxChpFaux),
    };
    resume.accepte = prescanOk && fidOk && chpOk;
    return resume;
}

} // namespace cartouche

int CDiagnostic::ChpCartridgeStep(HWND)
{
    // An index past the last cartridge means the run is over; an empty list comes straight here
    // without a scan.
    if (m_Chp.cartoucheCourante >= static_cast<int>(m_Chp.cartouches.size()))
    {
        const cartouche::SResumeChp resume = cartouche::ResumeChp(m_Chp);
        Log(cartouche::REGLE, __FILE__, __LINE__);
        for (const std::string& ligne : resume.lignes)
            Log(ligne, __FILE__, __LINE__);
        Log(cartouche::REGLE, __FILE__, __LINE__);
        m_strResultat = resume.accepte ? resultats::OK : resultats::FAIL;
        SetState(resume.accepte ? ETAT_ACCEPTE : ETAT_REJETE, true);
        Log(m_strResultat, __FILE__, __LINE__);
        UpdateInterface(false);
        return 0;
    }

    // The settings keys count from 1: index 0 is stored as CARTRIDGE_1_FID1 and CARTRIDGE_1_FID2.
    const int n = m_Chp.cartoucheCourante + 1;
    SCartoucheChp& cartouche = m_Chp.cartouches[static_cast<std::size_t>(m_Chp.cartoucheCourante)];
    // Both halves travel as one number: 12 and 345 become 12345, split again below by / 1000 and %
    // 1000. This is reversible only while the second half stays under 1000.
    m_Chp.fidAttendu = cartouche.fid1 * 1000 + cartouche.fid2;
    // The medium prompt names the cartridge to insert.
    m_Media.Affecte_Nom(FormateTexte("%s %d frames %s", cartouche.fabricant.c_str(), cartouche.nbVues,
                                     cartouche.codage ? "Optical" : "Magnetic"));
    if (CheckMedia() == 0)
    {
        m_strResultat = resultats::cartouche::SANS_CARTOUCHE;
        SetStateRejected(true);
        UpdateInterface(false);
        return -1;
    }
    // The operator works on a local copy, so a refused prompt leaves the expected FID and the list
    // as they were. The test then ends as unknown, not as rejected.
    int fid = m_Chp.fidAttendu;
    if (!m_pManager->Donne_Operateur().DemandeFidAps(fid, m_hFenetre))
    {
        SetStateUnknown();
        UpdateInterface(false);
        return -1;
    }
    m_Chp.fidAttendu = fid;
    cartouche.fid1 = fid / 1000;
    cartouche.fid2 = fid % 1000;
    // The confirmed FIDs stay for the next check.
    CIni programme(cartouche::FichierProgrammeChp().c_str(), cartouche::SECTION_CHP, eIniEcriture);
    programme.Affecte(cartouche.fid1, FormateTexte("CARTRIDGE_%d_FID1", n).c_str());
    programme.Affecte(cartouche.fid2, FormateTexte("CARTRIDGE_%d_FID2", n).c_str());
    m_nEtapeAcquisition = 0;
    StartScanCycle();
    return 0;
}

LRESULT CDiagnostic::VerifieCodeBarreAps(HWND fenetre)
{
    if (m_Chp.cartoucheCourante == 0)
        m_Chp.cartouchesRejetees = 0;
    // Ends the whole test as rejected: the index does not move and no further cartridge is asked
    // for.
    const auto echec = [this](const std::string& texte)
    {
        m_strResultat = texte;
        Log(texte, __FILE__, __LINE__);
        SetStateRejected(true);
        UpdateInterface(false);
        return 0;
    };
    // Must come before the list is indexed, since a negative index cast to size_t would become a
    // huge one.
    if (m_Chp.cartoucheCourante < 0 || m_Chp.cartoucheCourante >= static_cast<int>(m_Chp.cartouches.size()))
        return echec(resultats::cartouche::CARTOUCHE_INATTENDUE);
    const SCartoucheChp& cartouche = m_Chp.cartouches[static_cast<std::size_t>(m_Chp.cartoucheCourante)];

    CodeBarreFilm code;
    m_pScanner->GetBarCodeInfo(code.mots.data());
    const int fid = code[CodeBarreFilm::FID_1] * 1000 + code[CodeBarreFilm::FID_2];
    const std::string attendu =
        FormateTexte("Expected: %03d-%03d", m_Chp.fidAttendu / 1000, m_Chp.fidAttendu % 1000);
    const std::string trouve =
        code.A(DxCode::FLAG_APS_FILM_ID)
            ? FormateTexte("Found: %03d-%03d", code[CodeBarreFilm::FID_1], code[CodeBarreFilm::FID_2])
            : std::string("Found: ???");
    // Tested before the FID is compared, so a bar code without a frame count ends the test and is
    // not added to the wrong FIDs.
    if (code[CodeBarreFilm::NB_VUES] <= 0)
        return echec(resultats::cartouche::CODE_BARRE);

    Log(cartouche::REGLE, __FILE__, __LINE__);
    if (fid == m_Chp.fidAttendu)
        Log(FormateTexte("FID: OK .... (%s, %s)", attendu.c_str(), trouve.c_str()), __FILE__, __LINE__);
    else
    {
        // A wrong FID is only counted here; the cartridge is still judged on its frames, and
        // ResumeChp weighs the total at the end.
        ++m_Chp.fidFaux;
        Log(FormateTexte("FID: FAIL .... (%s, %s)", attendu.c_str(), trouve.c_str()), __FILE__, __LINE__);
    }
    Log(cartouche::REGLE, __FILE__, __LINE__);

    const int documents = m_pScanner->Donne_NbDocuments();
    if (documents != cartouche.nbVues)
        return echec(FormateTexte(resultats::cartouche::NB_VUES, cartouche.nbVues, documents));
    // No frame to judge: the check cannot speak for this cartridge.
    if (documents <= 0)
        return echec(resultats::cartouche::SANS_VUE);
    Log(FormateTexte("Nb Frames: OK ... (expected=%d, found=%d)", cartouche.nbVues, documents), __FILE__,
        __LINE__);
    Log(cartouche::REGLE, __FILE__, __LINE__);

    const std::string lettres = cartouche::LettresChp(*m_pScanner, documents);
    Log("CHP expected  : " + cartouche.chp, __FILE__, __LINE__);
    Log("CHP found     : " + lettres, __FILE__, __LINE__);
    const cartouche::SComparaisonChp comparaison = cartouche::ComparaisonChp(cartouche.chp, lettres);
    Log(FormateTexte("%02d differences: %s", comparaison.differences, comparaison.marques.c_str()), __FILE__,
        __LINE__);

    // The division relies on the test for no documents above. With 25 frames, 3 differences make
    // 12 percent, which a limit of 12 still accepts because the comparison is strict.
    const int taux = comparaison.differences * 100 / documents;
    bool compte = true;
    if (taux > m_Chp.pourcentVuesRejet)
    {
        Log(FormateTexte("%d %% Bad Views exceed Max (%d)", taux, m_Chp.pourcentVuesRejet), __FILE__,
            __LINE__);
        // With a maximum of 1, the first bad cartridge is left out (0 < 1) and the second is kept
        // and counted.
        if (m_Chp.cartouchesRejetees < m_Chp.maxCartouchesRejetees)
        {
            Log(FormateTexte("Reject cartridge (already rejected %d<%d)", m_Chp.cartouchesRejetees,
                             m_Chp.maxCartouchesRejetees),
                __FILE__, __LINE__);
            ++m_Chp.cartouchesRejetees;
            compte = false;
        }
        else
            // A cartridge kept past the rejections counts: left out, every bad cartridge after them
            // would drop out of the totals and a reader failing on all of them would pass.
            Log(FormateTexte("Keep cartridge(To many rejected (Max=%d)", m_Chp.maxCartouchesRejetees),
                __FILE__, __LINE__);
    }
    // Both counters move together, so the final rate is taken over the frames of the kept
    // cartridges alone.
    if (compte)
    {
        m_Chp.vuesComparees += documents;
        m_Chp.vuesFausses += comparaison.differences;
    }

    // The index must move before the next step, which reads it to choose between another cartridge
    // and the summary. The pause blocks this thread, after the last cartridge too.
    ++m_Chp.cartoucheCourante;
    Sleep(cartouche::PAUSE_ENTRE_CARTOUCHES_MS);
    ChpCartridgeStep(fenetre);
    return 0;
}
