#pragma once

#include <memory>

class CDib;
struct SDescripteurImage;

// The prescan strip as a 24-bit bitmap as long as the strip and as high as it is wide, its first word
// across the film on the bottom row; analysed, each component brightened as the film's analysis shows
// it. Null without a strip; the caller owns the bitmap.
std::unique_ptr<CDib> DibBandePrescan(const SDescripteurImage& bande, bool analyse);
