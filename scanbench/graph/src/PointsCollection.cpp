/*
 * Stores points with their bounding box, optionally ordered by x and optionally allowing equal x
 * values. In sorted mode new points pass through Add, which chooses the position, so the order
 * holds whatever index the caller gives. Bounds can grow cheaply through Widen, but shrinking them
 * takes a full pass in RecomputeBounds. Passing FALSE for updateBounds skips that pass, and the
 * box may then not match the points.
 */
#include "graph/PointsCollection.h"

#include <algorithm>
#include <cassert>

CPointsCollection::CPointsCollection(BOOL sorted, BOOL sameX)
{
    Initialise(sorted, sameX);
}

void CPointsCollection::Initialise(BOOL sorted, BOOL sameX)
{
    m_Points.clear();
    m_XMax = m_YMax = m_XMin = m_YMin = 0.0;
    m_Sorted = sorted;
    m_SameX = sameX;
}

void CPointsCollection::Widen(double x, double y)
{
    // Tests for the first point, so it has to run before the new point is stored.
    if (m_Points.empty())
    {
        m_XMin = m_XMax = x;
        m_YMin = m_YMax = y;
        return;
    }
    m_XMin = std::min(m_XMin, x);
    m_XMax = std::max(m_XMax, x);
    m_YMin = std::min(m_YMin, y);
    m_YMax = std::max(m_YMax, y);
}

void CPointsCollection::InsertAt(int index, double x, double y)
{
    m_Points.insert(m_Points.begin() + index, Point{x, y});
}

int CPointsCollection::Add(double x, double y, BOOL updateBounds)
{
    Widen(x, y);
    const int count = GetCount();
    if (!m_Sorted || count == 0)
    {
        m_Points.push_back({x, y});
        return count;
    }
    // Both ends are handled first, so the scan below stops at the last point at the latest and
    // m_Points[i] exists.
    if (x < m_Points.front().x)
    {
        InsertAt(0, x, y);
        return 0;
    }
    if (x > m_Points.back().x)
    {
        m_Points.push_back({x, y});
        return count;
    }
    int i = 0;
    while (i < count && m_Points[i].x < x)
        ++i;
    // i is the first point whose x is not smaller. For x values 1, 2, 3, adding 2 replaces index 1
    // when equal x values are not allowed; otherwise the new point goes in before the existing
    // one.
    if (m_Points[i].x == x && !m_SameX)
    {
        m_Points[i] = {x, y};
        // The replaced point may have held a bound.
        if (updateBounds)
            RecomputeBounds();
        return i;
    }
    InsertAt(i, x, y);
    return i;
}

int CPointsCollection::Insert(int index, double x, double y, BOOL updateBounds)
{
    if (index < 0 || index > GetCount())
        return -1;
    // A sorted collection ignores the requested index, so use the returned position.
    if (index == GetCount() || m_Sorted)
        return Add(x, y, updateBounds);
    InsertAt(index, x, y);
    if (updateBounds)
        RecomputeBounds();
    return index;
}

int CPointsCollection::Set(int index, double x, double y, BOOL updateBounds)
{
    if (index < 0 || index >= GetCount())
        return -1;
    // Erased first so that the old point cannot collide with its replacement. In a sorted 1, 2, 3,
    // setting index 0 to x = 5 gives 2, 3, 5 and returns 2. Moving onto an x already present
    // replaces that point when repeats are not allowed, leaving one point fewer.
    m_Points.erase(m_Points.begin() + index);
    int position = index;
    if (m_Sorted)
        position = Add(x, y, FALSE);
    else
        InsertAt(index, x, y);
    if (updateBounds)
        RecomputeBounds();
    return position;
}

void CPointsCollection::Remove(int index, BOOL updateBounds)
{
    if (index < 0 || index >= GetCount())
        return;
    m_Points.erase(m_Points.begin() + index);
    if (updateBounds)
        RecomputeBounds();
}

void CPointsCollection::RemoveByX(double x, BOOL updateBounds)
{
    // Removes the points whose x compares exactly equal, without tolerance.
    std::erase_if(m_Points, [x](const Point& p) { return p.x == x; });
    if (updateBounds)
        RecomputeBounds();
}

void CPointsCollection::RemoveByY(double y, BOOL updateBounds)
{
    std::erase_if(m_Points, [y](const Point& p) { return p.y == y; });
    if (updateBounds)
        RecomputeBounds();
}

int CPointsCollection::GetPoint(int index, double* x, double* y) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    if (x)
        *x = m_Points[index].x;
    if (y)
        *y = m_Points[index].y;
    return index;
}

const CPointsCollection::Point& CPointsCollection::PointAt(int index) const
{
    // The range is checked by assert alone; GetPoint is the variant that reports a bad index with
    // -1.
    assert(index >= 0 && index < GetCount());
    return m_Points[index];
}

void CPointsCollection::Clear()
{
    m_Points.clear();
    m_XMax = m_YMax = m_XMin = m_YMin = 0.0;
}

void CPointsCollection::RecomputeBounds()
{
    m_XMax = m_YMax = m_XMin = m_YMin = 0.0;
    if (m_Points.empty())
        return;
    // Seeded from a real point, since zeros would stretch the box to the origin.
    m_XMin = m_XMax = m_Points.front().x;
    m_YMin = m_YMax = m_Points.front().y;
    for (const Point& p : m_Points)
    {
        m_XMin = std::min(m_XMin, p.x);
        m_XMax = std::max(m_XMax, p.x);
        m_YMin = std::min(m_YMin, p.y);
        m_YMax = std::max(m_YMax, p.y);
    }
}
