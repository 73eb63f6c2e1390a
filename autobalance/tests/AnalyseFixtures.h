#pragma once

#include "autobalance/AnalysisManager.h"
#include "autobalance/AutoBalanceInterface.h"

#include "testsupport/TempFolder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fixtures
{

// A module that records every call and answers true unless told to refuse one.
class ModuleEnregistreur : public CAutoBalanceInterface
{
  public:
    explicit ModuleEnregistreur(eAnalysisType type, std::vector<std::string>* journal = nullptr);

    std::set<std::string> refus;
    std::vector<std::string>* journal;
    SParamOuvreOrdre ordre{};
    SParamRenderPrescan rendu{};
    SParamInitLib init{};
    SInfosStatusPhoto statusPhoto{};
    std::string sortieScan;
    bool initRecu = false;

    bool Donne_Status(SInfosStatusAnalyse* status) override;
    bool Init(const SParamInitLib* init) override;
    bool Start() override { return appel("Start"); }
    bool Stop() override { return appel("Stop"); }
    bool UnInit() override { return appel("UnInit"); }
    bool OuvreOrdre(const SParamOuvreOrdre* order) override;
    bool FermeOrdre() override { return appel("FermeOrdre"); }
    bool OuvreFilm(const SParamOuvreFilm* film) override;
    bool FermeFilm(const SParamFermeFilm*) override { return appel("FermeFilm"); }
    bool LanceAnalyse(SParamLanceAnalyse*) override { return appel("LanceAnalyse"); }
    bool RelanceAnalyse(SParamLanceAnalyse*) override { return appel("RelanceAnalyse"); }
    bool AjouteImage(ALGImage*, const SParamAjoutephoto*) override;
    bool LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out) override;
    bool Affecte_SettingsSpot(int, SSettingsSpotChouchou*) override { return appel("Affecte_SettingsSpot"); }
    bool LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                         SParamSortieRenderScan* output) override;
    bool DonneStatusPhoto(int index, SInfosStatusPhoto* status) override;
    bool DonnePhotoSansAnalyse(int, ALGImage*) override { return appel("DonnePhotoSansAnalyse"); }
    void Affecte_TaillePrescan(int first, int second) override;

  private:
    bool appel(const std::string& nom);
};

// Recording modules for every type the analysis table uses; each module's calls go
// to one journal, prefixed by its type.
struct Modules
{
    std::vector<std::string> journal;
    std::map<int, ModuleEnregistreur*> parType;
    std::map<int, std::set<std::string>> refus;

    void installe(CGestionnaireAnalyse& gestionnaire);
};

// The shipped analysis constants copied into a temporary folder, to be changed per test.
struct DossierAnalyse
{
    testsupport::TempFolder dossier;
    std::string constantes;
    std::string parametres;

    DossierAnalyse();
    void ecrit(const std::string& name, const std::string& text) const;
};

// A prescan in the scanner's packed words, as the driver hands it over.
struct Prescan
{
    int largeur;
    int hauteur;
    std::vector<std::uint32_t> mots;
    ALGImage image{};

    Prescan(int width, int height, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    void peint(int x0, int y0, int x1, int y1, std::uint32_t red, std::uint32_t green, std::uint32_t blue);
    ALGImage* descripteur();
};

// A 24-bit output bitmap of the driver: rows padded to four bytes.
struct Sortie24
{
    std::vector<unsigned char> octets;
    ALGImage image{};

    Sortie24(int width, int height, std::size_t size = 0);
    // Blue, green, red of pixel x of row y in memory order (0 = bottom row).
    std::vector<int> pixel(int x, int y) const;
};

// A scan of three planes of 16-bit samples.
struct Scan16
{
    std::vector<std::uint16_t> echantillons;
    ALGImage image{};

    Scan16(int width, int height, std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    std::uint16_t& plan(int plane, int x, int y);
    int largeur() const { return static_cast<int>(image.nWidth); }
};

} // namespace fixtures
