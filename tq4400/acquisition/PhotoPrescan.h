#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "acquisition/DescripteurImage.h"
#include "acquisition/DxCode.h"
#include "toolbase/Purify.h"

class CDib;
class CDonneesMagnetiqueAPS;
class CMTR_ProcessedFrame;
class CMTR_RawFrame;

// One document (photo) found by the prescan, in strip order, owned by the scanner's list. The
// prescan and the re-framing fill it; the scanner object answers the host's document queries
// from it.
class CPhotoPrescan : public CPurify
{
  public:
    static constexpr std::size_t TAILLE_MAGNETIQUE = 128;
    static constexpr std::size_t TAILLE_REPORTES = 24;

    CPhotoPrescan();
    // Takes the frame's rows and size and its cut pixels, which it then owns.
    explicit CPhotoPrescan(const SDescripteurImage& cadre);
    ~CPhotoPrescan() override;

    CPhotoPrescan(const CPhotoPrescan&) = delete;
    CPhotoPrescan& operator=(const CPhotoPrescan&) = delete;

    // Frees the prescan bitmap and the cut pixels; the frame's rows and size stay.
    void LibereImage();
    // Minimum of value / 3 per channel over the central part of the cut image (5 % margins);
    // 255 where nothing is lower.
    void CalculeMinimaCanaux();

    void Affecte_TrameTraitee(CMTR_ProcessedFrame* trame) { pTrameTraitee = trame; }
    void Affecte_TrameBrute(CMTR_RawFrame* trame) { pTrameBrute = trame; }
    void Affecte_FormatImpressionAps(std::int32_t format) { nAspectAps = format; }

    std::unique_ptr<CDib> pDib; // the prescan bitmap, rendered on the host's first request
    // Rows of the photo on the strip, its size and the cut pixels (packed words, owned).
    SDescripteurImage Cadre{};
    bool bSelectionne = false;
    bool bAnalyse = false; // the analysis accepted the photo: the host reads it as printable
    float fValeur = 0.0f;  // the analysis' value of the photo
    std::array<std::uint8_t, TAILLE_REPORTES> octetsReportes{};
    std::array<std::int32_t, 3> nMinimaCanaux{}; // red, green, blue
    // APS: the frame's magnetic data for the host, who releases them; the record never does.
    CMTR_ProcessedFrame* pTrameTraitee = nullptr;
    CMTR_RawFrame* pTrameBrute = nullptr;
    std::array<std::uint8_t, TAILLE_MAGNETIQUE> donneesMagnetiques{}; // the first 64 are the frame's
    std::shared_ptr<CDonneesMagnetiqueAPS> pDonneesMagnetiques;       // the frame's magnetic record
    std::int32_t nIndex = 0;                                          // position in the scanner's list
    DxCode CodeBarre{};
    std::int32_t nAspectAps = 0; // APS print format 0, 1, 2; -1 none or magnetic data read
    std::int32_t nDecalageCadrage = 0;
};
