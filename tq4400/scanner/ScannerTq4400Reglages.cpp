// The acquisition settings of the scanner object and the rules that tie them together.
#include <cmath>
#include <set>

#include "carriers/ParamPasseVue.h"
#include "platform/paths.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/NomsImages.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/FormateIndex.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int TYPE_120 = 2;
// Indexed by detected size minus 2, so size 4 reads 6.86. Size 3, at 5.5, is the reference that
// the others are divided by in Donne_TailleParametres.
constexpr double LONGUEURS_120[] = {4.2, 5.5, 6.86, 7.6, 8.4, 11, 16.5}; // detected sizes 2 to 8

// Turns a resolution code into a single-bit mask: codes 1, 2, 3 and 4 give 1, 2, 4 and 8. A code
// out of range falls back to mask 1.
int MasqueDeCode(int code)
{
    return code >= 1 && code <= 4 ? 1 << (code - 1) : 1;
}

} // namespace

int CScannerTq4400::Donne_MasqueResolution() const
{
    return MasqueDeCode(m_nResolution);
}

int CScannerTq4400::Donne_MasqueResolutionAcquisition() const
{
    // Both prescans acquire with the middle prescan's parameters.
    const int masque = Donne_MasqueResolution();
    return masque == 4 ? 8 : masque;
}

void CScannerTq4400::Affecte_EtatSpk(bool utilise, BYTE qualite)
{
    Affecte_UtiliseSpk(utilise);
    m_nQualiteSpk = qualite;
}

// Completes a pattern so that it has both a folder and a name: "out/" becomes "out/scan%04d" and
// "a%d" becomes "./a%d". Callers check the format for null before coming here.
std::string CScannerTq4400::MotifComplet(const char* format)
{
    const std::string chemin = platform::normalise_separators(format);
    std::string dossier = noms_images::PartieDossier(chemin);
    std::string nom = chemin.substr(dossier.size());
    if (dossier.empty())
        dossier = "./";
    if (nom.empty())
        nom = "scan%04d";
    return dossier + nom;
}

void CScannerTq4400::Affecte_FormatNomImage(bool active, const char* format)
{
    // Switching on with no pattern is ignored and keeps the previous names. Switching off needs no
    // pattern and clears both the stored pattern and its folder.
    if (active && (!format || !*format))
        return;
    noms_images::SNomsScan noms;
    if (active)
    {
        noms.motif = MotifComplet(format);
        // The folder the scan makes is the one the names fall in ("%%" there is one '%').
        std::string premier;
        motifs_fichiers::FormateIndex(noms.motif, noms_images::NUMERO_MIN, premier);
        noms.dossier = noms_images::PartieDossier(premier);
    }
    // Texts of their own, swapped in whole: a scan that runs has its own copy and never reads these.
    const std::lock_guard verrou(m_VerrouNoms);
    m_bFormatNomImage = active;
    // Only the pattern and folder are replaced, not the whole structure, so the first document
    // number set by Affecte_IndexPremierDocument survives.
    m_Noms.motif = std::move(noms.motif);
    m_Noms.dossier = std::move(noms.dossier);
}

// Tests the pattern before storing it, so a refused one leaves the current names untouched.
bool CScannerTq4400::AccepteFormatNomImage(const char* format)
{
    // Checked as it will name the files: a folder alone names "scan%04d" in it.
    const std::string motif = format && *format ? MotifComplet(format) : std::string();
    std::string exemple;
    std::optional<std::string> defaut;
    // One name is formatted first to see whether the pattern takes a number at all; only then is
    // it checked over the full range of numbers.
    if (!motifs_fichiers::FormateIndex(motif, 0, exemple))
        defaut = "pas un numéro entier qu'un nom tienne";
    else
        defaut = noms_images::DefautNoms(motif, noms_images::NUMERO_MIN, noms_images::NUMERO_MAX);
    if (defaut)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "Affecte_FormatNomImage / motif refusé (%s) : %s", defaut->c_str(), format ? format : "");
        return false;
    }
    Affecte_FormatNomImage(true, format);
    return true;
}

void CScannerTq4400::Affecte_IndexPremierDocument(int premier)
{
    const std::lock_guard verrou(m_VerrouNoms);
    m_Noms.indexPremier = premier;
}

int CScannerTq4400::Donne_IndexPremierDocument() const
{
    const std::lock_guard verrou(m_VerrouNoms);
    return m_Noms.indexPremier;
}

// Hands out a copy made under the lock, so the caller can build paths from a consistent pattern,
// folder and first number without holding it.
noms_images::SNomsScan CScannerTq4400::Donne_NomsImages() const
{
    const std::lock_guard verrou(m_VerrouNoms);
    return m_Noms;
}

// The lock covers only the copy of the pointer. The names behind it are const and shared, so they
// stay alive for the holder even if the member is replaced.
std::shared_ptr<const noms_images::SNomsScan> CScannerTq4400::Donne_NomsScan() const
{
    const std::lock_guard verrou(m_VerrouNoms);
    return m_pNomsScan;
}

