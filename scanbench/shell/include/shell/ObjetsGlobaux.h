#pragma once

#include "rasterfx/CorrectCoul.h"
#include "rasterfx/Sharpness.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

class CTracerString;

// The diagnostic topics by number (section names of the per-login topic files).
std::span<const std::string_view> NomsThemesDiagnostic();
// A register of the scanner-side SCSI controller: its name, the address the scanner reads and
// the mask of its bits (0 for a reserved one).
struct SRegistreScsi
{
    std::string_view nom;
    std::uint8_t adresse;
    std::uint32_t masque;
};
inline constexpr std::size_t NB_REGISTRES_SCSI = 62;
// The 53C8xx SCSI controller's registers, each 32-bit word from its last byte down.
std::span<const SRegistreScsi> RegistresScsi();

// The colour correction and sharpness that the scan page applies after
// automatic exposure, with the flag that switches each on: the window thread
// replaces them while the driver's treatment thread reads them, so all four go
// in and out as one copy under a lock.
class CCorrectionsImage
{
  public:
    struct SCopie
    {
        CCorrectCoul correction;
        CSharpness nettete;
        bool bCouleurApresAE = false;
        bool bNetteteApresAE = false;
    };

    SCopie Donne() const;
    void Affecte(const SCopie& copie);
    void Affecte(const CCorrectCoul& correction, const CSharpness& nettete);
    void Affecte_Drapeaux(bool couleurApresAE, bool netteteApresAE);
    void Affecte_Correction(const CCorrectCoul& correction);
    void Affecte_Nettete(const CSharpness& nettete);

  private:
    mutable std::mutex m_Verrou;
    SCopie m_Valeurs;
};

// A point of the RGB/IR registration work table.
struct SPointRecalage
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t valeur = 0;
};
static_assert(sizeof(SPointRecalage) == 12);

inline constexpr std::size_t NB_POINTS_RECALAGE = 1000000;
inline constexpr std::size_t NB_TAMPONS_CONFIGURATION = 9;
inline constexpr std::size_t NB_TEXTES_SENSITO = 4;

// The process-wide working objects of the pages, alive for the whole run.
class CObjetsGlobaux
{
  public:
    static CObjetsGlobaux& Instance();

    CCorrectionsImage& Corrections() { return m_Corrections; }
    std::array<std::string, NB_TEXTES_SENSITO>& TextesSensito() { return m_TextesSensito; }
    // Zero at first use; the pages that need it pay for its 12 MB only then.
    std::span<SPointRecalage> PointsRecalage();
    CTracerString& TamponConfiguration(std::size_t index);
    // The SCSI controller register values last read, one table for the whole run.
    std::array<std::uint32_t, NB_REGISTRES_SCSI>& ValeursRegistresScsi() { return m_ValeursScsi; }
    // Set at start: the light source page's next wheel positioning re-initialises the wheel first.
    bool& ForcageFiltre() { return m_bForcageFiltre; }

  private:
    CObjetsGlobaux();
    ~CObjetsGlobaux();

    CCorrectionsImage m_Corrections;
    std::array<std::string, NB_TEXTES_SENSITO> m_TextesSensito;
    std::once_flag m_PointsCrees;
    std::unique_ptr<SPointRecalage[]> m_pPoints;
    std::array<std::unique_ptr<CTracerString>, NB_TAMPONS_CONFIGURATION> m_Tampons;
    std::array<std::uint32_t, NB_REGISTRES_SCSI> m_ValeursScsi{};
    bool m_bForcageFiltre = true;
};
