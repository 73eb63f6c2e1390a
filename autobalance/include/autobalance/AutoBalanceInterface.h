#pragma once

#include "autobalance/AnalyseRecords.h"
#include "autobalance/AnalysisTypes.h"

#include "spotmeasure/SettingsSpotChouchou.h"

#include "algframe/ALGImage.h"
#include "platform/win_types.h"

#include <vector>

// What every analysis module offers, and what the library manager offers over
// them, so a caller sees both through one set of operations. The manager's step
// rules guarantee the order of calls a module may assume.
class CAutoBalanceInterface
{
  public:
    explicit CAutoBalanceInterface(eAnalysisType type);
    CAutoBalanceInterface(const CAutoBalanceInterface& other) = default;
    CAutoBalanceInterface& operator=(const CAutoBalanceInterface& other) = default;
    virtual ~CAutoBalanceInterface();

    virtual int Donne_NombreImagesAjoutees();
    virtual eAnalysisType Donne_NomProcesseur();
    virtual void Libere_UISettings(eTypeUISettings kind);
    // Null: the module has no settings panel of that kind.
    virtual HWND Donne_UISettings(CAutoBalanceInterface* caller, HWND parent, eTypeUISettings kind);
    virtual bool Donne_Status(SInfosStatusAnalyse* status) = 0;
    virtual bool Donne_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour);
    virtual bool Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour);
    virtual void Affecte_TaillePrescan(int first, int second);
    virtual void Affecte_TailleScan(int first, int second);
    virtual bool Init(const SParamInitLib* init) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool UnInit() = 0;
    virtual bool OuvreOrdre(const SParamOuvreOrdre* order) = 0;
    virtual bool FermeOrdre() = 0;
    // Empties the list of added images.
    virtual bool OuvreFilm(const SParamOuvreFilm* film);
    virtual bool FermeFilm(const SParamFermeFilm* film) = 0;
    virtual bool LanceAnalyse(SParamLanceAnalyse* analysis) = 0;
    virtual bool RelanceAnalyse(SParamLanceAnalyse* analysis) = 0;
    // The photo's index is its place in the order of adding, from 0.
    virtual bool AjouteImage(ALGImage* image, const SParamAjoutephoto* param) = 0;
    virtual bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) = 0;
    virtual bool Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots) = 0;
    virtual bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                                 SParamSortieRenderScan* output) = 0;
    virtual bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) = 0;
    virtual bool DonnePhotoSansAnalyse(int index, ALGImage* out) = 0;

    int Donne_PrescanPremier() const { return m_TaillePrescan[0]; }
    int Donne_PrescanSecond() const { return m_TaillePrescan[1]; }
    int Donne_ScanPremier() const { return m_TailleScan[0]; }
    int Donne_ScanSecond() const { return m_TailleScan[1]; }

  protected:
    void AjouteImageListe() { m_ImagesAjoutees.push_back(SParamRenderPrescan{}); }
    // The entry of an added image, null past the end.
    SParamRenderPrescan* ImageListe(int index)
    {
        if (index < 0 || index >= static_cast<int>(m_ImagesAjoutees.size()))
            return nullptr;
        return &m_ImagesAjoutees[static_cast<std::size_t>(index)];
    }
    void VideListeImages() { m_ImagesAjoutees.clear(); }

  private:
    eAnalysisType m_Type;
    int m_TaillePrescan[2] = {-1, -1};
    int m_TailleScan[2] = {-1, -1};
    std::vector<SParamRenderPrescan> m_ImagesAjoutees;
};
