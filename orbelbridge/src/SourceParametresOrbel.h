#pragma once

#include "ChargeurMoteurOrbel.h"
#include "ReglagesOrbel.h"

#include <filesystem>
#include <memory>
#include <string>

// What the engine currently uses: its parameters and its regions and contrasts for
// negative and reversal film, read through a binding of its own.
class CSourceParametresOrbel
{
  public:
    static constexpr const char* NOM_INITIAL = "Reglage ORBEL Initial";
    static constexpr const char* NOM_COURANT = "Reglages ORBEL Courants";
    static constexpr float DECALAGE_MAX = 5.0f;

    explicit CSourceParametresOrbel(std::filesystem::path partnerFolder);
    virtual ~CSourceParametresOrbel();
    CSourceParametresOrbel(const CSourceParametresOrbel&) = delete;
    CSourceParametresOrbel& operator=(const CSourceParametresOrbel&) = delete;

    void LibererMoteur();
    void RelierMoteur();
    bool EstUtilisable() const { return m_bUtilisable; }
    bool LireParametres();
    bool LireRegions();
    void DonneReglagesMoteur(SReglagesOrbel* settings) const;
    // The engine's current parameters as a new entry; its name, or empty when none was added.
    std::string AjouterReglageDefaut(CListeReglagesOrbel* list);
    bool ValiderReglages(const SReglagesOrbel* settings) const;

  private:
    void LibereListes();
    static bool Contient(const SListeRegionsOrbel* list, std::int32_t region, std::int32_t contrast);

    std::filesystem::path m_DossierPartenaire;
    std::unique_ptr<SListeRegionsOrbel> m_pNegatif;
    std::unique_ptr<SListeRegionsOrbel> m_pInversible;
    std::unique_ptr<SParametresOrbel> m_pParametres;
    std::unique_ptr<CChargeurMoteurOrbel> m_pChargeur;
    bool m_bUtilisable = false;
};
