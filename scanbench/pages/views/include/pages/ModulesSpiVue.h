#pragma once

#include "pages/ModulesSpi.h"

#include <vector>

class QGroupBox;
class QListWidget;

// The "Modules" group of the SPI and EEPROM pages: the modules by name, each line holding its number.
QGroupBox* GroupeModulesSpi(QListWidget& liste, const std::vector<SModuleSpi>& modules);
