#pragma once

class CDib;

namespace bicubic
{

// Fills destination (already made at its new size, same depth as source) from
// source by fixed-point cubic convolution. 8, 24 and 32 bits; other depths are cleared.
void reechantillonner(const CDib& source, CDib& destination);

} // namespace bicubic
