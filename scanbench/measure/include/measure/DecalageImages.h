#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

class CDib;

namespace decalage
{

// The LED/CCD composition: affichage turns white, the CCD band of source is
// pasted at its place and both LED bands, shifted by s columns, at theirs (the
// first at the top edge, the second at its own top). A band moved right by s
// loses its last s columns; moved left, its first |s|, and starts at x = 0. A
// band shifted by its width or more has left the picture and shows nothing.
// False when either picture is not a valid 24-bit bitmap.
bool ComposeBandes(CDib& source, CDib& affichage, const CRect& led1, const CRect& ccd, const CRect& led2,
                   int s);

// melange = premier mixed with second moved by decalage at the opacity step
// (CDib::Merge); where the moved second picture does not reach, melange is the
// first picture. With transparence a white byte of second leaves premier's. False,
// melange unchanged, when a picture is not valid.
bool MelangeDecale(CDib& melange, CDib& premier, CDib& second, int pas, CPoint decalage,
                   bool transparence = false);

// |x3 - x4| / |x1 - x2|; 0 (not computed) when x1 == x2.
double RapportDistances(int x1, int x2, int x3, int x4);

} // namespace decalage
