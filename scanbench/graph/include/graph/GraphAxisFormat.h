#pragma once

#include <string>

// Name, unit and decimals of one chart axis, and the three texts a value is
// shown with: 0 "1.235", 1 "1.235 mm", 2 "Pos: 1.235 mm".
class CGraphAxisFormat
{
  public:
    static constexpr int DEFAULT_DECIMALS = 3;

    CGraphAxisFormat();

    void SetName(const std::string& name);
    void SetUnit(const std::string& unit);
    void SetDecimals(int decimals);
    const std::string& GetName() const { return m_Name; }
    const std::string& GetUnit() const { return m_Unit; }
    int GetDecimals() const { return m_Decimals; }

    // The printf pattern of format 0, 1 or 2 (a percent sign of the name or unit doubled).
    const std::string& GetFormatString(int format) const;
    // Writes an empty text for a format other than 0, 1 or 2.
    void FormatValue(double value, int format, std::string* out) const;
    // name + ", " + unit, as the rulers show it.
    std::string LabelText() const;

  private:
    void Rebuild();

    std::string m_Name;
    std::string m_Unit;
    int m_Decimals = DEFAULT_DECIMALS;
    std::string m_Formats[3];
};
