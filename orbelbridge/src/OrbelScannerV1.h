#pragma once

#include "orbelbridge/OrbelInterface.h"
#include "orbelbridge/ThreadOrbel.h"

#include "DonneesOrbel.h"
#include "ReglagesOrbel.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class COrbelScannerV1Kernel;
class CSourceParametresOrbel;

// The scene-balance module object: each step of an order becomes an engine operation
// run on the process's engine thread and waited for.
//
// Its settings file's "GeneralSettings" section may name the engine's folder
// ("PartnerFolder", default: the suite's library folder) and the two owner-only folders
// the engine writes into ("WorkingFolder", "PrintFolder"; default: a folder of its own
// under the temp folder, removed with the object).
class COrbelScannerV1 : public COrbelInterface
{
  public:
    static constexpr const char* CLE_MERIXORB = "Software\\Merix\\DariRid\\MerixOrb";
    static constexpr const char* CLE_RENDU = "Software\\Merix\\DariRid\\Render\\Control\\Orbel";
    static constexpr int NB_PAS_BOUTONS = 201;
    static constexpr int TAILLE_MIN_LARGEUR = 300;
    static constexpr int TAILLE_MIN_HAUTEUR = 200;

    explicit COrbelScannerV1(const _SOrbelDataInitAnalysis& init);
    ~COrbelScannerV1() override;
    COrbelScannerV1(const COrbelScannerV1&) = delete;
    COrbelScannerV1& operator=(const COrbelScannerV1&) = delete;

    bool Initialiser() override;
    bool ArreterThread() override;
    bool Demarrer() override;
    bool Arreter() override;
    bool DebuterCycle() override;
    bool TerminerCycle() override;
    bool AffecterInfosFilm(SInfosFilmOrbel* film) override;
    bool AjouterInfosImage(SInfosImageOrbel* image) override;
    bool EffectuerAnalysePhoto() override;
    bool DonnerStatusPhoto(SStatusPhotoOrbel* status) override;
    bool AffecterSpot(std::int32_t imageId, SSettingsSpotChouchou* spots) override;
    bool CorrigerImagette(SDemandeImagetteOrbel* request) override;
    bool CorrectionPhoto(SDemandePhotoOrbel* request) override;

    // What the tests look at.
    const CListeReglagesOrbel& Donne_Liste() const { return *m_pListe; }
    std::vector<SImageOrbel> Donne_Images() const;
    SParametresTraitementOrbel Donne_Parametres() const;
    std::filesystem::path Donne_DossierTravail() const;
    std::filesystem::path Donne_DossierImpression() const;

  private:
    // Hands one operation to the engine thread and waits: the wait's answer.
    bool Executer(eOperationThreadOrbel operation, const std::shared_ptr<SThreadOrbelParams>& params,
                  std::uint32_t pollMs, std::uint32_t limitMs, bool pump);
    bool AffecterParametresRenderer(const SReglagesOrbel& settings);
    bool PrepareDossiers();
    bool Pompe() const { return m_Init.ModeAttente != 1; }
    bool Film120() const;
    std::uint32_t Limite(std::uint32_t normal, std::uint32_t film120) const;
    std::optional<std::string> ReglageGeneral(const char* key) const;

    std::shared_ptr<COrbelScannerV1Kernel> m_pKernel;
    bool m_bThread = false;
    std::recursive_mutex m_Verrou;
    std::unique_ptr<CSourceParametresOrbel> m_pSource;
    std::unique_ptr<CListeReglagesOrbel> m_pListe;
    std::shared_ptr<SDonneesOrbel> m_pDonnees;
    SInfosFilmOrbel m_Film{0, 0, 4, 3, 0, 0};
    std::filesystem::path m_DossierTemporaire; // made here, removed with the object
};
