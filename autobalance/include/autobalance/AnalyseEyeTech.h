#pragma once

#include "autobalance/AutoBalanceInterface.h"
#include "autobalance/EyeTechSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class CEyeTechLibrairie;
class CDib;

// The EyeTech analysis (type 1): the prescans of a film go to the outside EyeTech
// engine as 16-bit planes through three fixed code tables; the engine analyses the
// strip and renders each prescan and scan into the caller's bitmap. The engine is a
// plug-in loaded from one trusted folder (the suite's library folder by default).
class CAnalyseEyeTech : public CAutoBalanceInterface
{
  public:
    static constexpr const char* NOM = "EyeTech";
    static constexpr int TAILLE_TABLE = 1024;

    // One photo the engine accepted: its buffer now belongs to the engine.
    struct SImageEyeTech
    {
        int Tampon;
        int Numero;
        std::uint32_t Largeur;
        std::uint32_t Hauteur;
    };

    explicit CAnalyseEyeTech(std::filesystem::path engineFolder);
    CAnalyseEyeTech();
    ~CAnalyseEyeTech() override;
    CAnalyseEyeTech(const CAnalyseEyeTech&) = delete;
    CAnalyseEyeTech& operator=(const CAnalyseEyeTech&) = delete;

    // 135 and APS colour negative, among the analysis manager's valid combinations.
    static bool EstCombinaisonSupportee(eDocumentType document, eMediaType media);
    // The engine's value of each 10-bit code: colour 0 red, 1 green, 2 blue.
    static const std::uint16_t* TableCode(int colour);

    bool Donne_Status(SInfosStatusAnalyse* status) override;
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
    bool AjouteImage(ALGImage* image, const SParamAjoutephoto* param) override;
    bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) override;
    bool Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots) override;
    bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                         SParamSortieRenderScan* output) override;
    bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) override;
    bool DonnePhotoSansAnalyse(int index, ALGImage* out) override;

    const SParamInitLib* Donne_pParamInitLib() const { return &m_ParamInit; }
    CEyeTechSettings& Donne_Settings() { return m_Settings; }
    int Donne_NombreImages() const { return static_cast<int>(m_Images.size()); }

    // An engine buffer filled from a scan of three 16-bit planes; 0 on failure. The
    // buffer is the caller's until LibereImageEyeTech.
    int RemplitImageEyeTechPlans(const ALGImage& scan);
    bool LibereImageEyeTech(int buffer);

  private:
    bool ChargeMoteur();
    bool MoteurPret() const;
    bool AppliqueReglagesEyeTech();
    void CopieLutEyeTech(const char* constantsFolder);
    int RemplitImageEyeTech(const ALGImage& prescan);
    // Lays the three planes that value(plane, pixel) gives into a new engine buffer.
    template <class Valeur> int Remplit(std::uint32_t width, std::uint32_t height, Valeur&& value);
    bool Rendu(int buffer, int number, std::uint32_t width, std::uint32_t height, ALGImage& out,
               const SParamRenderPrescan& values);

    std::filesystem::path m_DossierMoteur;
    SParamInitLib m_ParamInit{};
    std::unique_ptr<CEyeTechLibrairie> m_pMoteur;
    char m_Comportement[TAILLE_CHEMIN] = {};
    std::vector<SImageEyeTech> m_Images;
    CEyeTechSettings m_Settings;
    char m_CheminConstantesEyeTech[TAILLE_CHEMIN] = {};
};
