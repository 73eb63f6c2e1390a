#pragma once

#include <memory>

#include "scanner/TravailleurScanner.h"

class CDonneesPhoto;
class CManagerDonneesPhoto;
class CScannerTq4400;
class CSpkManager;

// The scan photos of a cycle: Scan, ScanIR, ScanIRDiapo (the second of a pair linked to the photo
// the manager holds last) and ScanCodeur, numbered in acquisition order; none for another kind.
std::unique_ptr<CDonneesPhoto> FabriquePhotoScan(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                 const SPhotoDemandee& demande, const CSpkManager* spk);
