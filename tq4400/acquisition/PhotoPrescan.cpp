#include "acquisition/PhotoPrescan.h"

#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_RawFrame.h"
#include "rasterlib/Dib.h"

CPhotoPrescan::CPhotoPrescan() = default;

CPhotoPrescan::~CPhotoPrescan()
{
    delete pTrameTraitee;
    delete pTrameBrute;
}

void CPhotoPrescan::LibereImage()
{
    pDib.reset();
    std::vector<std::uint32_t>().swap(tampon);
}
