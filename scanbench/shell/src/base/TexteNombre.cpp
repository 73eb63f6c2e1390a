/*
 * Formats and reads numbers with to_chars and from_chars, which ignore the locale: the decimal
 * point is always '.'. Reading never reports an error; a text with no number gives 0.
 */
#include "shell/TexteNombre.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

namespace
{

// Skips the blanks atoi and atof skip, then a '+' that from_chars refuses.
std::string_view Nombre(const std::string& text)
{
    std::string_view vue(text);
    while (!vue.empty() && (vue.front() == ' ' || (vue.front() >= '\t' && vue.front() <= '\r')))
        vue.remove_prefix(1);
    // The '+' stays in "+-5", so from_chars refuses it and the result is 0, not -5.
    if (vue.size() > 1 && vue.front() == '+' && vue[1] != '-')
        vue.remove_prefix(1);
    return vue;
}

} // namespace

std::string FormatFixe(double value, int width, int precision)
{
    // The largest double needs 309 digits; with sign, point and 100 decimals that makes 411
    // characters.
    char buffer[512];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::clamp(precision, 0, 100));
    if (error != std::errc())
        return {};
    std::string text(buffer, end);
    const auto field = static_cast<std::size_t>(std::clamp(width, 0, 200));
    if (text.size() < field)
        text.insert(0, field - text.size(), ' ');
    return text;
}

int LitEntier(const std::string& text)
{
    const std::string_view vue = Nombre(text);
    long long value = 0;
    std::from_chars(vue.data(), vue.data() + vue.size(), value);
    // "3000000000" is held to 2147483647, but a number too large for long long leaves value at 0.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double LitDecimal(const std::string& text)
{
    const std::string_view vue = Nombre(text);
    double value = 0.0;
    std::from_chars(vue.data(), vue.data() + vue.size(), value);
    return value;
}
