#pragma once

// The 2 x 2 box reduction of one row: each result sample is the truncated mean of its
// block's four samples, 8 or 24 bits.
namespace moyennage
{

// Result samples [0, nW) from the source rows haut and bas (nW pixels of 2 x 2 source pixels);
// with the processor's vector instructions where it has them.
void ligne2x2(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW, int octets);

// The same, one sample at a time: what the vector rows must give byte for byte.
void ligne2x2Scalaire(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW,
                      int octets);

// Whether ligne2x2 takes the vector rows on this processor.
bool vectorielDisponible();

} // namespace moyennage
