#pragma once

#include <string>

// Every step of the bridge leaves one line, with its origin, in the data root's
// "Logs/OrbelBridge.log": level 0 and 1 the bridge itself, 2 the engine, 3 the image
// conversion; any other level has no origin.
void TraceOrbel(const std::string& text, int level = 1);

// The file the lines go to.
std::string FichierTraceOrbel();

// The 74-asterisk line that closes a kernel step.
inline constexpr const char* LIGNE_ETOILES =
    "**************************************************************************";
