#pragma once

#include "autobalance/AutoBalanceInterface.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CAnalysisManager;

// Steps of the analysis life; each operation asks whether its step may follow the current one.
enum eEtape : int
{
    eEtapeLibere = 0,
    eEtapeCharge = 1,
    eEtapeReserve2 = 2,
    eEtapeStatus = 3,
    eEtapeStatusPhoto = 4,
    eEtapeUISettings0 = 5,
    eEtapeUISettings1 = 6,
    eEtapeInit = 7,
    eEtapeStart = 8,
    eEtapeOuvreOrdre = 9,
    eEtapeTailles = 10,
    eEtapeOuvreFilm = 11,
    eEtapeAjouteImage = 12,
    eEtapeFermeFilm = 13,
    eEtapeLanceAnalyse = 14,
    eEtapeRelanceAnalyse = 15,
    eEtapeSettingsSpot = 16,
    eEtapeReserve17 = 17,
    eEtapeRenderPrescan = 18,
    eEtapeRenderScan = 19,
    eEtapeFermeOrdre = 20,
    eEtapeStop = 21,
    eEtapeUnInit = 22,
};

// Error codes kept after a failure.
namespace erreur_analyse
{
inline constexpr int AUCUNE = 0;
inline constexpr int PAS_DE_MODULE = 2;
inline constexpr int ARGUMENT = 3;
inline constexpr int CREATION = 4;
inline constexpr int INIT_FILM_EXPOSURE = 5;
inline constexpr int START = 6;
inline constexpr int OUVRE_ORDRE = 7;
inline constexpr int OUVRE_FILM = 8;
inline constexpr int AJOUTE_IMAGE = 9;
inline constexpr int SETTINGS_SPOT = 10;
inline constexpr int FERME_FILM = 11;
inline constexpr int ANALYSE = 12;
inline constexpr int RENDER_SCAN = 14;
inline constexpr int RENDER_PRESCAN = 15;
inline constexpr int FERME_ORDRE = 16;
inline constexpr int STOP = 17;
inline constexpr int UNINIT = 18;
inline constexpr int ETAPE = 19;
} // namespace erreur_analyse

// Owns the analysis modules, initialises, starts and stops them together, and routes
// every order, film and photo operation to the module that the analysis table gives
// the order's document and media. The step and the error are read and written from
// the driver's three threads; renderings, analyses, order closes and film opens hold one
// mutex, so a rendering never sees a film half analysed or its photos being freed.
class CGestionnaireAnalyse : public CAutoBalanceInterface
{
  public:
    // Makes the module of one analysis type; nothing for a type it cannot make.
    using Fabrique = std::function<std::unique_ptr<CAutoBalanceInterface>(eAnalysisType)>;

    CGestionnaireAnalyse();
    ~CGestionnaireAnalyse() override;
    CGestionnaireAnalyse(const CGestionnaireAnalyse&) = delete;
    CGestionnaireAnalyse& operator=(const CGestionnaireAnalyse&) = delete;

    // The modules of the suite: film exposure, EyeTech over its plug-in engine, Orbel over the bridge.
    static std::unique_ptr<CAutoBalanceInterface> FabriqueParDefaut(eAnalysisType type);
    void AffecteFabrique(Fabrique fabrique) { m_Fabrique = std::move(fabrique); }

    int Donne_NombreImagesAjoutees() override;
    eAnalysisType Donne_NomProcesseur() override;
    void Libere_UISettings(eTypeUISettings kind) override;
    bool Donne_Status(SInfosStatusAnalyse* status) override;
    bool Donne_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour) override;
    bool Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour) override;
    void Affecte_TaillePrescan(int first, int second) override;
    void Affecte_TailleScan(int first, int second) override;
    bool Init(const SParamInitLib* init) override;
    bool Start() override;
    bool Stop() override;
    bool UnInit() override;
    bool OuvreOrdre(const SParamOuvreOrdre* order) override;
    bool FermeOrdre() override;
    bool OuvreFilm(const SParamOuvreFilm* film) override;
    // Refused straight after OuvreFilm (error 19), as the step rules have it: a film holds at
    // least one image. RestartIfError recovers before the next prescan.
    bool FermeFilm(const SParamFermeFilm* film) override;
    bool LanceAnalyse(SParamLanceAnalyse* analysis) override;
    bool RelanceAnalyse(SParamLanceAnalyse* analysis) override;
    bool AjouteImage(ALGImage* image, const SParamAjoutephoto* param) override;
    bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) override;
    bool Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots) override;
    // A module that rendered neither into an image nor to a file fails (error 14).
    bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                         SParamSortieRenderScan* output) override;
    bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) override;
    bool DonnePhotoSansAnalyse(int index, ALGImage* out) override;

    virtual void Libere_UISettings(eAnalysisType type, eTypeUISettings kind);
    virtual HWND Donne_UISettings(eAnalysisType type, HWND parent, eTypeUISettings kind);
    virtual HWND Donne_UISettings(HWND parent, eTypeUISettings kind);
    virtual bool Donne_Status(eAnalysisType type, SInfosStatusAnalyse* status);
    virtual bool Donne_SpecialBehaviour(eAnalysisType type, SParamAnalyseSpecialBehaviour* behaviour);
    virtual bool Affecte_SpecialBehaviour(eAnalysisType type, SParamAnalyseSpecialBehaviour* behaviour);
    using CAutoBalanceInterface::Donne_UISettings;

    void SetManager(CAnalysisManager* manager) { m_pManager = manager; }
    eEtape DonneEtapeCourante() const { return m_Etape.load(); }
    bool Donne_EstEnErreur() const { return m_Erreur.load() != erreur_analyse::AUCUNE; }
    int Donne_CodeErreur() const { return m_Erreur.load(); }
    bool EtapeAutorisee(eEtape step) const { return EtapeAutorisee(step, m_Etape.load()); }
    // Whether the requested step may follow the current one.
    static bool EtapeAutorisee(eEtape step, eEtape current);
    bool ChargeLibrairiesDisponibles();
    bool LibereLibrairiesDisponibles();
    bool EstDisponible(eAnalysisType type) const;
    CAutoBalanceInterface* GetLibrairie(eAnalysisType type) const;
    CAutoBalanceInterface* GetLibrairie(eDocumentType document, eMediaType media) const;
    static bool EstCombinaisonSupportee(eDocumentType document, eMediaType media, eAnalysisType& type);

  protected:
    bool EstInitialise(eAnalysisType type) const;

  private:
    // Asks for the step; a refusal sets error 19.
    bool Autorise(eEtape step);
    // Asks for the step and enters it.
    bool Entre(eEtape step);
    bool Echec(int code);
    // Runs one operation on every existing module, types 1, 0, 2; the AND of their answers.
    bool PourChaqueModule(bool (CAutoBalanceInterface::*operation)());
    CAutoBalanceInterface* ModuleCourant() const { return m_pModuleCourant.load(); }
    bool StatusType(eAnalysisType type, eEtape step,
                    const std::function<bool(CAutoBalanceInterface&)>& query);

    std::atomic<eEtape> m_Etape{eEtapeLibere};
    std::array<std::atomic<bool>, analyse::NB_TYPES> m_bDisponible{};
    std::array<std::unique_ptr<CAutoBalanceInterface>, analyse::NB_TYPES> m_Modules;
    CAnalysisManager* m_pManager = nullptr;
    std::atomic<CAutoBalanceInterface*> m_pModuleCourant{nullptr};
    std::mutex m_Rendu;
    std::atomic<int> m_Erreur{erreur_analyse::AUCUNE};
    Fabrique m_Fabrique = &FabriqueParDefaut;
};
