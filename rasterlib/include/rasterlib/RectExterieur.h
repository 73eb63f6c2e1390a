#pragma once

#include "platform/Rect.h"
#include "platform/Size.h"

#include "toolbase/Purify.h"

// The smallest rectangle of a given aspect that encloses another, centred on it.
class CRectExterieur : public CPurify
{
  public:
    CRectExterieur(CRect& inner, CSize aspect);
    CRectExterieur(const CRectExterieur& other);
    ~CRectExterieur() override;

    CRect m_Rect;
};
