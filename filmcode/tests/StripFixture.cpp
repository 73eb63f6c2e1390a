/*
 * Runs a strip through a whole context lifetime, stopping at the first error while still
 * destroying the context, and computes track positions and expected frame numbers for the tests.
 */
#include "StripFixture.h"

namespace dxtest
{

Decoded decodeStrip(edgestrip::EdgeStrip& strip, int filmType, int interfaceMax, int debug)
{
    Decoded decoded;
    ALGImage image = strip.descriptor();
    DX_HANDLE handle = DX_create_context(&image);
    if (!handle)
    {
        decoded.code = DX_ERR_CONTEXT;
        return decoded;
    }
    decoded.code = DX_set_film_type(handle, filmType);
    // 60 is taken as the value a new context already has, so the setter is exercised only for
    // other values.
    if (decoded.code == 0 && interfaceMax != 60)
        decoded.code = DX_set_interface_max(handle, interfaceMax);
    if (decoded.code == 0)
        decoded.code = DX_set_debug(handle, debug);
    if (decoded.code == 0)
        decoded.code = DX_find_and_decode(handle);
    if (decoded.code == 0)
        decoded.code = DX_get_barcode(handle, &decoded.barcode);
    DX_destroy_context(handle);
    return decoded;
}

edgestrip::TrackGeometry trackAt(edgestrip::Side side, int stripWidth)
{
    edgestrip::TrackGeometry track;
    track.side = side;
    track.interfaceTop = track.interfaceBottom = side == edgestrip::Side::Left ? 30 : stripWidth - 30;
    return track;
}

} // namespace dxtest

namespace dxtest
{

HalfFrame halfFrameAfter(int firstFrame, bool firstHalf, int k)
{
    const int halfFrames = 2 * firstFrame + (firstHalf ? 1 : 0) + k;
    // Rounds down for negative counts too, where plain division would round towards zero: -1 gives
    // frame -1 with half 1, and -2 gives frame -1 with half 0.
    const int frame = halfFrames >= 0 ? halfFrames / 2 : -((1 - halfFrames) / 2);
    return {frame, halfFrames - 2 * frame};
}

} // namespace dxtest
