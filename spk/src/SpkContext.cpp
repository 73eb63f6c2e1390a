// spk's processing behind SPK_find_and_remove_defects: detect the defects in
// the infrared plane, repair and blend them, then hand over the result.

#include "DefectRemover.h"
#include "SpkLibrary.h"
#include "SpkLog.h"

#include <cstring>

namespace spk
{

const LibraryInterface kLibraryInterface{true, false};

namespace
{

// "_HR" or "_MR", then "_USED" or "_NEW".
std::string settingsSuffix(const SPKContext& context)
{
    return std::string(context.resolution() == 2 ? "_HR" : "_MR") +
           (context.filmAging() != 0 ? "_USED" : "_NEW");
}

// The loaded library's workspaces: a scan's photos reuse the first one's buffers.
WorkspacePool<SpkWorkspace>& libraryWorkspaces()
{
    static WorkspacePool<SpkWorkspace> pool;
    return pool;
}

} // namespace

void processDefects(SPKContext& context)
{
    const ALGImage& rgbImage = context.rgbImage();
    const ALGImage& irImage = context.infraredImage();
    const int width = int(rgbImage.nWidth);
    const int height = int(rgbImage.nHeight);
    const CPlaneImage rgb = colourPlanes(rgbImage.pPixels, width, height);
    const CPlaneImage ir = bytePlane(irImage.pPixels, width, height, int(irImage.nBytesPerRow));
    const auto workspace = libraryWorkspaces().lend();
    CImageDefectRemover remover(settingsSuffix(context), context.settingsFolder(), rgb, ir,
                                context.mediaType() == 1, Threads::Machine, &*workspace);
    const int count = remover.Run();
    context.setDefectCount(count);
    if (count == 0)
        return;
    remover.RGB_CorrectBlend();
    // The result is by default the colour image itself, which needs no copy.
    void* result = context.resultImage().pPixels;
    if (result != rgbImage.pPixels)
        std::memmove(result, rgbImage.pPixels, rgb.totalSize);
}

} // namespace spk
