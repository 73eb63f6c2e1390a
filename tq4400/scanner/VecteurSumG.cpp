/*
 * Builds one profile of green sums for a prescan and one for a scan, at one value per prescan
 * line, then slides the scan's range along the prescan to find where it fits best. RecupereSumG
 * reads the sums from the scanner, takes off the black level and scales them so that the two
 * profiles can be compared. A prescan read must come first: it sets the calibration set, end and
 * maximum that later scan reads and CompareSumG rely on. CompareSumG rewrites the caller's range
 * and keeps a shifted copy of the scan, which SauveFichier writes beside the others.
 */
#include "scanner/VecteurSumG.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanSumG";
constexpr int LIGNES_PAR_VALEUR = 8;
constexpr int VALEURS_IGNOREES_PRESCAN = 6;
// 256 / 8 = 32 profile values, the reach of the search in CompareSumG.
constexpr int FENETRE_RECHERCHE = CVecteurSumG::RECHERCHE_MAX_PAS / LIGNES_PAR_VALEUR;

bool EstPrescan(int masque)
{
    return masque == 4 || masque == 8;
}

// The scanner's internal resolution code (1..4) as a mask.
int MasqueCode(int code)
{
    // Code 3 gives mask 4 and code 4 gives mask 8, the two EstPrescan accepts; a code outside 1..4
    // gives 0, which counts as a scan.
    return code >= 1 && code <= 4 ? 1 << (code - 1) : 0;
}

} // namespace

CVecteurSumG::CVecteurSumG(CScannerTq4400* scanner)
    : CVecteurSumG(scanner, scanner ? scanner->Donne_GestionDonnees() : nullptr)
{
}

// The profiles get their full size here and no method resizes them, so an index from 0 to
// TAILLE_PROFIL - 1 stays valid. The two pointers are not deleted by this object and must outlive
// its use of them.
CVecteurSumG::CVecteurSumG(CScannerTq4400BasNiveau* scanner, CGestionDonnees* parametres)
    : m_pScanner(scanner), m_pParametres(parametres), m_Prescan(TAILLE_PROFIL, 0),
      m_Reserve(TAILLE_PROFIL, 0), m_Scan(TAILLE_PROFIL, 0), m_Recale(TAILLE_PROFIL, 0)
{
}

void CVecteurSumG::Raz(int masqueResolution)
{
    if (EstPrescan(masqueResolution))
    {
        std::fill(m_Prescan.begin(), m_Prescan.end(), 0);
        std::fill(m_Reserve.begin(), m_Reserve.end(), 0);
    }
    else
    {
        std::fill(m_Scan.begin(), m_Scan.end(), 0);
        std::fill(m_Recale.begin(), m_Recale.end(), 0);
    }
}

bool CVecteurSumG::RecupereSumG(const SFenetreSumG& fenetre, int offset, int set, int pixelsParSomme,
                                int masqueResolution)
{
    CTracer* tracer = GetTracer();
    const bool prescan = EstPrescan(masqueResolution);
    const int debut = prescan ? fenetre.nDebut : fenetre.nDebut >> 3;
    const int fin = prescan ? fenetre.nFin : fenetre.nFin >> 3;
    // The offset moves only the range asked of the scanner, not the place of storage. A scan range
    // 800..1600 with offset 80 is stored from 100 to 199 but read as 90..190.
    const int decalage = offset / LIGNES_PAR_VALEUR;
    const SFenetreSumG lue{debut - decalage, fin - decalage};
    // Both the range read and the place it is stored must lie inside the profile.
    if (lue.nFin >= TAILLE_PROFIL || lue.nDebut < 0 || lue.nFin < lue.nDebut || debut < 0 ||
        fin > TAILLE_PROFIL)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Trop de SUMG à récupérer : iDebut = %d iFin = %d",
                   lue.nDebut, lue.nFin);
        return false;
    }

    double facteur = 0.25;
    std::vector<int>* cible = &m_Scan;
    int ignorees = 0;
    if (prescan)
    {
        m_SetPrescan = set;
        m_FinPrescan = fin;
        m_ResolutionPrescan = masqueResolution;
        facteur = masqueResolution == 4 ? 2.0 : 1.0;
        cible = &m_Prescan;
        ignorees = VALEURS_IGNOREES_PRESCAN;
    }

    const int nb = lue.nFin - lue.nDebut;
    std::vector<std::uint32_t> valeurs(static_cast<std::size_t>(nb));
    // An empty range sends no command and succeeds without storing anything.
    if (nb > 0 && !m_pScanner->GEN_Status_SumG(lue, valeurs.data(), static_cast<std::uint32_t>(nb)))
        return false;

    // A prescan read has just set m_SetPrescan, so only a scan can enter here. With black levels
    // 120 for the prescan and 100 for the scan, the factor becomes 120 / 100 * 0.25 = 0.30; a zero
    // scan level keeps 0.25.
    if (set != m_SetPrescan)
    {
        // Another calibration set: bring the scan to the prescan's black level.
        const double noirPrescan = m_pParametres->Donne_NiveauxNoir(m_ResolutionPrescan, m_SetPrescan)[1];
        const double noirScan = m_pParametres->Donne_NiveauxNoir(masqueResolution, set)[1];
        if (noirScan != 0)
            facteur = noirPrescan / noirScan * 0.25;
    }
    // One sum adds up pixelsParSomme pixels, so the per-pixel black is multiplied by that count,
    // in 64 bits to avoid overflow.
    const std::int64_t noir =
        static_cast<std::int64_t>(pixelsParSomme) * m_pParametres->Donne_TableDsnu(masqueResolution, set)[1];
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
               "RecupereSumG([%d/%d])=([%d,%d]) @ %p Res=%d Rapport=%.2f (Set=%d) Noir=%d TL=%d",
               fenetre.nDebut, fenetre.nFin, lue.nDebut, lue.nFin, static_cast<void*>(cible->data() + debut),
               masqueResolution, 1 / facteur, set, static_cast<int>(noir), pixelsParSomme);

    if (prescan)
        m_MaximumPrescan = 0;
    // The prescan maximum leaves out the last fifth of the range: of 1000 values, only 6 to 799
    // count.
    const int limiteMaximum = nb * 80 / 100;
    for (int p = ignorees; p < nb; ++p)
    {
        // A zero sum leaves the profile entry as it was, so values from an earlier read survive
        // unless Raz ran before.
        if (valeurs[p] == 0)
            continue;
        // A sum below the black level becomes 0 instead of going negative.
        const std::int64_t net = std::max<std::int64_t>(static_cast<std::int64_t>(valeurs[p]) - noir, 0);
        const int valeur = static_cast<int>(static_cast<double>(net) * facteur);
        (*cible)[debut + p - ignorees] = valeur;
        if (prescan && p < limiteMaximum)
            m_MaximumPrescan = std::max(m_MaximumPrescan, valeur);
    }
    return true;
}

