#pragma once
// Value parsers shared by the device and film profiles: each takes the whole text or fails.

#include <scannersim/SimCarrier.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scannersim
{

std::string Upper(std::string text);
// Decimal or 0x-prefixed hexadecimal.
bool ParseNumber(const std::string& text, std::uint32_t& value);
// Signed decimal within the range of int.
bool ParseInt(const std::string& text, int& value);
bool ParseReal(const std::string& text, double& value);
bool ParseFlag(const std::string& text, bool& value);
// Comma-separated signed integers; an empty text is an empty list.
bool ParseIntList(const std::string& text, std::vector<int>& values);
// Comma-separated reals, exactly `count` of them.
bool ParseReals(const std::string& text, std::size_t count, std::vector<double>& values);
// "135", "APS", "120", "SLIDE" or "NONE", any case.
bool ParseCarrier(const std::string& text, SimCarrier& carrier);

} // namespace scannersim
