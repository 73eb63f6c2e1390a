#pragma once

#include <vector>

#include "link/FenetreSumG.h"

class CGestionDonnees;
class CScannerTq4400;
class CScannerTq4400BasNiveau;

// The SumG profiles (sum of the green values of each line) of a prescan and of the scan of the
// same film, and the match that places a scanned photo on the prescan (framing compensation).
// Profiles hold one value per prescan line: scan ranges count scan lines, 8 per prescan line.
class CVecteurSumG
{
  public:
    static constexpr int TAILLE_PROFIL = 32000;
    // The furthest CompareSumG moves a range, in motor steps.
    static constexpr int RECHERCHE_MAX_PAS = 256;

    // The scanner object's own commands and parameter set.
    explicit CVecteurSumG(CScannerTq4400* scanner);
    CVecteurSumG(CScannerTq4400BasNiveau* scanner, CGestionDonnees* parametres);

    // A prescan mask (4 or 8) clears the prescan profile, any other the scan profiles.
    void Raz(int masqueResolution);
    // Reads a range of the resolution's lines (shifted by the scan offset) into its profile.
    bool RecupereSumG(const SFenetreSumG& fenetre, int offset, int set, int pixelsParSomme,
                      int masqueResolution);
    // Finds where the scan range lies on the prescan; the range becomes the matched one.
    bool CompareSumG(int indexPhoto, SFenetreSumG& fenetre, int offset, int dynamiqueMinimum,
                     bool toleranceLarge);
    bool SauveFichier(const char* chemin) const;

    const std::vector<int>& Donne_ProfilPrescan() const { return m_Prescan; }
    const std::vector<int>& Donne_ProfilScan() const { return m_Scan; }
    const std::vector<int>& Donne_ProfilRecale() const { return m_Recale; }
    int Donne_FinPrescan() const { return m_FinPrescan; }
    int Donne_MaximumPrescan() const { return m_MaximumPrescan; }

  private:
    CScannerTq4400BasNiveau* m_pScanner;
    CGestionDonnees* m_pParametres;
    std::vector<int> m_Prescan;
    std::vector<int> m_Reserve; // only the last column of the debug file
    std::vector<int> m_Scan;
    std::vector<int> m_Recale;
    int m_SetPrescan = 0;
    int m_FinPrescan = 0;
    int m_ResolutionPrescan = 8;
    int m_MaximumPrescan = 0;
};
