#pragma once

#include <string>

// A diagnostic file of the calibrations: "<root>/Logs/<nom>", the folder made when missing.
std::string CheminDiagnostic(const std::string& nom);
