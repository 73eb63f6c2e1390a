#pragma once

#include "lumcalc/AEBase.h"
#include "lumcalc/Boundary.h"

#include "rasterlib/LUT_Coul.h"

#include <cstdint>
#include <memory>
#include <vector>

// The automatic exposure of the photos of one film strip. Per film it loads or
// computes the bascule curves (red and blue scaled so their range matches green's
// between the film's darkest and brightest colours) and the neutral centre (the
// film's colour offset, mask included on negatives); per photo it produces the
// exposure curve, the exposure table for the scanner's codes, the density and the
// choice of the ND filter.
class CAE_Film : public CAEBase
{
  public:
    static constexpr const char* SECTION_BOUNDARY_PHOTO = "BOUNDARY_PHOTO";
    static constexpr const char* SECTION_BOUNDARY_FILM = "BOUNDARY_FILM";

    CAE_Film();
    // A copy owns its own parameters, curves, boundaries and transposition table.
    CAE_Film(const CAE_Film& other);
    ~CAE_Film() override;

    bool Lecture_INI(const char* constantsFile, const char* boundaryFile) override;
    void Sauvegarde_INI(const char* constantsFile) override;
    void PrepareAnalyseFilm(CPhotoAEArray* photos, const char* basculeFile, bool load, bool apply) override;
    std::unique_ptr<CDib> ProcessLutPhoto(CPhotoAE* photo, bool rotated, int forcedDensity) override;
    void ProcessLutDeltaDensite(CPhotoAE* photo) override;
    void InitPhoto(CPhotoAE* photo, CDib* image) override;

    void AffecteTypeScanner(eTypeScanner type) { m_TypeScanner = type; }
    eTypeScanner Donne_TypeScanner() const { return m_TypeScanner; }
    bool Est_bBasculeAutoValide() const { return m_bBasculeAutoValide; }
    void Affecte_bBasculeAuto(bool value) { m_bBasculeAuto = value; }
    bool Donne_bBasculeAuto() const { return m_bBasculeAuto; }

    // The bascule file: [GENERAL] "ID" and "DELTA_ND" (three numbers), and the curves
    // [RGBLutAvecND] and [RGBLutSansND]. False for a missing file, ID or number.
    bool ChargeLutBascule(const char* basculeFile);
    void CalculLutBasculeAuto(const CPhotoAEArray& photos, std::size_t first, std::size_t end);
    void CalculCentreNeutre(const CPhotoAEArray& photos, std::size_t first, std::size_t end);
    void AppliqueLutBascule(CDib* image) const;
    // The negative transposition table (1024 entries).
    const std::uint16_t* TranspositionSystemeNega(bool unused = false) const;
    void SetConfigNegatif();
    void SetConfigPositif();
    void SetMonoVue(bool value) { m_bMonoVue = value; }
    void SetBoundaryPhoto(CBoundary* boundary) { m_pBoundaryPhoto = boundary; }
    void SetBoundaryFilm(CBoundary* boundary) { m_pBoundaryFilm = boundary; }
    const CBoundary* Donne_pBoundaryPhoto() const { return m_pBoundaryPhoto; }
    const CBoundary* Donne_pBoundaryFilm() const { return m_pBoundaryFilm; }

    float& Donne_aR() { return m_aR; }
    float& Donne_aB() { return m_aB; }
    const int* Donne_NeutreFilm() const { return m_NeutreFilm; }
    const int* Donne_DeltaND() const { return m_DeltaND; }
    const CLUT_Coul& Donne_LutBasculeAvecND() const { return m_LutBasculeAvecND; }
    const CLUT_Coul& Donne_LutBasculeSansND() const { return m_LutBasculeSansND; }
    const CLUT_Coul& Donne_LutBasculeAutoAvecND() const { return m_LutBasculeAutoAvecND; }
    const CLUT_Coul& Donne_LutBasculeAutoSansND() const { return m_LutBasculeAutoSansND; }

  private:
    bool BasculeAuto() const { return m_bBasculeAutoValide && m_bBasculeAuto; }
    // The film curve the exposure table starts from, or none for the identity.
    const CLUT_Coul* CourbeBasculeTable() const;
    void RempliTable(const CLUT10_Coul& composee);
    bool CalculRatios(const CPhotoAEArray& photos, std::size_t first, std::size_t end);
    std::unique_ptr<CBoundary> LectureBoundary(const char* constantsFile, const char* boundaryFile,
                                               const char* key, const char* section) const;
    CBoundary* Correspondant(const CAE_Film& other, CBoundary* pointer) const;

    int m_NeutreFilm[3] = {0, 0, 0};
    int m_DeltaND[3] = {0, 0, 0};
    CLUT_Coul m_LutBasculeAvecND;
    CLUT_Coul m_LutBasculeSansND;
    CLUT_Coul m_LutBasculeAutoAvecND;
    CLUT_Coul m_LutBasculeAutoSansND;
    bool m_bBasculeAutoValide = false;
    bool m_bBasculeAuto = true;
    bool m_bMonoVue = false;
    float m_aR = 1.0f;
    float m_aB = 1.0f;
    eTypeScanner m_TypeScanner = eTypeScannerAucun;
    std::unique_ptr<CBoundary> m_BoundaryPhotoNegatif;
    std::unique_ptr<CBoundary> m_BoundaryPhotoPositif;
    CBoundary* m_pBoundaryPhoto = nullptr;
    std::unique_ptr<CBoundary> m_BoundaryFilmNegatif;
    std::unique_ptr<CBoundary> m_BoundaryFilmPositif;
    CBoundary* m_pBoundaryFilm = nullptr;
    std::vector<std::uint16_t> m_SystemeNega;
};
