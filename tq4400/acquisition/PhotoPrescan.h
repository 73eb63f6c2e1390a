#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDib;
class CMTR_ProcessedFrame;
class CMTR_RawFrame;

// One document (photo) found by the prescan, in strip order. The prescan stage fills it; the
// scanner object hands its results to the host.
class CPhotoPrescan
{
  public:
    static constexpr std::size_t TAILLE_MAGNETIQUE = 128;
    static constexpr std::size_t TAILLE_CODE_BARRE = 72;

    CPhotoPrescan();
    virtual ~CPhotoPrescan();

    CPhotoPrescan(const CPhotoPrescan&) = delete;
    CPhotoPrescan& operator=(const CPhotoPrescan&) = delete;

    // The prescan bitmap and the work buffer go together.
    void LibereImage();

    std::unique_ptr<CDib> pDib; // the prescan bitmap, once rendered
    std::vector<std::uint32_t> tampon;
    std::int32_t nLargeurCadre = 0; // frame width and height in prescan pixels
    std::int32_t nHauteurCadre = 0;
    std::uint8_t bSelectionne = 0;
    std::uint8_t bImprimable = 0;
    double dValeur = 0.0;
    CMTR_ProcessedFrame* pTrameTraitee = nullptr; // owned: released through its class
    CMTR_RawFrame* pTrameBrute = nullptr;
    std::array<std::uint8_t, TAILLE_MAGNETIQUE> donneesMagnetiques{};
    std::array<std::uint8_t, TAILLE_CODE_BARRE> codeBarre{}; // flags word at byte 4
    std::int32_t nAspectAps = 0;                             // 0, 1, 2
    std::int32_t nDecalageCadrage = 0;
};
