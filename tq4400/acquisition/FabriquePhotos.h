#pragma once

#include <memory>

#include "acquisition/ScannerThread.h"

// The driver's photo data class of each requested kind of photo; none for a kind it has no class
// for.
std::unique_ptr<CDonneesPhoto> FabriquePhotosTq4400(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                    const SPhotoDemandee& photo);
