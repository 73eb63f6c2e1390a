/*
 * Manages what a prescan photo owns: its bitmap, its cut pixels and a share in two magnetic
 * frames. The record keeps plain frame pointers beside a shared owner; handing a frame over marks
 * it there, and the owner's destructor deletes the frames left unmarked. The channel minima are
 * read from the cut pixels, so they must be computed before LibereImage.
 */
#include "scanner/PhotoPrescan.h"

#include <algorithm>

#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_RawFrame.h"
#include "rasterlib/Dib.h"

CTramesMagnetiques::CTramesMagnetiques(CMTR_ProcessedFrame* traitee, CMTR_RawFrame* brute)
    : m_pTraitee(traitee), m_pBrute(brute)
{
}

CTramesMagnetiques::~CTramesMagnetiques()
{
    if (!m_bTraiteeRemise)
        delete m_pTraitee;
    if (!m_bBruteRemise)
        delete m_pBrute;
}

CMTR_ProcessedFrame* CTramesMagnetiques::RemetTraitee()
{
    // The mark is never cleared: once handed over, the frame is not deleted here.
    m_bTraiteeRemise = true;
    return m_pTraitee;
}

CMTR_RawFrame* CTramesMagnetiques::RemetBrute()
{
    m_bBruteRemise = true;
    return m_pBrute;
}

CPhotoPrescan::CPhotoPrescan() = default;

CPhotoPrescan::CPhotoPrescan(const SDescripteurImage& cadre) : Cadre(cadre) {}

CPhotoPrescan::~CPhotoPrescan()
{
    LibereImage();
}

void CPhotoPrescan::Affecte_Trames(CMTR_ProcessedFrame* traitee, CMTR_RawFrame* brute)
{
    pTrameTraitee = traitee;
    pTrameBrute = brute;
    pTrames = std::make_shared<CTramesMagnetiques>(traitee, brute);
}

// A pointer cleared by the framing is no longer the host's to ask for; its owner still frees it.
CMTR_ProcessedFrame* CPhotoPrescan::RemetTrameTraitee() const
{
    return pTrameTraitee && pTrames ? pTrames->RemetTraitee() : nullptr;
}

CMTR_RawFrame* CPhotoPrescan::RemetTrameBrute() const
{
    return pTrameBrute && pTrames ? pTrames->RemetBrute() : nullptr;
}

void CPhotoPrescan::LibereImage()
{
    pDib.reset();
    LibereMots(Cadre.pPixels);
    // Cleared so that the destructor, running after an explicit release, does not free the same
    // pixels twice.
    Cadre.pPixels = nullptr;
}

void CPhotoPrescan::CalculeMinimaCanaux()
{
    nMinimaCanaux = {255, 255, 255};
    const int largeur = Cadre.nLargeur;
    const int hauteur = Cadre.dwHauteur;
    if (!Cadre.pPixels || largeur <= 0 || hauteur <= 0)
        return;
    // Integer margins: 1000 rows skip 50 at each end and scan 50 to 949; below 20 rows nothing is
    // skipped.
    const int marqueLignes = hauteur * 5 / 100;
    const int marqueColonnes = largeur * 5 / 100;
    for (int r = marqueLignes; r < hauteur - marqueLignes; ++r)
    {
        const std::uint32_t* ligne =
            Cadre.pPixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(largeur);
        for (int c = marqueColonnes; c < largeur - marqueColonnes; ++c)
        {
            const std::uint32_t mot = ligne[c];
            // A code of 300 gives 100; codes from 765 up give 255 or more and never lower the
            // starting value.
            nMinimaCanaux[0] =
                std::min<std::int32_t>(nMinimaCanaux[0], static_cast<std::int32_t>((mot >> 22) / 3));
            nMinimaCanaux[1] = std::min<std::int32_t>(nMinimaCanaux[1],
                                                      static_cast<std::int32_t>(((mot >> 12) & 0x3FF) / 3));
            nMinimaCanaux[2] =
                std::min<std::int32_t>(nMinimaCanaux[2], static_cast<std::int32_t>((mot & 0xFFF) / 3));
        }
    }
}
