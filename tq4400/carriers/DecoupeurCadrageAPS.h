#pragma once

#include "image/DescripteurImage.h"

#include "toolbase/Purify.h"

#include <array>
#include <cstdint>
#include <vector>

// Reads, beside each frame of an APS strip, the optical print-format marks that the camera put
// on the film, and turns them into a framing value 0, 1 or 2 per frame.
class CDecoupeurCadrageAPS : public CPurify
{
  public:
    static constexpr int NB_PROFIL = 50; // profile values per frame, 3 rows each
    static constexpr int LIGNES_PAR_VALEUR = 3;
    static constexpr int DEMI_BANDE_FIXE = 8; // columns each side of a fixed band centre
    static constexpr int LARGEUR_RECHERCHE = 35;
    static constexpr int DEBUTS_RECHERCHE = 40;

    enum ePlan : int
    {
        PLAN_ROUGE = 0,
        PLAN_VERT = 1,
        PLAN_BLEU = 2,
    };

    // centreBandeFixe: OPTICAL_PAR_POSITION, 0 or below to search the band.
    CDecoupeurCadrageAPS(int centreBandeFixe, bool bFlag);
    ~CDecoupeurCadrageAPS() override;

    CDecoupeurCadrageAPS(const CDecoupeurCadrageAPS&) = delete;
    CDecoupeurCadrageAPS& operator=(const CDecoupeurCadrageAPS&) = delete;

    // Copies the frame list (each frame's first row is used), finds the band and builds the
    // profiles from `aAnalyser`; `second` is kept, not analysed. The images stay the caller's.
    // Frames are read from their first row less the first frame's: row 0 of `aAnalyser` is
    // taken as the first frame's first row. Rows and columns outside the image add nothing.
    void Initialise(const std::vector<SDescripteurImage>& frames, const SDescripteurImage* aAnalyser,
                    const SDescripteurImage* second);
    void CalculeCadrages();

    // The framing value of frame k; -1 before CalculeCadrages or beyond the frames.
    int Donne_Cadrage(int k) const;
    int Donne_NbCadrages() const { return static_cast<int>(m_Resultat.size()); }

    int Donne_PremiereColonne() const { return m_nColonneDebut; }
    int Donne_DerniereColonne() const { return m_nColonneFin; } // excluded
    int Donne_Plan() const { return m_Plan; }
    double Donne_EcartTypeMiniAdmis() const { return m_fEcartTypeMiniAdmis; }
    const std::array<int, NB_PROFIL>& Donne_Profil(int plan, int k) const;

    // One pixel's colour values out of the packed word.
    static int Rouge(std::uint32_t mot) { return static_cast<int>((mot >> 22) & 0x3FF); }
    static int Vert(std::uint32_t mot) { return static_cast<int>((mot >> 12) & 0x3FF); }
    static int Bleu(std::uint32_t mot) { return static_cast<int>((mot >> 2) & 0x3FF); }

    // The framing value of one profile against a minimum trusted deviation.
    static int CadrageProfil(const std::array<int, NB_PROFIL>& profil, double ecartTypeMiniAdmis);
    // Steps of a profile, their mean and standard deviation.
    static void Statistiques(const std::array<int, NB_PROFIL>& profil, std::array<int, NB_PROFIL>& pas,
                             double& moyenne, double& ecartType);

  private:
    void CalculeBornes();
    void CalculeProfils();
    void ChoisitPlan();

    std::vector<SDescripteurImage> m_Frames;
    const SDescripteurImage* m_pImage = nullptr;
    const SDescripteurImage* m_pSecondeImage = nullptr;
    std::int32_t m_nDecalage = 0;
    std::array<std::vector<std::array<int, NB_PROFIL>>, 3> m_Profils;
    std::vector<int> m_Resultat;
    double m_fEcartTypeMiniAdmis = 25.0;
    double m_fDiviseurEcartType = 2.0;
    double m_fEcartTypeMiniUtilisable = 70.0;
    int m_nCentreBandeFixe = 0;
    bool m_bFlag = false;
    int m_nColonneDebut = 0;
    int m_nColonneFin = 0;
    int m_Plan = PLAN_VERT;
};
