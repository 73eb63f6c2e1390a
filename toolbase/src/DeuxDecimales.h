#pragma once

#include <charconv>
#include <string>
#include <system_error>

// A value written with two decimals, whatever the locale ("0.00" for a value too large to write).
inline std::string deuxDecimales(double valeur)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valeur, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0.00");
}
