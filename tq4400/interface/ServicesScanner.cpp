#include "interface/ServicesScanner.h"

#include <memory>

#include "acquisition/FabriquePhotos.h"
#include "acquisition/FabriquePhotosScan.h"
#include "acquisition/ScannerThread.h"
#include "calibration/ScannerTq4400Calibration.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Every kind of photo a cycle asks for: the prescan side's, then the scan side's. The scan photos get no
// defect-removal binding until the scanner object holds one.
std::unique_ptr<CDonneesPhoto> FabriquePhotosDriver(CScannerTq4400& scanner, CManagerDonneesPhoto& manager,
                                                    const SPhotoDemandee& photo)
{
    if (std::unique_ptr<CDonneesPhoto> prescan = FabriquePhotosTq4400(scanner, manager, photo))
        return prescan;
    return FabriquePhotoScan(scanner, manager, photo, nullptr);
}

} // namespace

SServicesScanner ServicesScannerTq4400()
{
    SServicesScanner services;
    services.travailleur = [](CScannerTq4400& scanner)
    {
        return std::unique_ptr<ITravailleurScanner>(
            std::make_unique<CScannerTq4400Thread>(scanner, &FabriquePhotosDriver));
    };
    services.calibration = [](CScannerTq4400& scanner)
    { return std::unique_ptr<ICalibrationScanner>(std::make_unique<CScannerTq4400Calibration>(&scanner)); };
    return services;
}
