// xspk's processing behind SPK_find_and_remove_defects: build the defect mask
// from the infrared plane, then fill the masked colour pixels by inpainting.

#include "Corrector.h"
#include "IrDefectMap.h"
#include "SpkLibrary.h"

#include "algframe/AlgLog.h"
#include "platform/clock.h"

#define CONTEXT_LOG1(...) LogSeverite1("context", __FILE__, __LINE__, __VA_ARGS__)

namespace xspk
{

RegistrationCache& libraryRegistrationCache()
{
    static RegistrationCache cache;
    return cache;
}

// The loaded library's workspaces: a scan's photos reuse the first one's buffers.
spk::WorkspacePool<XspkWorkspace>& libraryWorkspaces()
{
    static spk::WorkspacePool<XspkWorkspace> pool;
    return pool;
}

} // namespace xspk

namespace spk
{

const LibraryInterface kLibraryInterface{false, true};

void processDefects(SPKContext& context)
{
    using namespace xspk;
    const DWORD start = GetTickCount();
    const ALGImage& infrared = context.infraredImage();
    const auto workspace = libraryWorkspaces().lend();
    MaskPlane mask(int(infrared.nWidth), int(infrared.nHeight), int(infrared.nBytesPerRow), workspace->mask);
    // Without a carrier type every photo is searched again.
    XspkParams params{context.mediaType(),
                      context.filmCarrierType().value_or(CIrDefectMap::kSearchEveryPhotoType),
                      context.filmAging(),
                      context.resolution(),
                      0,
                      0,
                      0,
                      0};
    CIrDefectMap builder(params.filmCarrierType, params.resolution, libraryRegistrationCache(),
                         Threads::Machine, &*workspace);
    const auto sink = reinterpret_cast<SPKImageSink>(alg::callback(SPK_CALLBACK_DEBUG_IMAGE));
    if (builder.Build(context.rgbImage(), infrared, mask, params, sink))
    {
        Corrector corrector(params.greyMean, params.greyStdDev);
        corrector.Correct(ColourPlanes(context.rgbImage()), mask);
    }
    CONTEXT_LOG1("Temps total: %d ms", int(GetTickCount() - start));
}

} // namespace spk
