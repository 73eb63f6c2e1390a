#include "interface/ServicesScanner.h"

#include <memory>

#include "acquisition/FabriquePhotos.h"
#include "acquisition/ScannerThread.h"
#include "calibration/ScannerTq4400Calibration.h"
#include "scanner/ScannerTq4400.h"

SServicesScanner ServicesScannerTq4400()
{
    SServicesScanner services;
    services.travailleur = [](CScannerTq4400& scanner)
    {
        return std::unique_ptr<ITravailleurScanner>(
            std::make_unique<CScannerTq4400Thread>(scanner, &FabriquePhotosTq4400));
    };
    services.calibration = [](CScannerTq4400& scanner)
    { return std::unique_ptr<ICalibrationScanner>(std::make_unique<CScannerTq4400Calibration>(&scanner)); };
    return services;
}
