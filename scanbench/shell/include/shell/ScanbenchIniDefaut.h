#pragma once

#include <string_view>

// The version "scanbench.ini" is brought to.
inline constexpr const char* SCANBENCH_VERSION = "5.0.14";

// The built-in default text of "scanbench.ini", lines ended by '\n' (written
// in text mode). Its "CST_CHECKSUM" key holds the digest of the diagnostic
// catalogue shipped with this build.
std::string_view ScanbenchIniDefaut();
