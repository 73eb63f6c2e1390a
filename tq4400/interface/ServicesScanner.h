#pragma once

#include "scanner/TravailleurScanner.h"

// The real services of a scanner object: the acquisition worker with the driver's photo objects, and
// the calibration of the light path. The driver interface and the service program open scanners
// with them.
SServicesScanner ServicesScannerTq4400();
