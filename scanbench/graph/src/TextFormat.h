#pragma once

#include <string>

namespace graph_text
{

// snprintf into a string of the needed length.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...);
// A pattern built by this library with exactly one double conversion.
std::string FormatDouble(const std::string& pattern, double value);

} // namespace graph_text
