/*
 * Turns the text of profile entries into numbers, flags, lists and carriers. The list parsers cut
 * their text at commas and hand each trimmed piece to the matching single-value parser, so one bad
 * piece fails the whole list. An output argument is written only after the text has passed, so a
 * failed call leaves the caller's earlier value in place.
 */
#include "ProfileValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace scannersim
{
namespace
{

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// One item more than there are commas: an empty text yields one empty item, and "1, 2," yields
// "1", "2" and "". Empty pieces are kept so that the number parsers can refuse them.
std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true)
    {
        const auto comma = text.find(',', start);
        items.push_back(
            Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}

} // namespace

std::string Upper(std::string text)
{
    // The character passes through unsigned char because toupper is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool ParseNumber(const std::string& text, std::uint32_t& value)
{
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    int base = 10;
    // A bare "0x" is too short for this branch; it is read as decimal 0 and fails on the x left
    // over.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        begin += 2;
        base = 16;
    }
    if (begin == end)
        return false;
    // Parsed in 64 bits so that 4294967296 is seen as too large instead of wrapping to 0.
    std::uint64_t parsed = 0;
    const auto result = std::from_chars(begin, end, parsed, base);
    if (result.ec != std::errc() || result.ptr != end || parsed > 0xFFFFFFFFull)
        return false;
    value = std::uint32_t(parsed);
    return true;
}

bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    int parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ParseReal(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    // strtod reads the C locale's form; the profile always writes a dot.
    char* end = nullptr;
    // strtod also accepts "inf" and "nan" and turns 1e999 into infinity; the finite check refuses
    // these, the end check any trailing text.
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseFlag(const std::string& text, bool& value)
{
    std::uint32_t number = 0;
    // Going through ParseNumber means "0x1" is accepted, while "2" and "true" fail.
    if (!ParseNumber(text, number) || number > 1)
        return false;
    value = number != 0;
    return true;
}

bool ParseIntList(const std::string& text, std::vector<int>& values)
{
    std::vector<int> parsed;
    // Items gives one empty item for a blank text, which ParseInt would refuse.
    if (!Trimmed(text).empty())
        for (const auto& item : Items(text))
        {
            int value = 0;
            if (!ParseInt(item, value))
                return false;
            parsed.push_back(value);
        }
    values = std::move(parsed);
    return true;
}

bool ParseReals(const std::string& text, std::size_t count, std::vector<double>& values)
{
    const auto items = Items(text);
    // Empty pieces count: "1,,2" passes here for a count of 3, then fails in ParseReal.
    if (items.size() != count)
        return false;
    std::vector<double> parsed(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!ParseReal(items[i], parsed[i]))
            return false;
    values = std::move(parsed);
    return true;
}

bool ParseCarrier(const std::string& text, SimCarrier& carrier)
{
    const auto name = Upper(text);
    if (name == "135")
        carrier = SimCarrier::Film135;
    else if (name == "APS")
        carrier = SimCarrier::Aps;
    else if (name == "120")
        carrier = SimCarrier::Film120;
    else if (name == "SLIDE")
        carrier = SimCarrier::MountedSlide;
    else if (name == "NONE")
        carrier = SimCarrier::None;
    else
        return false;
    return true;
}

} // namespace scannersim
