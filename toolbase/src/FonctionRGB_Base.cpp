/*
 * Holds a function of x with three channels, as a list of points joined by straight segments.
 * AjoutePoint inserts by increasing x, whereas Lecture_INI keeps the order of the file. f
 * interpolates a channel at a given x and f_1 goes back from a value to an x; both rely on the
 * bounds-checked x and y accessors. The points are saved in an INI section as a count and one
 * "x,y0,y1,y2" line per point, with two decimals.
 */
#include "toolbase/FonctionRGB_Base.h"

#include "DeuxDecimales.h"

#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"
#include "toolbase/TexteNombre.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace
{

constexpr const char* CLE_NB = "NB";

bool canalValide(int canal)
{
    return canal >= 0 && canal < 3;
}

// "x,y0,y1,y2": the last field must not be empty.
bool lirePoint(const std::string& texte, CValeurRGB& point)
{
    double champs[4] = {};
    std::size_t debut = 0;
    for (int i = 0; i < 3; ++i)
    {
        const auto virgule = texte.find(',', debut);
        if (virgule == std::string::npos)
            return false;
        champs[i] = texte_nombre::LectureFlottante(texte.substr(debut, virgule - debut));
        debut = virgule + 1;
    }
    const std::string reste = texte.substr(debut);
    if (reste.empty())
        return false;
    champs[3] = texte_nombre::LectureFlottante(reste);
    point = CValeurRGB(champs[0], champs[1], champs[2], champs[3]);
    return true;
}

} // namespace

CFonctionRGB_Base::CFonctionRGB_Base(int n) : m_Points(static_cast<std::size_t>(std::max(n, 0))) {}

CFonctionRGB_Base::CFonctionRGB_Base(const CFonctionRGB_Base& autre)
    : CPurify(autre), m_Points(autre.m_Points)
{
}

CFonctionRGB_Base::CFonctionRGB_Base(const char* file, const char* section, const char* prefix)
{
    // Lecture_INI can fail after filling some points; clearing them leaves an empty function
    // instead of half of one.
    if (!Lecture_INI(file, section, prefix))
        m_Points.clear();
}

CFonctionRGB_Base& CFonctionRGB_Base::operator=(const CFonctionRGB_Base& autre)
{
    if (this == &autre)
        return *this;
    CPurify::operator=(autre);
    const std::vector<CValeurRGB> points = autre.m_Points;
    Reset();
    // Going through AjoutePoint sorts the points by x, whereas the copy constructor keeps their
    // order as it is.
    for (const CValeurRGB& p : points)
        AjoutePoint(p.x(), p.y(0), p.y(1), p.y(2));
    return *this;
}

CFonctionRGB_Base& CFonctionRGB_Base::operator+=(const CFonctionRGB_Base& autre)
{
    // The copy matters for a += a: without it, f would read points already changed by the loop.
    const CFonctionRGB_Base ajout(autre);
    for (CValeurRGB& p : m_Points)
    {
        // The other function is evaluated at the whole part of x, for example at 12 for a point at
        // 12.7. If it has fewer than two points, f returns that whole number itself, which is then
        // what gets added.
        const double X = std::trunc(p.x());
        for (int canal = 0; canal < 3; ++canal)
            p.Affecte_y(canal, p.y(canal) + ajout.f(canal, X));
    }
    return *this;
}

void CFonctionRGB_Base::Reset()
{
    m_Points.clear();
}

