#pragma once

#include "merixorb/MerixOrb.h"

#include <cstdint>
#include <string>
#include <vector>

class CSourceParametresOrbel;

// The fourteen user settings the engine renders with; -1000 (-1000.0) is unset.
struct SReglagesOrbel
{
    static constexpr std::int32_t NON_DEFINI = -1000;
    static constexpr float NON_DEFINI_REEL = -1000.0f;

    std::int32_t ToneScale = NON_DEFINI;
    std::int32_t LockBeam = NON_DEFINI;
    std::int32_t DyeFade = NON_DEFINI;
    std::int32_t UnderExposure = NON_DEFINI;
    float Density = NON_DEFINI_REEL;
    float Cyan = NON_DEFINI_REEL;
    float Magenta = NON_DEFINI_REEL;
    float Yellow = NON_DEFINI_REEL;
    std::int32_t NoiseReduction = NON_DEFINI;
    std::int32_t RedEye = NON_DEFINI;
    std::int32_t NegativeRegionID = NON_DEFINI;
    std::int32_t NegativeContrastID = NON_DEFINI;
    std::int32_t ReversalRegionID = NON_DEFINI;
    std::int32_t ReversalContrastID = NON_DEFINI;

    bool EstComplet() const;
    bool operator==(const SReglagesOrbel& other) const = default;
    // Kind 0 negative, 1 reversal; another kind reads unset and writes nothing.
    std::int32_t Region(int kind) const;
    std::int32_t Contraste(int kind) const;
    void AffecteRegion(int kind, std::int32_t id);
    void AffecteContraste(int kind, std::int32_t id);

    // The engine's record: a tone scale of 0 goes as 1, the switches as 0 or 1.
    SParametresOrbel VersMoteur() const;
    static SReglagesOrbel DepuisMoteur(const SParametresOrbel& parameters);
};

// One named setting of the user settings file.
struct SReglageUtilisateurOrbel
{
    bool bSelectionne = false;
    bool bLectureSeule = false;
    char Nom[262] = {};
    SReglagesOrbel Reglages;
};

// The named settings, loaded from the user settings file; run-time changes stay in memory.
class CListeReglagesOrbel
{
  public:
    explicit CListeReglagesOrbel(CSourceParametresOrbel* source = nullptr);
    virtual ~CListeReglagesOrbel();

    bool Charger(const std::string& path);
    void Ajouter(const SReglagesOrbel& settings, const char* name, bool readOnly);
    void Supprimer(int index);
    void AffecterSelection(int index);
    int DonneIndexSelection() const;
    int DonneNombre() const { return static_cast<int>(m_Entrees.size()); }
    SReglagesOrbel* DonneReglages(int index);
    const SReglageUtilisateurOrbel* DonneEntree(int index) const;
    // Names compare with every space removed and without regard to case.
    int DonneIndexNom(const char* name) const;
    bool ExisteNom(const char* name) const { return DonneIndexNom(name) >= 0; }
    bool SontComplets() const;

  private:
    std::vector<SReglageUtilisateurOrbel> m_Entrees;
    CSourceParametresOrbel* m_pSource;
};
