#pragma once

#include "autobalance/AutoBalanceInterface.h"

#include <cstdint>
#include <vector>

class COrbelInterface;

// The Orbel analysis (type 2): every step of an order goes to the partner's scene-balance
// engine through the bridge's module object, photo index n becoming image id n + 1. The
// bridge renders scans into files itself; the module reports the file.
class CAnalyseOrbel : public CAutoBalanceInterface
{
  public:
    static constexpr const char* NOM = "Orbel";
    static constexpr const char* SECTION_NIVEAUX = "ExposureLevels";

    struct SNiveauExposition
    {
        float Niveau;
        int Valeur;
    };

    CAnalyseOrbel();
    ~CAnalyseOrbel() override;
    CAnalyseOrbel(const CAnalyseOrbel&) = delete;
    CAnalyseOrbel& operator=(const CAnalyseOrbel&) = delete;

    void Libere_UISettings(eTypeUISettings kind) override;
    HWND Donne_UISettings(CAutoBalanceInterface* caller, HWND parent, eTypeUISettings kind) override;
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
    // Refuses an image whose byte size cannot hold the preview the bridge will read.
    bool AjouteImage(ALGImage* image, const SParamAjoutephoto* param) override;
    bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) override;
    bool Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots) override;
    // Refuses a scan of another size than the image was announced with.
    bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                         SParamSortieRenderScan* output) override;
    bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) override;
    bool DonnePhotoSansAnalyse(int index, ALGImage* out) override;

    // Whether the bridge object exists and is usable.
    bool EstUtilisable();
    // Read and kept in increasing order of level; nothing consults them yet.
    const std::vector<SNiveauExposition>& Donne_NiveauxExposition() const { return m_Niveaux; }
    void LectureNiveauxExposition(const char* path);

  private:
    eDocumentType m_Document;
    eMediaType m_Media;
    int m_NbImages = 0;
    char m_Comportement[TAILLE_CHEMIN] = {};
    COrbelInterface* m_pPont = nullptr;
    std::vector<SNiveauExposition> m_Niveaux;
    // The full-resolution size each added image was announced with, by index.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_TaillesHR;
};
