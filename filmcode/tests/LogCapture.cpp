#include "LogCapture.h"

#include "filmcode/DxInterface.h"

#include <cstdint>

namespace dxtest
{

// The slot is process-wide: any valid context sets it.
void InstallDecoderLogSink(void* sink)
{
    uint32_t pixel = 0;
    ALGImage image{};
    image.dwFlags = 0x4F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = image.nHeight = 1;
    image.pPixels = &pixel;
    image.nByteSize = 4;
    DX_HANDLE handle = DX_create_context(&image);
    DX_set_callback(handle, 2, sink);
    DX_destroy_context(handle);
}

} // namespace dxtest
