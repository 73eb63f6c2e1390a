/*
 * Builds a strip from the input, opens a frame cutter context on it, sets the options, runs one of
 * four searches and cuts out the photos found. The header and the call record are taken before the
 * pixels, because the pixels get all the bytes that remain.
 */
#include "image_input.h"
#include "records/fseg_call.h"

#include "fseg/FsegInterface.h"

#include <vector>

// Prescan strips and their descriptors handed to the frame cutter, with the
// parameter set, expected positions and film ratios of one search.

namespace
{

void cut_every_photo(FSEG_HANDLE context)
{
    std::int32_t count = 0;
    if (FSEG_get_photo_count(context, &count) != FSEG_OK)
        return;
    // Asks for one index on either side of the list as well: with a count of 2 it tries -1, 0, 1
    // and 2. The limit of 12 bounds the work when many photos are found.
    for (std::int32_t i = -1; i <= count && i < 12; ++i)
    {
        SFsegPhotoInfo info{};
        if (FSEG_get_photo_info(context, i, &info) != FSEG_OK)
            continue;
        // The product is taken in 64 bits so that two large sides cannot overflow before the
        // comparison with 1048576 pixels.
        if (info.nLargeur <= 0 || info.nHauteur <= 0 ||
            std::int64_t(info.nLargeur) * info.nHauteur > (1 << 20))
            continue;
        std::vector<std::uint32_t> pixels(std::size_t(info.nLargeur) * std::size_t(info.nHauteur));
        ALGImage image{};
        image.dwFlags = ALG_HAS_BASIC | ALG_HAS_BYTE_SIZE;
        image.dwFormat = ALG_FORMAT_PACKED30;
        image.nWidth = static_cast<std::uint32_t>(info.nLargeur);
        image.nHeight = static_cast<std::uint32_t>(info.nHauteur);
        image.nByteSize = static_cast<std::uint32_t>(pixels.size() * 4);
        image.pPixels = pixels.data();
        FSEG_get_cutted_image(context, i, &image);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    FuzzImage strip(input.take<ImageHeader>());
    auto call = input.take<FsegCall>();
    strip.fill(input.rest());

    FSEG_HANDLE context = FSEG_create_context(strip.image());
    if (!context)
        return 0;
    FSEG_verify_context(context);
    FSEG_set_media_type(context, call.mediaType % 3);
    // The remainder keeps the count within 0 to 8, so 17 positions become 8.
    FSEG_set_frames_positions(context, call.positionCount % 9, call.positions);
    FSEG_use_frames_positions(context, call.switches & 1);
    FSEG_use_auto_cropping(context, (call.switches >> 1) & 1);
    FSEG_use_photo_packer(context, (call.switches >> 2) & 1);
    FSEG_use_image_op(context, (call.switches >> 3) & 1);
    // The last entry is zero whatever the input holds, so a scan for a zero ratio ends within the
    // array.
    const float ratios[] = {call.ratios[0], call.ratios[1], call.ratios[2], 0.0f};
    switch (call.search % 4)
    {
    case 0:
        FSEG_find_photos(context, &call.param);
        break;
    case 1:
        FSEG_find_photos_max(context, &call.param);
        break;
    case 2:
    {
        SFsegPhotoInfo photos[4] = {};
        for (int i = 0; i < 4; ++i)
        {
            // Positions are used in pairs: photo 2 runs from positions[4] to positions[5].
            photos[i].nDebut = call.positions[2 * i];
            photos[i].nFin = call.positions[2 * i + 1];
        }
        FSEG_find_photos_fixed(context, call.positionCount % 5, photos);
        break;
    }
    default:
    {
        std::int32_t best = -1;
        // The set is adjusted only when the call succeeds and leaves an index of 0 or more; the
        // search below runs either way.
        if (FSEG_find_best_param_set(context, &call.param, ratios, &best) == FSEG_OK && best >= 0)
            FSEG_ajust_param_set(context, &call.param, ratios, best);
        FSEG_find_photos(context, &call.param);
        break;
    }
    }
    cut_every_photo(context);
    if (FSEG_destroy_context(context) != FSEG_OK)
        fuzz_finding("a created context could not be destroyed");
    return 0;
}
