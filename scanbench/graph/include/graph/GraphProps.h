#pragma once

#include "graph/PointsCollection.h"

#include <memory>
#include <string>

// One curve of a chart: its points and how it is shown. The pen and the brush
// are made from the colour when the curve is drawn; keepsGdi stays as the
// curve's declared wish to own them, which copies carry over.
class CGraphProps : public CPointsCollection
{
  public:
    CGraphProps(COLORREF colour, const char* title, BOOL visible, BOOL keepsGdi, int index, BOOL sorted,
                BOOL sameX);
    CGraphProps(const CGraphProps&) = delete;
    CGraphProps& operator=(const CGraphProps&) = delete;
    virtual ~CGraphProps() = default;

    // An empty sorted curve with the display properties of other (no points),
    // as the property pages edit it.
    static std::unique_ptr<CGraphProps> CopyForEditing(const CGraphProps& other);
    void CopyDisplayProps(const CGraphProps& other);

    COLORREF GetColor() const { return m_Colour; }
    void SetColor(COLORREF colour) { m_Colour = colour; }
    const std::string& GetTitle() const { return m_Title; }
    void SetTitle(const std::string& title) { m_Title = title; }
    BOOL IsVisible() const { return m_Visible; }
    void SetVisible(BOOL visible) { m_Visible = visible; }
    int GetIndex() const { return m_Index; }
    void SetIndex(int index) { m_Index = index; }
    BOOL KeepsGdi() const { return m_KeepsGdi; }

  private:
    BOOL m_KeepsGdi = FALSE;
    COLORREF m_Colour = 0;
    std::string m_Title;
    BOOL m_Visible = TRUE;
    int m_Index = -1;
};
