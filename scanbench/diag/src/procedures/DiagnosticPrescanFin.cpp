/*
 * Decides what follows a prescan. OnPrescanEnded routes by test number: some tests are judged on
 * the prescan alone, while the others settle how many photos they need, may select some, and go on
 * to ScanStep, which hands the selection to the scanner and starts the scan. The magnetic track
 * check first copies the scanner's data into plain vectors; free functions then count and judge
 * them against limits read from the constants file, without touching the scanner. Acquisition
 * failures found here go through FailAcquisition, which rejects the test and ejects.
 */
#include "DiagnosticCodeDx.h"

#include "diag/DiagnosticManager.h"
#include "diag/LimitesProcedures.h"
#include "diag/PistesMagnetiques.h"

#include "carriers/DonneesMagnetiqueAPS.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace
{

constexpr int TABLE_PRESCAN = 0;
constexpr int TABLE_SCAN = 3;
constexpr int RESOLUTION_HAUTE_SCAN = 1;
constexpr int RESOLUTION_MOYENNE_SCAN = 2;
// Tracks past this number still count as read, but their text and checks are not looked at.
constexpr int PISTES_JUGEES = 3;
constexpr int PHOTOS_ENDURANCE_PAR_SEPTIEME = 15;

bool Parmi(int valeur, std::initializer_list<int> liste)
{
    return std::find(liste.begin(), liste.end(), valeur) != liste.end();
}

} // namespace

// The three lists at the top return without scanning. The chain after them either changes the
// required number or the selection, or stops the test; what falls through it scans. A number found
// nowhere scans with the media's own number of views.
LRESULT CDiagnostic::OnPrescanEnded(WPARAM, LPARAM)
{
    VideLogsEnAttente();
    const int nbPhotos = m_pScanner->Donne_NbPhotosPrescan();
    int requis = m_Media.Donne_NbVues();
    Log(FormateTexte("Prescan Ended with %d dib%s", nbPhotos, nbPhotos > 1 ? "s" : ""), __FILE__, __LINE__);

    if (Parmi(m_nId, {78, 169, 236}))
    {
        CheckMagneticTracks(nbPhotos);
        return 0;
    }
    if (Parmi(m_nId, {79, 170, 237}))
    {
        DisplayApsDx();
        return 0;
    }
    if (Parmi(m_nId, {50, 157, 226, 73, 171, 238, 74, 123, 199, 261, 161}))
    {
        // The prescan-only evaluations: the cycle ends before them.
        m_pScanner->AbortAndEject();
        // A number can be in the list above without a registered evaluation; it then ends through
        // EndNotImplemented instead of going on to the scan.
        if (const CTableEvaluations::Evaluation* evaluation =
                m_pManager->Donne_EvaluationsPrescan().Donne(m_nId))
            (*evaluation)(*this, m_hFenetre);
        else
            EndNotImplemented();
        return 0;
    }
    if (Parmi(m_nId, {53, 81, 105}))
        requis = 2;
    else if (m_nId == 127)
        requis = 1;
    else if (Parmi(m_nId, {58, 84, 108}))
        SelectEndurancePhotos(nbPhotos, requis);
    else if (m_nId == 293)
    {
        // Adds the photos past the required number, then takes the last selected one out: with 4
        // required and 8 found, the loop adds 4 to 7 and the line after it removes 7.
        for (int photo = requis; photo < nbPhotos; ++photo)
            SelectPhoto(TABLE_SCAN, photo, true);
        SelectPhoto(TABLE_SCAN, LastSelected(TABLE_SCAN), false);
    }
    else if (m_nId == 51)
    {
        if (nbPhotos < requis)
        {
            const std::string texte = FormateTexte(resultats::PHOTOS_MINIMUM, requis);
            TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", texte.c_str());
            FailAcquisition(texte, true);
            return 0;
        }
        // The index counts back from the number of photos found: 38 photos ask for document 2.
        HGLOBAL bloc = m_pScanner->Donne_DibPrescanDocument(nbPhotos - 36, true);
        if (!bloc)
        {
            TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", resultats::PRESCAN_MANQUANT);
            FailAcquisition(resultats::PRESCAN_MANQUANT, true);
            return 0;
        }
        SetPhoto(TABLE_PRESCAN, 0, new CDib(bloc));
        // The block belongs to this method, which releases it once the CDib has been built from
        // it.
        GlobalFree(bloc);
    }
    else if (const CTableEvaluations::Evaluation* etape = m_pManager->Donne_EvaluationsPrescan().Donne(m_nId))
    {
        // The prescan steps of the measuring procedures (55, 56, 264, 294); a step that answers 1 has
        // taken the cycle over without a scan.
        if ((*etape)(*this, m_hFenetre) != 0 || !IsRunning())
            return 0;
    }
    ScanStep(requis);
    return 0;
}

