#pragma once

class CDib;

namespace bicubic
{

// Fills destination (already made at its new size, same depth as source) from
// source by fixed-point cubic convolution. 8, 24 and 32 bits; other depths are cleared.
// The rows go through the processor's vector instructions where it has them.
void reechantillonner(const CDib& source, CDib& destination);

// The same, one sample at a time: what the vector rows must give byte for byte.
void reechantillonnerScalaire(const CDib& source, CDib& destination);

// Whether reechantillonner takes the vector rows on this processor.
bool vectorielDisponible();

} // namespace bicubic
