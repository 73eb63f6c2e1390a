#include "LogCapture.h"

#include "fseg/FsegInterface.h"

#include <cstdint>

namespace fsegtest
{

// The slot is process-wide: any valid context sets it.
void InstallCutterLogSink(void* sink)
{
    uint32_t pixel = 0;
    ALGImage image{};
    image.dwFlags = 0x0F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = image.nHeight = 1;
    image.pPixels = &pixel;
    FSEG_HANDLE handle = FSEG_create_context(&image);
    FSEG_set_callback(handle, 2, sink);
    FSEG_destroy_context(handle);
}

} // namespace fsegtest
