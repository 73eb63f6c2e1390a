/*
 * Holds a colour limit per hue angle and converts between colour components and the plane in which
 * those angles are measured. Some angles are set explicitly, by Affecte or from an INI section;
 * Calcul fills the rest by interpolating around the circle. It has to run after a change, as
 * Lecture_INI does, or the angles in between keep their old limits.
 */
#include "lumcalc/Boundary.h"

#include "CleIni.h"

#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

constexpr const char* CLE_PCMIN = "PCMIN";
constexpr const char* CLE_PCMAX = "PCMAX";
constexpr const char* FORMAT_LIMITE = "LIMIT%d";

} // namespace

CBoundaryValue::CBoundaryValue(bool set, int angle, float value)
    : m_bVrai(set), m_Angle(angle), m_Valeur(value)
{
}

CBoundaryValue::CBoundaryValue(const CBoundaryValue& other)
    : CPurify(other), m_bVrai(other.m_bVrai), m_Angle(other.m_Angle), m_Valeur(other.m_Valeur)
{
}

CBoundaryValue& CBoundaryValue::operator=(const CBoundaryValue& other)
{
    m_bVrai = other.m_bVrai;
    m_Angle = other.m_Angle;
    m_Valeur = other.m_Valeur;
    return *this;
}

CBoundaryValue::~CBoundaryValue() = default;

// Returns the previous limit. The double modulo also brings negative angles into 0..359: -30 gives
// 330. NaN is tested first because clamp would let it through.
float CBoundaryValue::Affecte(bool set, int angle, float value)
{
    const float ancienne = m_Valeur;
    m_bVrai = set;
    m_Angle = ((angle % 360) + 360) % 360;
    // A NaN limit counts as 0: nothing is close enough to neutral.
    m_Valeur = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, VALEUR_MAX);
    return ancienne;
}

CBoundary::CBoundary()
{
    for (int i = 0; i < NB_ANGLES; ++i)
        m_Valeurs[i] = CBoundaryValue(false, 0, 0.0f);
    m_Valeurs[0].Affecte(true, 0, VALEUR_ANGLE_0);
}

CBoundary::CBoundary(const CBoundary& other) : CPurify(other), m_PCmin(other.m_PCmin), m_PCmax(other.m_PCmax)
{
    std::copy(std::begin(other.m_Valeurs), std::end(other.m_Valeurs), std::begin(m_Valeurs));
}

CBoundary& CBoundary::operator=(const CBoundary& other)
{
    m_PCmin = other.m_PCmin;
    m_PCmax = other.m_PCmax;
    std::copy(std::begin(other.m_Valeurs), std::end(other.m_Valeurs), std::begin(m_Valeurs));
    return *this;
}

CBoundary::~CBoundary() = default;

bool CBoundary::EstVrai(int angle) const
{
    return m_Valeurs[Normalise(angle)].EstVrai();
}

float CBoundary::Donne(int angle) const
{
    return m_Valeurs[Normalise(angle)].Donne();
}

// An angle outside the table is refused and gives 0, which looks the same as a previous limit of
// 0; the read methods pass theirs through Normalise instead.
float CBoundary::Affecte(bool set, int angle, float value)
{
    if (angle < 0 || angle >= NB_ANGLES)
        return 0.0f;
    return m_Valeurs[angle].Affecte(set, angle, value);
}

bool CBoundary::Lecture_INI(const char* file, const char* name, int number)
{
    const std::string section = lumcalc::SectionNumerotee(name, number);
    CIniLecture ini(file, section.c_str());
    ini.Donne(&m_PCmin, CLE_PCMIN, 0.0f);
    ini.Donne(&m_PCmax, CLE_PCMAX, 1.0f);
    for (int i = 0; i < NB_ANGLES; ++i)
    {
        float limite = 0.0f;
        if (ini.Donne(&limite, lumcalc::FormateCle(FORMAT_LIMITE, i).c_str(), 0.0f))
            Affecte(true, i, limite);
    }
    Calcul();
    return true;
}

void CBoundary::Sauvegarde_INI(const char* file, const char* name, int number) const
{
    const std::string section = lumcalc::SectionNumerotee(name, number);
    CIni ini(file, section.c_str());
    ini.Delete(nullptr);
    ini.Affecte(static_cast<double>(m_PCmin), CLE_PCMIN);
    ini.Affecte(static_cast<double>(m_PCmax), CLE_PCMAX);
    for (int i = 0; i < NB_ANGLES; ++i)
    {
        // Interpolated limits are not stored: Lecture_INI rebuilds them through Calcul.
        if (m_Valeurs[i].EstVrai())
            ini.Affecte(static_cast<double>(m_Valeurs[i].Donne()),
                        lumcalc::FormateCle(FORMAT_LIMITE, i).c_str());
    }
}

// Walks from one set angle a to the next, e, and fills the gap linearly: 0.2 at 0 and 0.6 at 40
// give 0.3 at 10. Entry 0 is forced to set so the walk starts on a fixed point; a last gap
// reaching NB_ANGLES closes on it. Filled entries stay unset, so a later call recomputes them.
void CBoundary::Calcul()
{
    m_Valeurs[0].Affecte(true, 0, m_Valeurs[0].Donne());
    for (int a = 0; a < NB_ANGLES;)
    {
        int e = a + 1;
        while (e < NB_ANGLES && !m_Valeurs[e].EstVrai())
            ++e;
        const double va = m_Valeurs[a].Donne();
        const double ve = m_Valeurs[e % NB_ANGLES].Donne();
        for (int i = a + 1; i < e; ++i)
            m_Valeurs[i].Affecte(false, i, static_cast<float>(va + (ve - va) * (i - a) / (e - a)));
        a = e;
    }
}

void CBoundary::CompToXY(int r, int g, int b, double& x, double& y)
{
    x = r - (g + b) / 2;
    y = std::numbers::sqrt3 * (g - b) / 2.0;
}

// Green 100 alone gives x = -50, y = 86.6, radius 100 and angle 121: the coordinates are truncated
// before the angle is taken, but not for the radius.
void CBoundary::CompToPol(int r, int g, int b, int& angle, double& radius)
{
    double x = 0.0;
    double y = 0.0;
    CompToXY(r, g, b, x, y);
    angle = CalculAngle(static_cast<int>(x), static_cast<int>(y));
    radius = std::sqrt(x * x + y * y);
}

// The arctangent covers just the right half-plane, hence the 180 added for negative x. On the
// vertical axis the quotient does not exist; the origin, where greys fall, gets 270.
int CBoundary::CalculAngle(int x, int y)
{
    int d = 0;
    if (x != 0)
    {
        d = static_cast<int>(std::atan(static_cast<double>(y) / x) * 180.0 / std::numbers::pi);
        if (x < 0)
            d += 180;
    }
    else
    {
        d = y <= 0 ? -90 : 90;
    }
    return (d + 360) % 360;
}

// Inverse of CompToXY up to rounding, but for deviations around grey, since the plane keeps no
// brightness: x = 90, y = 0 gives 60, -30, -30.
void CBoundary::XYToComp(double x, double y, int& r, int& g, int& b)
{
    r = static_cast<int>(2.0 * x / 3.0);
    g = static_cast<int>(y / std::numbers::sqrt3 - x / 3.0);
    b = static_cast<int>(-x / 3.0 - y / std::numbers::sqrt3);
}