// The texts are set before UpdateInterface so that the refresh finds them. Callers must return
// right after this call, since the scanner has been told to abort and eject.
void CDiagnostic::FailAcquisition(const std::string& texte, bool conseil)
{
    m_strResultat = resultats::DEVANT_FAIL_ESPACE + texte;
    if (conseil)
        m_strConseil = "1) Check Film\n";
    SetStateRejected(true);
    UpdateInterface(false);
    m_pScanner->AbortAndEject();
}

// Spreads the endurance scans over the film. From 15 photos on, each call takes one photo in
// seven, shifted by one from the call before: with 20 photos, counter 0 selects 0, 7 and 14, and
// counter 1 selects 1, 8 and 15. Seven calls in a row thus cover the whole film. A shorter film
// has its first photos selected instead; if it holds fewer than required, ScanStep rejects it.
void CDiagnostic::SelectEndurancePhotos(int nbPhotos, int requis)
{
    if (nbPhotos < PHOTOS_ENDURANCE_PAR_SEPTIEME)
        for (int photo = 0; photo < requis; ++photo)
            SelectPhoto(TABLE_SCAN, photo, true);
    else
        for (int photo = 0; photo < nbPhotos; ++photo)
            if (photo % 7 == m_nSelectionEndurance % 7)
                SelectPhoto(TABLE_SCAN, photo, true);
    // Advances after short films too, so the shift follows the number of calls and not the number
    // of spread selections.
    ++m_nSelectionEndurance;
    Log(FormateTexte("Scanning %d Photos", CountSelected(TABLE_SCAN)), __FILE__, __LINE__);
}

