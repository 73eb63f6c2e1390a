/*
 * Adds display properties such as colour, title and visibility to a collection of points.
 * CopyDisplayProps transfers those properties and leaves the points alone.
 */
#include "graph/GraphProps.h"

CGraphProps::CGraphProps(COLORREF colour, const char* title, BOOL visible, BOOL keepsGdi, int index,
                         BOOL sorted, BOOL sameX)
    : CPointsCollection(sorted, sameX), m_KeepsGdi(keepsGdi), m_Colour(colour), m_Title(title ? title : ""),
      m_Visible(visible), m_Index(index)
{
}

std::unique_ptr<CGraphProps> CGraphProps::CopyForEditing(const CGraphProps& other)
{
    // The arguments for display are placeholders that CopyDisplayProps overwrites; the copy starts
    // without points, sorted and without repeated x values.
    auto copy = std::make_unique<CGraphProps>(0, "", TRUE, FALSE, -1, TRUE, FALSE);
    copy->CopyDisplayProps(other);
    return copy;
}

void CGraphProps::CopyDisplayProps(const CGraphProps& other)
{
    m_KeepsGdi = other.m_KeepsGdi;
    SetColor(other.m_Colour);
    m_Title = other.m_Title;
    m_Visible = other.m_Visible;
    m_Index = other.m_Index;
}
