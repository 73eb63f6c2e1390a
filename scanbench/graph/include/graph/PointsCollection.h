#pragma once

#include "platform/win_types.h"

#include <vector>

// The (x, y) points of one curve with the box that holds them. A sorted
// collection keeps increasing x; without same-x, a point added on the x of an
// existing one replaces it.
class CPointsCollection
{
  public:
    struct Point
    {
        double x = 0.0;
        double y = 0.0;
    };

    CPointsCollection(BOOL sorted = FALSE, BOOL sameX = FALSE);

    void Initialise(BOOL sorted, BOOL sameX);

    // Each returns the position the point took.
    int Add(double x, double y, BOOL updateBounds);
    // -1 when index is below 0 or above the count.
    int Insert(int index, double x, double y, BOOL updateBounds);
    // -1 when index is not that of a point.
    int Set(int index, double x, double y, BOOL updateBounds);
    void Remove(int index, BOOL updateBounds);
    void RemoveByX(double x, BOOL updateBounds);
    void RemoveByY(double y, BOOL updateBounds);
    // index, or -1 when there is no such point (outputs untouched).
    int GetPoint(int index, double* x, double* y) const;

    int GetCount() const { return static_cast<int>(m_Points.size()); }
    // Reading outside 0 .. count-1 is a programming error.
    const Point& PointAt(int index) const;

    void Clear();
    void RecomputeBounds();

    double GetXMin() const { return m_XMin; }
    double GetXMax() const { return m_XMax; }
    double GetYMin() const { return m_YMin; }
    double GetYMax() const { return m_YMax; }
    BOOL IsSorted() const { return m_Sorted; }
    BOOL IsSameX() const { return m_SameX; }

  private:
    void Widen(double x, double y);
    void InsertAt(int index, double x, double y);

    std::vector<Point> m_Points;
    double m_XMax = 0.0;
    double m_YMax = 0.0;
    double m_XMin = 0.0;
    double m_YMin = 0.0;
    BOOL m_Sorted = FALSE;
    BOOL m_SameX = FALSE;
};