// Rejects the test if the prescan found too few photos; otherwise marks the selected ones on the
// scanner and starts the scan.
void CDiagnostic::ScanStep(int requis)
{
    const int nbPhotos = m_pScanner->Donne_NbPhotosPrescan();
    m_pScanner->Affecte_Resolution(m_nPrescanHauteResolution == 1 ? RESOLUTION_HAUTE_SCAN
                                                                  : RESOLUTION_MOYENNE_SCAN);
    if (nbPhotos < requis)
    {
        const std::string texte = FormateTexte(resultats::PHOTOS_TROUVEES, nbPhotos);
        TraceWarning(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", texte.c_str());
        FailAcquisition(texte, true);
        return;
    }
    const int selectionnees = CountSelected(TABLE_SCAN);
    // A selection of exactly the required size gets this single line; a larger one gets it and one
    // line a photo, and a smaller one just the lines by photo.
    if (selectionnees >= requis)
        Log(selectionnees < 2 ? std::string("Select Photo 0")
                              : FormateTexte("Select Photos 0 to %d", selectionnees - 1),
            __FILE__, __LINE__);
    const bool remplace = Parmi(m_nId, {58, 84, 108, 129});
    for (int k = 0; k < selectionnees; ++k)
    {
        const int index = SelectedIndex(TABLE_SCAN, k);
        // Must stay ahead of the test below, which skips the logging alone: each selected photo
        // has to be marked on the scanner in both cases.
        m_pScanner->Affecte_EtatSelection(index, true);
        if (selectionnees == requis)
            continue;
        const std::string texte = FormateTexte("Select %d", index);
        if (remplace && m_pInterface)
        {
            // For these tests the page shows one line that changes instead of one line a photo.
            // This path does not go through Log, hence its own trace call.
            m_pInterface->ReplaceLastLogLine(texte.c_str());
            TraceDebug(GetTracer(), "SCANBenchDiag", __FILE__, __LINE__, "[DIAG] %s", texte.c_str());
        }
        else
            Log(texte, __FILE__, __LINE__);
    }
    DemarreAvecEssais([&] { return m_pScanner->Scan(); }, "Scan");
}

// Fills the eight limits from the test's section of the constants file, each with its own key and
// default.
void CDiagnostic::LitSeuilsPistesMagnetiques(int& min3Lues, int& max2Lues, int& max1Lue, int& max0Lue,
                                             int& min3Bonnes, int& max2Bonnes, int& max1Bonne, int& max0Bonne)
{
    CIniLecture ini(m_pManager->Donne_FichierConstantes().c_str(), m_strSection.c_str());
    // The order must follow the rows of SEUILS_PISTES_MAGNETIQUES. The assertion compares the
    // lengths only, so two rows swapped there would compile and exchange their limits.
    int* const seuils[] = {&min3Lues,   &max2Lues,   &max1Lue,   &max0Lue,
                           &min3Bonnes, &max2Bonnes, &max1Bonne, &max0Bonne};
    static_assert(std::size(seuils) == limites_procedures::SEUILS_PISTES_MAGNETIQUES.size());
    for (std::size_t i = 0; i < std::size(seuils); ++i)
    {
        const limites_procedures::SSeuilPiste& seuil = limites_procedures::SEUILS_PISTES_MAGNETIQUES[i];
        ini.Donne(seuils[i], seuil.cle, seuil.defaut);
    }
}

namespace
{

// Gives the slot of a photo in the counts, which run 3/2/1/0: three tracks go to slot 0, one track
// to slot 2. Any number outside 1 to 3 lands in slot 3.
int Classe(int nombre)
{
    switch (nombre)
    {
    case 3:
        return 0;
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

// The first limit is a minimum and the other three are maximums. Against 10/2/1/0, counts of
// 12/2/1/0 pass, while 12/3/0/0 fails on the second.
bool DansLimites(const ComptesPistes& comptes, const ComptesPistes& seuils)
{
    return comptes[0] >= seuils[0] && comptes[1] <= seuils[1] && comptes[2] <= seuils[2] &&
           comptes[3] <= seuils[3];
}

} // namespace

// Adds one to a slot of lues and one to a slot of bonnes for each photo, so both sets of counts
// add up to the number of photos. The first set uses the number of tracks present, the second the
// number judged good among the first three.
SJugementPistes JugePistesMagnetiques(const std::vector<std::vector<SPisteMagnetique>>& photos)
{
    SJugementPistes jugement;
    std::string dernierBon;
    for (std::size_t p = 0; p < photos.size(); ++p)
    {
        jugement.lignes.push_back(FormateTexte("Photo:%02d", static_cast<int>(p)));
        const std::vector<SPisteMagnetique>& pistes = photos[p];
        ++jugement.lues[static_cast<std::size_t>(Classe(static_cast<int>(pistes.size())))];
        int bonnes = 0;
        for (std::size_t t = 0; t < std::min<std::size_t>(pistes.size(), PISTES_JUGEES); ++t)
        {
            const SPisteMagnetique& piste = pistes[t];
            bool bonne = piste.pariteOk && piste.crcOk;
            if (bonne)
                dernierBon = piste.texte;
            else if (piste.texte == dernierBon)
                bonne = true;
            bonnes += bonne ? 1 : 0;
            jugement.lignes.push_back(piste.texte + (bonne ? " OK" : " BAD"));
        }
        ++jugement.bonnes[static_cast<std::size_t>(Classe(bonnes))];
    }
    return jugement;
}

// The read counts are judged first: when both sets are out of limits, the text is the one for
// unread tracks. Whichever text is chosen receives the same eight counts, so all three formats
// must take them in this order.
std::string VerdictPistesMagnetiques(const SJugementPistes& jugement, const ComptesPistes& seuilsLus,
                                     const ComptesPistes& seuilsBons, bool& accepte)
{
    const char* format = resultats::cartouche::PISTES_BONNES;
    accepte = false;
    if (!DansLimites(jugement.lues, seuilsLus))
        format = resultats::cartouche::PISTES_NON_LUES;
    else if (!DansLimites(jugement.bonnes, seuilsBons))
        format = resultats::cartouche::PISTES_MAUVAISES;
    else
        accepte = true;
    const ComptesPistes& l = jugement.lues;
    const ComptesPistes& b = jugement.bonnes;
    return FormateTexte(format, l[0], l[1], l[2], l[3], b[0], b[1], b[2], b[3]);
}

// Gathers the tracks, logs the counts beside the expected ones, then ejects and sets the state. A
// photo missing or without magnetic data keeps an empty list and is counted among those with 0
// tracks.
void CDiagnostic::CheckMagneticTracks(int nbPhotos)
{
    ComptesPistes seuilsLus{};
    ComptesPistes seuilsBons{};
    LitSeuilsPistesMagnetiques(seuilsLus[0], seuilsLus[1], seuilsLus[2], seuilsLus[3], seuilsBons[0],
                               seuilsBons[1], seuilsBons[2], seuilsBons[3]);
    std::vector<std::vector<SPisteMagnetique>> photos(static_cast<std::size_t>(std::max(nbPhotos, 0)));
    for (int p = 0; p < nbPhotos; ++p)
    {
        const CPhotoPrescan* photo = m_pScanner->Donne_PhotoPrescan(p);
        const CDonneesMagnetiqueAPS* magnetique = photo ? photo->pDonneesMagnetiques.get() : nullptr;
        // A track past the third is stored as an empty entry, which keeps the count true without
        // asking the scanner data for its text or checks.
        for (int t = 0; magnetique && t < magnetique->Donne_NbTrames(); ++t)
            photos[static_cast<std::size_t>(p)].push_back(
                {t < PISTES_JUGEES ? magnetique->Donne_TexteTrame(t) : std::string(),
                 t < PISTES_JUGEES && magnetique->Donne_bPariteOk(t),
                 t < PISTES_JUGEES && magnetique->Donne_bCrcOk(t)});
    }
    const SJugementPistes jugement = JugePistesMagnetiques(photos);
    for (const std::string& ligne : jugement.lignes)
        Log(ligne, __FILE__, __LINE__);
    const ComptesPistes& l = jugement.lues;
    const ComptesPistes& b = jugement.bonnes;
    Log("Results:", __FILE__, __LINE__);
    Log("-----------------------", __FILE__, __LINE__);
    Log(FormateTexte("Photos with 3/2/1/0 Read Tracks: %d/%d/%d/%d", l[0], l[1], l[2], l[3]), __FILE__,
        __LINE__);
    Log(FormateTexte("Expected: %d/%d/%d/%d", seuilsLus[0], seuilsLus[1], seuilsLus[2], seuilsLus[3]),
        __FILE__, __LINE__);
    Log("-----------------------", __FILE__, __LINE__);
    Log(FormateTexte("Photos with 3/2/1/0 Good Tracks: %d/%d/%d/%d", b[0], b[1], b[2], b[3]), __FILE__,
        __LINE__);
    Log(FormateTexte("Expected: %d/%d/%d/%d", seuilsBons[0], seuilsBons[1], seuilsBons[2], seuilsBons[3]),
        __FILE__, __LINE__);
    m_pScanner->AbortAndEject();
    bool accepte = false;
    m_strResultat = VerdictPistesMagnetiques(jugement, seuilsLus, seuilsBons, accepte);
    Log(m_strResultat, __FILE__, __LINE__);
    SetState(accepte ? ETAT_ACCEPTE : ETAT_REJETE, true);
}

// Takes the text from the scanner before ejecting, and leaves the test in the qualify state
// instead of accepting or rejecting it.
void CDiagnostic::DisplayApsDx()
{
    const std::string texte = codedx::TexteCodeDx(*m_pScanner);
    m_pScanner->AbortAndEject();
    Log(texte, __FILE__, __LINE__);
    SetStateQualify();
}
