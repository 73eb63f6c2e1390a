#pragma once

#include "platform/Rect.h"
#include "platform/Size.h"

#include "toolbase/Purify.h"

// Placement of an inner rectangle: against the left or right side (else centred
// horizontally), against the top or bottom (else centred vertically). Flags combine.
enum e_Place : int
{
    e_Place_Centre = 0x00,
    e_Place_Gauche = 0x01,
    e_Place_Droite = 0x02,
    e_Place_Haut = 0x10,
    e_Place_Bas = 0x20,
};

// The largest rectangle of a given aspect that fits inside another, placed by flags.
class CRectInterieur : public CPurify
{
  public:
    // Empty until made from an outer rectangle and an aspect.
    CRectInterieur() = default;
    CRectInterieur(const CRect& outer, int cx, int cy, e_Place place);
    CRectInterieur(CRect& outer, CSize aspect, e_Place place);
    CRectInterieur(const CRectInterieur& other);
    CRectInterieur& operator=(const CRectInterieur& other);
    ~CRectInterieur() override;

    CRect m_Rect;

  protected:
    // A non-positive aspect or outer size leaves the rectangle as it was.
    void Init(const CRect& outer, int cx, int cy, e_Place place);
};
