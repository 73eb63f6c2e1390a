#pragma once

#include <cstdint>
#include <vector>

#include "rasterlib/PixelMemory.h"

// The lines of a fixed acquisition: pixel memory, not cleared before the read writes them whole.
using TamponAcquisition = std::vector<std::uint8_t, pixel_memory::Allocateur<std::uint8_t>>;