bool CFonctionRGB_Base::Lecture_INI(const char* file, const char* section, const char* prefix)
{
    CIniLecture ini(file, section);
    int nb = 0;
    ini.Donne(&nb, CLE_NB, 0);
    if (nb <= 0)
        return false;
    // A count beyond the section's keys cannot be read whole: refuse it before
    // a corrupt file makes us allocate for it.
    ini.RechercheChamps();
    // The listed keys include the count itself, so a complete section passes this test.
    if (nb > ini.Donne_NbChamps())
        return false;
    m_Points.resize(static_cast<std::size_t>(nb));
    const std::string base = prefix ? prefix : "";
    for (int i = 0; i < nb; ++i)
    {
        std::string texte;
        ini.Donne(texte, (base + std::to_string(i)).c_str(), "");
        // The first missing or malformed line stops the reading, with the points already resized
        // and partly filled.
        if (!lirePoint(texte, m_Points[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

bool CFonctionRGB_Base::Sauvegarde_INI(const char* file, const char* section, const char* prefix)
{
    CIni ini(file, section);
    // Empties the section first; otherwise saving fewer points than before would leave the old
    // extra lines behind.
    ini.Delete(nullptr);
    ini.Affecte(Donne_NbPoints(), CLE_NB);
    const std::string base = prefix ? prefix : "";
    for (int i = 0; i < Donne_NbPoints(); ++i)
    {
        const CValeurRGB& p = m_Points[static_cast<std::size_t>(i)];
        // The decimal mark must be a point whatever the locale, since the comma separates the
        // fields: "1.50,2.00,3.00,4.00".
        const std::string ligne = deuxDecimales(p.x()) + "," + deuxDecimales(p.y(0)) + "," +
                                  deuxDecimales(p.y(1)) + "," + deuxDecimales(p.y(2));
        ini.Affecte(ligne.c_str(), (base + std::to_string(i)).c_str());
    }
    return true;
}

void CFonctionRGB_Base::AjoutePoint(double x, double y0, double y1, double y2)
{
    const CValeurRGB nouveau(x, y0, y1, y2);
    // The usual case, points arriving in order, is a plain append. An x equal to the last one goes
    // after it.
    if (m_Points.empty() || x >= m_Points.back().x())
    {
        m_Points.push_back(nouveau);
        return;
    }
    // Rebuilt through the virtual Reset so derived functions see a fresh start.
    const std::vector<CValeurRGB> anciens = m_Points;
    Reset();
    bool place = false;
    for (const CValeurRGB& p : anciens)
    {
        // The strict comparison puts a new point after those with the same x, as the append above
        // does.
        if (!place && p.x() > x)
        {
            m_Points.push_back(nouveau);
            place = true;
        }
        m_Points.push_back(p);
    }
    // Reached when no point compares greater, as with an x that is NaN.
    if (!place)
        m_Points.push_back(nouveau);
}

bool CFonctionRGB_Base::ModifiePoint(double x, double y0, double y1, double y2)
{
    // Needs an exactly equal x, and changes just the first point that has it.
    for (CValeurRGB& p : m_Points)
        if (p.x() == x)
        {
            p.Affecte_y(0, y0);
            p.Affecte_y(1, y1);
            p.Affecte_y(2, y2);
            return true;
        }
    return false;
}

double CFonctionRGB_Base::x(int i) const
{
    return i >= 0 && i < Donne_NbPoints() ? m_Points[static_cast<std::size_t>(i)].x() : 0.0;
}

double CFonctionRGB_Base::y(int canal, int i) const
{
    return i >= 0 && i < Donne_NbPoints() ? m_Points[static_cast<std::size_t>(i)].y(canal) : 0.0;
}

double CFonctionRGB_Base::f(int canal, double X) const
{
    const int n = Donne_NbPoints();
    // With fewer than two points there is no segment, and the function is the identity: X comes
    // back unchanged.
    if (n < 2)
        return X;
    // Outside the points the function stays flat at the value of the nearest end.
    if (X <= x(0))
        return y(canal, 0);
    if (X >= x(n - 1))
        return y(canal, n - 1);
    // Bisection for the segment that holds X. With x at 0, 10, 20 and X = 15: mid 1 fails the test
    // so lo = 1, mid 2 passes so hi = 2, and the segment starts at 1. The initial hi = n is not
    // read as an index, since mid stays below it.
    int lo = 0;
    int hi = n;
    while (hi > lo + 1)
    {
        const int mid = (lo + hi) / 2;
        if (x(lo) <= X && X <= x(mid))
            hi = mid;
        else
            lo = mid;
    }
    // Points read from a file may be out of order: stay on a real segment.
    lo = std::min(lo, n - 2);
    const double dx = x(lo + 1) - x(lo);
    // Two points at the same x form a step; the left value is returned instead of dividing by
    // zero.
    if (dx == 0.0)
        return y(canal, lo);
    // From (0, 10) to (10, 30), X = 5 gives 10 + 5 * 20 / 10 = 20.
    return y(canal, lo) + (X - x(lo)) * (y(canal, lo + 1) - y(canal, lo)) / dx;
}

double CFonctionRGB_Base::f_1(int canal, double Y) const
{
    const int n = Donne_NbPoints();
    if (n == 0)
        return Y;
    // Takes the first segment that contains Y, so where a channel goes up and down the earliest
    // crossing wins. From (0, 10) to (10, 30), Y = 20 gives 0 + 10 * 10 / 20 = 5. A flat segment
    // matches its exact value alone and gives its left end.
    for (int i = 0; i + 1 < n; ++i)
    {
        const double y0 = y(canal, i);
        const double y1 = y(canal, i + 1);
        if (y0 == y1)
        {
            if (Y == y0)
                return x(i);
        }
        else if ((y0 < y1 && y0 <= Y && Y <= y1) || (y1 < y0 && y1 <= Y && Y <= y0))
        {
            return x(i) + (Y - y0) * (x(i + 1) - x(i)) / (y1 - y0);
        }
    }
    // No segment contains Y: the x of the end whose value is closer is returned, the last point
    // winning a tie.
    if (std::fabs(Y - y(canal, n - 1)) > std::fabs(Y - y(canal, 0)))
        return x(0);
    return x(n - 1);
}

double CFonctionRGB_Base::Max(int canal) const
{
    if (m_Points.empty() || !canalValide(canal))
        return 0.0;
    // Starts from a real point rather than 0, so a channel with negative values alone still gives
    // its true maximum.
    double m = m_Points.front().y(canal);
    for (const CValeurRGB& p : m_Points)
        m = std::max(m, p.y(canal));
    return m;
}

double CFonctionRGB_Base::Min(int canal) const
{
    if (m_Points.empty() || !canalValide(canal))
        return 0.0;
    double m = m_Points.front().y(canal);
    for (const CValeurRGB& p : m_Points)
        m = std::min(m, p.y(canal));
    return m;
}
