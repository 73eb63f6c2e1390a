#pragma once

#include <cstdint>
#include <vector>

#include "scanner/DxCode.h"

// The scanner's film record: a leading word followed by the film's DxCode.
struct SBarCodeInfo
{
    std::int32_t nEntete = 0;
    DxCode code;
};
static_assert(sizeof(SBarCodeInfo) == 72, "the film record is 72 bytes");

// The rows of one cut photo on the prescan strip: begin, and the row after the last.
struct SCadreVue
{
    std::int32_t nDebut = 0;
    std::int32_t nFin = 0;
};

// What the frame numbering gives: one record per document (document i takes index i), the film
// record for the scanner when one is written, and whether the numbering is valid.
struct SNumerotationVues
{
    std::vector<DxCode> codes;
    bool bBarCodeInfo = false;
    SBarCodeInfo barCodeInfo;
    bool bValide = false;
};

// Numbers the photos of a film from the one DX frame-number mark of the edge pass, counting half
// frames of 264 rows along the strip; APS, 120 and films without a mark are numbered 1, 2, 3.
// typePasseVue: 0 135, 1 APS, 2 120, 3 slide; media: 1 negative, 2 positive, 3 black and white.
SNumerotationVues NumeroteVues(const DxCode& film, int typePasseVue, int media,
                               const std::vector<SCadreVue>& cadres);
