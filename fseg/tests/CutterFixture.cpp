/*
 * Wraps one segmentation context so that a test can set it up, run the search through the raw
 * handle and read back positions or pixels. The constructors create the context from an image
 * descriptor and the destructor destroys it. Results are read in two steps: the count sizes the
 * list, then a photo's record sizes the buffer its pixels go into.
 */
#include "CutterFixture.h"

namespace fsegtest
{

SFsegParamDecoup params135()
{
    SFsegParamDecoup param{};
    param.dwFrontConvolution = 5;
    param.dwTailleConvolution = 10;
    param.dwNbMoyennes = 1;
    param.fMoyenneMinX = 10.0f;
    param.fMoyenneMaxX = 90.0f;
    param.dwTailleIntervue = 21;
    param.dwTaillePhoto = 504;
    param.nLongueurNominale = 504;
    param.nHauteurNominale = 180;
    param.fCoefFront = 1.0f;
    param.fCoefLongueur = 0.5f;
    param.fCoefInter = 0.3f;
    return param;
}

prescanstrip::RollLayout roll135(int frameCount)
{
    prescanstrip::RollLayout layout;
    layout.frameCount = frameCount;
    layout.noiseSigma = 2.0;
    layout.texture = 0.15;
    // As a prescan shows a roll: blurred frame lines, frames a little off
    // their regular places.
    layout.edgeSoftness = 3.0;
    layout.pitchJitter = 6.0;
    return layout;
}

Cutter::Cutter(prescanstrip::PrescanStrip& strip)
{
    const ALGImage image = strip.descriptor();
    m_handle = FSEG_create_context(&image);
}

Cutter::Cutter(const ALGImage* image) : m_handle(FSEG_create_context(image)) {}

Cutter::~Cutter()
{
    FSEG_destroy_context(m_handle);
}

void Cutter::use135Switches()
{
    FSEG_set_media_type(m_handle, 0);
    FSEG_use_auto_cropping(m_handle, 1);
    FSEG_use_photo_packer(m_handle, 1);
    FSEG_use_frames_positions(m_handle, 0);
    FSEG_use_image_op(m_handle, 0);
}

int Cutter::count() const
{
    // Starts at -1 so that a query which fails without writing is told apart from a search that
    // found 0 photos; photos() turns the -1 into an empty list.
    int32_t count = -1;
    FSEG_get_photo_count(m_handle, &count);
    return count;
}

std::vector<SFsegPhotoInfo> Cutter::photos() const
{
    std::vector<SFsegPhotoInfo> photos(size_t(std::max(count(), 0)));
    for (size_t i = 0; i < photos.size(); ++i)
        FSEG_get_photo_info(m_handle, int32_t(i), &photos[i]);
    return photos;
}

std::vector<uint32_t> Cutter::cut(int index) const
{
    SFsegPhotoInfo info{};
    if (FSEG_get_photo_info(m_handle, index, &info) != FSEG_OK)
        return {};
    // Sized from the photo's own record at one 32-bit word a pixel: 504 by 40 pixels make 20160
    // words and an nByteSize of 80640.
    std::vector<uint32_t> pixels(size_t(info.nLargeur) * size_t(info.nHauteur));
    ALGImage image{};
    image.dwFlags = 0x4F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = uint32_t(info.nLargeur);
    image.nHeight = uint32_t(info.nHauteur);
    image.pPixels = pixels.data();
    image.nByteSize = uint32_t(pixels.size() * 4);
    if (FSEG_get_cutted_image(m_handle, index, &image) != FSEG_OK)
        return {};
    return pixels;
}

} // namespace fsegtest
