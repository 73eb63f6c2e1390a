#pragma once

#include <array>
#include <cstdint>

class CScannerTq4400;

// What a scan photo takes from its prescan document: the frame's rows on the prescan strip (8 motor
// steps apart; the end is the row after the last), its size in prescan pixels (width along the
// film, height across it) and the channel minima of its central part.
struct SDocumentScan
{
    std::int32_t nDebut = 0;
    std::int32_t nFin = 0;
    std::int32_t nLargeur = 0;
    std::int32_t nHauteur = 0;
    std::array<std::int32_t, 3> minima{255, 255, 255};
};

// The document of an index in the scanner's prescan list; false when there is none.
bool LitDocumentScan(const CScannerTq4400& scanner, int index, SDocumentScan& document);
