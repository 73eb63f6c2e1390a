#pragma once

#include "toolbase/Lecteur.h"
#include "toolbase/SystemeVolumes.h"

#include <cstdint>
#include <string>

// A drive whose device is driven directly: volume lock, media load and eject,
// door, presence check. Commands go through CSystemeVolumes.
class CLecteurPhysique : public CLecteur
{
  public:
    static constexpr std::uint32_t DELAI_PERSISTANCE_DEFAUT = 2000;
    static constexpr std::uint32_t DELAI_SANS_LIMITE = 0xFFFFFFFFu;

    CLecteurPhysique(const std::string& root, bool filter);
    CLecteurPhysique(const CLecteur& drive, bool filter);
    CLecteurPhysique(const CLecteurPhysique& other, bool filter);
    // As an array element is copied: the other's name, filter set.
    CLecteurPhysique(const CLecteurPhysique& other);
    CLecteurPhysique& operator=(const CLecteurPhysique&) = delete;
    ~CLecteurPhysique() override;

    void AffecteDelaiPersistanceOperations(std::uint32_t milliseconds) { m_Delai = milliseconds; }

    bool Charger();
    bool Decharger();
    bool RefreshTOC();
    bool EstMediaPresent();
    bool Ejecter();
    bool Verouiller();
    bool DeVerouiller();

  private:
    using eCommande = CSystemeVolumes::eCommande;

    void Init(bool filter);
    void LibererHandle();
    bool BranchementDevice();
    bool EnvoiCommandeDevice(eCommande code);
    bool EstCommandeNecessaire(int code);
    // Read-write, except removable and optical drives (read-only opens suffice for their ioctls).
    bool AccesSelonTypeLecteur();
    bool GestionErreurs(int erreur);
    bool CommandeSimple(eCommande code);
    bool PreventMediaRemoval();
    bool Mount();
    bool Dismount();
    bool ChangeSupport(bool (CLecteurPhysique::*operation)());
    bool PartitionInfos();

    int m_Handle = -1;
    int m_HandleVerrou = -1;
    std::uint32_t m_Delai = DELAI_PERSISTANCE_DEFAUT;
    bool m_bFiltre = false;
};
