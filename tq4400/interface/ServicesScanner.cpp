#include "interface/ServicesScanner.h"

#include <memory>

#include "acquisition/FabriquePhotos.h"
#include "acquisition/ScannerThread.h"
#include "calibration/ScannerTq4400Calibration.h"
#include "scanner/ScannerTq4400.h"

// The worker builds every kind of photo a cycle asks for through the driver's factory, whose infrared scan
// photos take the defect-removal library the scanner object bound when it opened.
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
