/*
 * Builds printf patterns for axis values from a name, a unit and a number of decimals, then
 * applies them on request. Each setter stores its value and calls Rebuild, so the patterns stay in
 * step with the fields and the const readers just index them.
 */
#include "graph/GraphAxisFormat.h"

#include "TextFormat.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>

namespace
{

// The name and unit become literal text inside a printf pattern.
std::string EscapePercent(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

} // namespace

CGraphAxisFormat::CGraphAxisFormat()
{
    Rebuild();
}

void CGraphAxisFormat::SetName(const std::string& name)
{
    m_Name = name;
    Rebuild();
}

void CGraphAxisFormat::SetUnit(const std::string& unit)
{
    m_Unit = unit;
    Rebuild();
}

void CGraphAxisFormat::SetDecimals(int decimals)
{
    m_Decimals = decimals;
    Rebuild();
}

void CGraphAxisFormat::Rebuild()
{
    // A negative precision would make the pattern meaningless to printf.
    const int d = std::max(0, m_Decimals);
    const std::string unit = EscapePercent(m_Unit);
    // Formatting happens in two passes. This one turns "%%0.%df %s" with 2 and "mm" into "%0.2f
    // mm", and FormatValue later inserts the number. A percent doubled by EscapePercent survives
    // this pass and collapses to one in the next.
    m_Formats[0] = FormateTexte("%%0.%df", d);
    m_Formats[1] = FormateTexte("%%0.%df %s", d, unit.c_str());
    m_Formats[2] = FormateTexte("%s: %%0.%df %s", EscapePercent(m_Name).c_str(), d, unit.c_str());
}

const std::string& CGraphAxisFormat::GetFormatString(int format) const
{
    // Returned by reference, so the fallback has to outlive the call.
    static const std::string empty;
    if (format < 0 || format > 2)
        return empty;
    return m_Formats[format];
}

void CGraphAxisFormat::FormatValue(double value, int format, std::string* out) const
{
    if (!out)
        return;
    if (format < 0 || format > 2)
    {
        out->clear();
        return;
    }
    *out = graph_text::FormatDouble(m_Formats[format], value);
}

std::string CGraphAxisFormat::LabelText() const
{
    return m_Name + ", " + m_Unit;
}
