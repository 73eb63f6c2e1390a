#pragma once

#include "autobalance/AutoBalanceInterface.h"

#include "lumcalc/AE_Film.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDib;

// The film exposure analysis (type 0), computed here with the film exposure
// calculator: one exposure state per prescanned photo, a film analysis, prescans
// rendered through the calculator and scans through the three 8-bit tables the
// prescan rendering left behind. Positive film is first carried into the
// calculator's negative system.
//
// Kept as the system has it: positive prescan pixels and scan planes are rewritten
// in place; DonnePhotoSansAnalyse lends the photo's own bits until FermeOrdre; the
// caller's prescan pixels must stay valid until LanceAnalyse has returned.
class CAnalyseAE : public CAutoBalanceInterface
{
  public:
    static constexpr const char* NOM = "AE";
    static constexpr int TAILLE_TABLE = 1024;

    // One added photo; the pixels stay the caller's.
    struct SPhotoAE
    {
        std::unique_ptr<CPhotoAE> pPhoto;
        bool bInverse = false;
        std::uint32_t TailleOctets = 0;
        std::uint32_t Largeur = 0;
        std::uint32_t Hauteur = 0;
        std::uint32_t* pPixels = nullptr;
        bool bAnalyse = false;
        // Red, green, blue: the 8-bit output of each 10-bit code, left by the last prescan rendering.
        unsigned char Tables[3][TAILLE_TABLE] = {};
    };

    CAnalyseAE();
    ~CAnalyseAE() override;

    // Every valid combination of the analysis manager.
    static bool EstCombinaisonSupportee(eDocumentType document, eMediaType media);

    bool Donne_Status(SInfosStatusAnalyse* status) override;
    bool Donne_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour) override;
    bool Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour) override;
    bool Init(const SParamInitLib* init) override;
    bool Start() override;
    bool Stop() override;
    bool UnInit() override;
    bool OuvreOrdre(const SParamOuvreOrdre* order) override;
    bool FermeOrdre() override;
    bool OuvreFilm(const SParamOuvreFilm* film) override;
    bool FermeFilm(const SParamFermeFilm* film) override;
    bool LanceAnalyse(SParamLanceAnalyse* analysis) override;
    bool RelanceAnalyse(SParamLanceAnalyse* analysis) override;
    // Refuses an image whose byte size cannot hold its width x height words.
    bool AjouteImage(ALGImage* image, const SParamAjoutephoto* param) override;
    bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) override;
    bool Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots) override;
    // Refuses an output buffer smaller than the 24-bit rows it must hold. A photo whose tables
    // were never filled (all zero) gets those of its analysis first; one never analysed is refused.
    bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                         SParamSortieRenderScan* output) override;
    bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) override;
    bool DonnePhotoSansAnalyse(int index, ALGImage* out) override;

    CAE_Film& Donne_Calculateur() { return m_Calculateur; }
    int Donne_NombrePhotos() const { return static_cast<int>(m_Photos.size()); }

  private:
    SPhotoAE* Photo(int index) const;
    bool EstPositif() const { return m_Media == analyse::MEDIA_POSITIF; }
    void PrepareFilm(SParamLanceAnalyse* analysis, bool load);
    void TransposePrescan(SPhotoAE& photo) const;
    std::unique_ptr<CDib> Bitmap(const SPhotoAE& photo) const;
    bool RempliTablesDeLAnalyse(SPhotoAE& photo);

    CAE_Film m_Calculateur;
    eDocumentType m_Document;
    eMediaType m_Media;
    std::vector<std::unique_ptr<SPhotoAE>> m_Photos;
    std::string m_CheminAe;
    std::string m_CheminBoundary;
    std::string m_CheminBascule;
    bool m_bImagesInversees = false;
};
