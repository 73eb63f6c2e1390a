#pragma once

#include "rasterlib/LUT_Coul.h"

#include "toolbase/Purify.h"

#include <memory>
#include <vector>

class CDib;
class CLUT;
class CEgalisationContraste;

// The operator's corrections of one photo, as the exposure core takes them.
struct CAEInput
{
    long SpotDensite = -999;
    long DeltaSpotDensite = 0;
    int DSpotC[3] = {0, 0, 0};
    int PourCent = 100;
};

// The exposure state of one photo: its prescan and the working images derived from
// it, the operator's spot corrections, the validity the film analysis gives it and
// the 8-bit exposure table of a digital image. It owns every image it hands out.
class CPhotoAE : public CPurify
{
  public:
    static constexpr long SANS_SPOT = -999;
    static constexpr int SANS_DELTA_MERIX = -999;
    // The analysis image fits inside this box, turned to the prescan's orientation.
    static constexpr int LARGEUR_ANALYSE = 96;
    static constexpr int HAUTEUR_ANALYSE = 64;

    CPhotoAE();
    // A copy owns copies of every image and of the equalisation table.
    CPhotoAE(const CPhotoAE& other);
    // Takes the other's settings and a copy of its prescan only; the derived images
    // and the equalisation table are dropped, and the index starts again at 0.
    CPhotoAE& operator=(const CPhotoAE& other);
    ~CPhotoAE() override;

    CDib* Donne_pDibPrescan() const { return m_pDibPrescan.get(); }
    CDib* Donne_pDibPrescanLogEgalisee() const { return m_pDibPrescanLogEgalisee.get(); }
    CDib* Donne_pDibPrescanBascule() const { return m_pDibPrescanBascule.get(); }
    CDib* Donne_pDibPrescanAnalyse() const { return m_pDibPrescanAnalyse.get(); }
    CLUT_Coul* Donne_pLutAE() { return &m_LutAE; }
    const CLUT_Coul* Donne_pLutAE() const { return &m_LutAE; }
    CLUT* Donne_pLutEgalisation() const { return m_pLutEgalisation.get(); }

    void Affecte_bAE(bool value) { m_bAE = value; }
    bool Donne_bAE() const { return m_bAE; }
    void Affecte_bValide(bool value) { m_bValide = value; }
    bool Donne_bValide() const { return m_bValide; }
    void Affecte_SpotDensite(long value) { m_SpotDensite = value; }
    long Donne_SpotDensite() const { return m_SpotDensite; }
    void Affecte_DeltaSpotDensite(long value) { m_DeltaSpotDensite = value; }
    long Donne_DeltaSpotDensite() const { return m_DeltaSpotDensite; }
    // index 0 red, 1 green, 2 blue; others are ignored (answer 0).
    void Affecte_DSpotC(int value, int index);
    int Donne_DSpotC(int index) const;
    int* Donne_pDSpotC() { return m_DSpotC; }
    void Affecte_PourCent(int value) { m_PourCent = value; }
    int Donne_PourCent() const { return m_PourCent; }
    void Affecte_Indice(int value) { m_Indice = value; }
    int Donne_Indice() const { return m_Indice; }
    CAEInput Donne_AEInput() const;

    void Affecte_DeltaDensiteMerix(int value, int state);
    int Donne_DeltaDensiteMerix() const { return m_DeltaDensiteMerix; }
    void Affecte_bImprimable(bool value) { m_EtatImprimable = value ? 0 : 2; }
    bool Donne_bImprimable() const { return m_EtatImprimable == 0; }
    bool Est_NonNul_DSpotC() const;

    // A present, valid image becomes the photo's prescan; anything else changes nothing.
    void Affecte_pDibOriginaleAE(CDib* image);
    void FreeAE();
    // False without a file name.
    bool Sauvegarde_LutAE(const char* file);
    void MAJ_InfosSpot(long spotDensity, long delta, const int colourSpots[3], bool densityFlag,
                       bool colourFlag);

  protected:
    friend class CAE_Film;
    friend class CAE_Numerique;

    // Without an image the bascule and analysis images are rebuilt from the equalised
    // image: that undoes an earlier bascule before the film applies a new one.
    void InitDib(CDib* image, CEgalisationContraste* equaliser, const CLUT_Coul* curve);

  private:
    bool m_bAE = false;
    std::shared_ptr<CDib> m_pDibPrescan;
    // The prescan image itself when neither an equaliser nor a curve changes it: no one writes either
    // image once made, and a photo's copy of a prescan is memory the analysis of a film takes per photo.
    std::shared_ptr<CDib> m_pDibPrescanLogEgalisee;
    std::unique_ptr<CDib> m_pDibPrescanBascule;
    std::unique_ptr<CDib> m_pDibPrescanAnalyse;
    long m_SpotDensite = SANS_SPOT;
    long m_DeltaSpotDensite = 0;
    int m_DSpotC[3] = {0, 0, 0};
    int m_PourCent = 100;
    bool m_bValide = false;
    int m_DeltaDensiteMerix = SANS_DELTA_MERIX;
    std::unique_ptr<CLUT> m_pLutEgalisation;
    CLUT_Coul m_LutAE;
    int m_EtatImprimable = 0;
    int m_Indice = 0;
};

// A film's photos in order; the module that fills it owns the photos.
using CPhotoAEArray = std::vector<CPhotoAE*>;
