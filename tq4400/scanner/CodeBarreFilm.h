#pragma once

#include "scanner/DxCode.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The film barcode record the scanner object fills (CScannerTq4400::GetBarCodeInfo): eleven 32-bit
// words, the flags first (DxCode's), then the DX and APS code positions, the 135 product class and
// film specifier, the three APS film identification numbers and the APS frame count. The driver
// interface's export record holds the same values in another order.
struct CodeBarreFilm
{
    enum eMot : std::size_t
    {
        DRAPEAUX,
        DX_DEBUT,
        DX_FIN,
        APS_DEBUT,
        APS_FIN,
        CLASSE_PRODUIT,
        SPECIFICATEUR_FILM,
        FID_0,
        FID_1,
        FID_2,
        NB_VUES,
        NB_MOTS
    };

    std::array<std::int32_t, NB_MOTS> mots{};

    std::int32_t operator[](eMot mot) const { return mots[mot]; }
    bool A(std::uint32_t drapeau) const
    {
        return (static_cast<std::uint32_t>(mots[DRAPEAUX]) & drapeau) != 0;
    }
};
static_assert(sizeof(CodeBarreFilm) == 44, "the scanner's film barcode record is 44 bytes");