bool CVecteurSumG::CompareSumG([[maybe_unused]] int indexPhoto, SFenetreSumG& fenetre,
                               [[maybe_unused]] int offset, int dynamiqueMinimum, bool toleranceLarge)
{
    CTracer* tracer = GetTracer();
    if (EstPrescan(MasqueCode(m_pScanner->Donne_Resolution())))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Impossible de comparer PRESCAN et PRESCAN");
        return false;
    }
    // The range comes in scan lines; the lower three bits are dropped to get profile positions.
    const int b = fenetre.nDebut >> 3;
    const int n = (fenetre.nFin >> 3) - b;
    if (b < 0 || n <= 0 || b + n > TAILLE_PROFIL)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "CompareSumG([%d,%d]) : range outside the SumG profile", fenetre.nDebut, fenetre.nFin);
        return false;
    }
    if (m_MaximumPrescan <= 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CompareSumG : no prescan SumG to compare with");
        return false;
    }

    int plusGrand = 0;
    int plusPetit = 0;
    bool trouve = false;
    for (int k = b; k < b + n; ++k)
    {
        // Zero entries, left by Raz or by a sum no higher than black, would otherwise set the
        // minimum and inflate the spread.
        if (m_Scan[k] == 0)
            continue;
        plusGrand = trouve ? std::max(plusGrand, m_Scan[k]) : m_Scan[k];
        plusPetit = trouve ? std::min(plusPetit, m_Scan[k]) : m_Scan[k];
        trouve = true;
    }
    const unsigned ecart = static_cast<unsigned>(std::abs(plusGrand - plusPetit));
    // The spread is a percentage of the prescan maximum: 500 out of 2000 gives 25. One beyond the
    // limit below is set to 0, so it fails any positive minimum.
    unsigned pourcent = ecart * 100u / static_cast<unsigned>(m_MaximumPrescan);
    if (pourcent >= (toleranceLarge ? 101u : 111u))
        pourcent = 0;
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "SumG Dynamic is %d out of %d (%d percent)",
               static_cast<int>(ecart), m_MaximumPrescan, static_cast<int>(pourcent));
    if (static_cast<int>(pourcent) < dynamiqueMinimum)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "SumG Dynamic too low");
        return false;
    }

    const int premier = std::max(b - FENETRE_RECHERCHE, 0);
    // The last bound keeps j + n within the profile; the end is exclusive, so starts run from b -
    // 32 to b + 31 at most.
    const int dernier = std::min({m_FinPrescan, b + FENETRE_RECHERCHE, TAILLE_PROFIL - n + 1});
    int meilleur = -1;
    std::int64_t meilleureSomme = 0;
    for (int j = premier; j < dernier; ++j)
    {
        std::int64_t somme = 0;
        for (int k = 0; k < n; ++k)
            somme += std::llabs(static_cast<std::int64_t>(m_Scan[b + k]) - m_Prescan[j + k]);
        // The smallest sum of absolute differences wins; on a tie the lowest position stays.
        if (meilleur < 0 || somme < meilleureSomme)
        {
            meilleur = j;
            meilleureSomme = somme;
        }
    }
    // No candidate existed, for instance when the prescan ends before the search window; the
    // caller's range is untouched.
    if (meilleur < 0)
        return false;

    // Back to scan lines: a match at 105 for 100 values gives 840..1640.
    fenetre.nDebut = meilleur * LIGNES_PAR_VALEUR;
    fenetre.nFin = (meilleur + n) * LIGNES_PAR_VALEUR;
    std::copy(m_Scan.begin() + b, m_Scan.begin() + b + n, m_Recale.begin() + meilleur);
    return true;
}

bool CVecteurSumG::SauveFichier(const char* chemin) const
{
    std::FILE* fichier = std::fopen(chemin, "w");
    if (!fichier)
        return false;
    // The number of rows follows the prescan's end, so before any prescan read the file is empty.
    for (int i = 0; i < m_FinPrescan; ++i)
        std::fprintf(fichier, "PSCAN/SCAN/DEC   \t   %d\t%d\t%d\t%d\n", m_Prescan[i], m_Scan[i], m_Recale[i],
                     m_Reserve[i]);
    std::fclose(fichier);
    return true;
}