std::string CScannerTq4400::Donne_RepertoireImages() const
{
    const std::lock_guard verrou(m_VerrouNoms);
    return m_Noms.dossier;
}

// The returned text belongs to the scanner object and is valid only until the next call, which
// overwrites it. CheminImageScannee returns a string of its own instead.
const char* CScannerTq4400::Donne_CheminImageScannee(int index)
{
    m_strCheminImage = CheminImageScannee(index);
    return m_strCheminImage.c_str();
}

std::string CScannerTq4400::CheminImageScannee(int index) const
{
    return Donne_NomsImages().Chemin(index);
}

// Looks for two selected documents that would be written to the same file, and returns the path of
// the second one, or nothing if all differ.
std::optional<std::string>
CScannerTq4400::CheminCommunADeuxDocuments(const noms_images::SNomsScan& noms) const
{
    std::set<std::string> chemins;
    for (std::size_t index = 0; index < m_vPhotosPrescan.size(); ++index)
    {
        if (!m_vPhotosPrescan[index]->bSelectionne)
            continue;
        // The index is the position among all prescan photos, skipped ones included, so
        // deselecting a photo doesn't shift the numbers of those after it. Paths are compared in
        // normal form but returned as they were built.
        std::string chemin = noms.Chemin(static_cast<int>(index));
        if (!chemins.insert(noms_images::CheminNormal(chemin)).second)
            return chemin;
    }
    return std::nullopt;
}

bool CScannerTq4400::EstResolutionDisponible()
{
    if (!m_pGestionDonnees)
        return false;
    const int type = Donne_TypePasseVue();
    if (type < 0)
        return false;
    return m_pGestionDonnees->Donne_ConsignesPV(Donne_MasqueResolution(), type).dwDirection != 0;
}

// For the 120 type, masks 2 and 8 are accepted on every model, while 1 and 4 need the Pro. The
// scanner is queried only in that last case, and an unreadable model counts as unsupported.
bool CScannerTq4400::EstResolutionSupportee(int type, int masque)
{
    if (type > 3 || type < 0)
        return false;
    const bool connu = masque == 1 || masque == 2 || masque == 4 || masque == 8;
    if (type != TYPE_120)
        return connu;
    if (masque == 2 || masque == 8)
        return true;
    if (masque != 1 && masque != 4)
        return false;
    bool pro = false;
    return EstModelePro(&pro) && pro;
}

void CScannerTq4400::VerifieResolution120()
{
    if (Donne_TypePasseVue() != TYPE_120)
        return;
    bool pro = false;
    if (EstModelePro(&pro) && pro)
        return;
    const int masque = Donne_MasqueResolution();
    if (masque != 1 && masque != 4)
        return;
    TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                 "Le format 120 est incompatible avec le HR: passage en MR");
    // The field holds a code, not a mask. Mask 1 moves to code 2, and mask 4 (code 3) moves to
    // code 4, whose mask is 8; both results are accepted for 120 on any model.
    m_nResolution = masque == 1 ? 2 : 4;
}

STailleDib CScannerTq4400::Donne_TailleParametres(int masque, int type)
{
    if (!m_pGestionDonnees)
        return {};
    const TaillePhoto taille = m_pGestionDonnees->Donne_TaillePhoto(masque, type);
    STailleDib resultat{taille.dwLongueur, taille.dwHauteur};
    if (type == TYPE_120)
    {
        const int detectee = Donne_TailleDocumentDetectee();
        // Outside 2 to 8 there is no length to scale by, and the table would be read out of
        // bounds. The empty size returned tells callers that the size is unknown.
        if (detectee < 2 || detectee > 8)
            return {};
        // Only the length follows the detected size. With a stored length of 1000 and size 4, 1000
        // * 6.86 / 5.5 is cut to 1247.
        resultat.cx = static_cast<long>(std::trunc(taille.dwLongueur * (LONGUEURS_120[detectee - 2] / 5.5)));
    }
    return resultat;
}

STailleDib CScannerTq4400::Donne_TailleTheoriqueDib(int code)
{
    if (code < 1 || code > 4)
        return {};
    return Donne_TailleParametres(MasqueDeCode(code), Donne_TypePasseVue());
}

int CScannerTq4400::Donne_NbPhotosEnMemoire(int masque, int type)
{
    const STailleDib taille = Donne_TailleParametres(masque, type);
    // An unknown size counts as one photo and skips the scanner query, whereas a failed memory
    // read below returns 0.
    if (taille.cx == 0 || taille.cy == 0)
        return 1;
    std::uint32_t memoire = 0;
    if (!GEN_Status_ScanPhoto(0, &memoire))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "GEN_Status_ScanPhoto() failed");
        return 0;
    }
    // The cast makes the whole product a double, so large dimensions can't overflow an integer.
    // For memory of 110000000 and a size of 2000 by 3000, 132000000 / 24000000 is 5.5, cut to 5.
    return static_cast<int>(memoire * 1.2 / (static_cast<double>(taille.cx) * taille.cy * 4));
}
