#pragma once

#include "ChargeurMoteurOrbel.h"
#include "DonneesOrbel.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CDib;

// The module object's link to the engine: the engine calls of each operation, the
// series of the last analysis and an error flag. Its operations run on the engine
// thread; an engine call that hangs is cut short by ending the renderer.
class COrbelScannerV1Kernel
{
  public:
    explicit COrbelScannerV1Kernel(std::filesystem::path partnerFolder);
    virtual ~COrbelScannerV1Kernel();
    COrbelScannerV1Kernel(const COrbelScannerV1Kernel&) = delete;
    COrbelScannerV1Kernel& operator=(const COrbelScannerV1Kernel&) = delete;

    void Affecte_Donnees(std::shared_ptr<SDonneesOrbel> donnees) { m_pDonnees = std::move(donnees); }

    bool ChargerMoteur();
    bool DechargerMoteur();
    virtual bool IsOK();
    // Traces a failure's name; the error flag follows the answer.
    bool VerifierResultat(int code);
    bool CorrigerErreurRenderer();

    virtual bool Demarrer();
    virtual bool LibererRessources();
    virtual bool ArreterService();
    virtual bool EffectuerAnalysePhoto();
    // Renders the thumbnail and copies it into the target; false when the engine failed or
    // left no thumbnail of the target's size.
    virtual bool CorrectionImagette(std::int32_t imageId, bool lowRes, CDib* target);
    // Renders the print and moves it to the destination; false when it did not get there.
    virtual bool RenderingHiRes(std::int32_t imageId, void* pixels, const std::string& destination);

    // MO_Set_ORBEL_Params on this kernel's binding, from any thread; nothing without a loaded binding.
    std::optional<int> AffecteParametresMoteur(SParametresOrbel& parameters);
    bool EstCharge() const;
    std::int32_t Donne_IdSerie() const { return m_IdSerie.load(); }
    bool Donne_bErreur() const { return m_bErreur.load(); }

  private:
    // An engine call: the code it answered, or nothing when it threw.
    template <class Appel> std::optional<int> Garde(Appel&& call);
    bool Verifie(const std::optional<int>& code);
    void RemplaceChargeur(std::unique_ptr<CChargeurMoteurOrbel> binding);

    std::filesystem::path m_DossierPartenaire;
    mutable std::mutex m_VerrouChargeur; // the binding is replaced on the engine thread only
    std::unique_ptr<CChargeurMoteurOrbel> m_pChargeur;
    std::shared_ptr<SDonneesOrbel> m_pDonnees;
    std::atomic<std::int32_t> m_IdSerie{0};
    std::atomic<bool> m_bErreur{false};
};
