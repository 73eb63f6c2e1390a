#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "image/DescripteurImage.h"
#include "scanner/DxCode.h"
#include "toolbase/Purify.h"

class CDib;
class CDonneesMagnetiqueAPS;
class CMTR_ProcessedFrame;
class CMTR_RawFrame;

// The magnetic frames read under one APS frame. The host takes a frame by asking for it and then
// releases it itself; the frames it never asked for are freed with the last record sharing them.
class CTramesMagnetiques
{
  public:
    CTramesMagnetiques(CMTR_ProcessedFrame* traitee, CMTR_RawFrame* brute);
    ~CTramesMagnetiques();
    CTramesMagnetiques(const CTramesMagnetiques&) = delete;
    CTramesMagnetiques& operator=(const CTramesMagnetiques&) = delete;

    // The frame, from now on the host's.
    CMTR_ProcessedFrame* RemetTraitee();
    CMTR_RawFrame* RemetBrute();

  private:
    CMTR_ProcessedFrame* m_pTraitee;
    CMTR_RawFrame* m_pBrute;
    std::atomic<bool> m_bTraiteeRemise{false};
    std::atomic<bool> m_bBruteRemise{false};
};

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

    // Takes both frames of the magnetic record read under the photo.
    void Affecte_Trames(CMTR_ProcessedFrame* traitee, CMTR_RawFrame* brute);
    // The frame handed to the host, who releases it from then on; null when the record has none.
    CMTR_ProcessedFrame* RemetTrameTraitee() const;
    CMTR_RawFrame* RemetTrameBrute() const;
    void Affecte_FormatImpressionAps(std::int32_t format) { nAspectAps = format; }

    std::unique_ptr<CDib> pDib; // the prescan bitmap, rendered on the host's first request
    // Rows of the photo on the strip, its size and the cut pixels (packed words, owned).
    SDescripteurImage Cadre{};
    bool bSelectionne = false;
    bool bAnalyse = false; // the analysis accepted the photo: the host reads it as printable
    float fValeur = 0.0f;  // the analysis' value of the photo
    std::array<std::uint8_t, TAILLE_REPORTES> octetsReportes{};
    std::array<std::int32_t, 3> nMinimaCanaux{}; // red, green, blue
    // APS: the frame's magnetic data for the host; pTrames frees those the host never took.
    CMTR_ProcessedFrame* pTrameTraitee = nullptr;
    CMTR_RawFrame* pTrameBrute = nullptr;
    std::shared_ptr<CTramesMagnetiques> pTrames;
    std::array<std::uint8_t, TAILLE_MAGNETIQUE> donneesMagnetiques{}; // the first 64 are the frame's
    std::shared_ptr<CDonneesMagnetiqueAPS> pDonneesMagnetiques;       // the frame's magnetic record
    std::int32_t nIndex = 0;                                          // position in the scanner's list
    DxCode CodeBarre{};
    std::int32_t nAspectAps = 0; // APS print format 0, 1, 2; -1 none or magnetic data read
    std::int32_t nDecalageCadrage = 0;
};
