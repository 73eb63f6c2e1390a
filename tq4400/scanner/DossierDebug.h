#pragma once

#include <string>

// The folder of the driver's debug files under the data root, created when missing; it ends with
// a separator, since debug file names are formed by prefixing it.
std::string DossierDebug();
