#pragma once

#include <cstdint>
#include <string>

// The user's language and measurement system as this machine states them:
// the POSIX locale variables, read by our own code.
namespace reglages_regionaux
{

// Windows-style language identifier of a locale name such as "fr_BE.UTF-8";
// 0x0409 for "C", "POSIX" or a name we do not know.
std::uint16_t LangIdDeLocale(const std::string& locale);

// From LC_ALL, else LC_MESSAGES, else LANG.
std::uint16_t LangIdUtilisateur();

// True when LC_ALL, else LC_MEASUREMENT, else LANG names a territory on the
// U.S. measurement system.
bool SystemeMesureUS();

} // namespace reglages_regionaux
