#pragma once

#include <string>

namespace graph_text
{

// A pattern built by this library with exactly one double conversion.
std::string FormatDouble(const std::string& pattern, double value);

} // namespace graph_text
