#pragma once

// Whether a written JPEG file holds a picture: its grey levels decoded, their mean, and how much of
// the frame shows something, so that a black, white or blank file never passes for a scan.
// Programs that include it link libturbojpeg.

#include "testsupport/Files.h"

#include <turbojpeg.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport
{

struct PictureLevels
{
    int width = 0;
    int height = 0;
    // Mean grey level, 0 .. 255.
    double mean = 0.0;
    // Share of the cells of an 8 x 8 grid over the frame whose mean lies away from black and white.
    double litShare = 0.0;
};

// The grey levels of a JPEG file, row after row from the top; none when it does not decode.
struct GreyPicture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> grey;

    int At(int x, int y) const { return grey[static_cast<std::size_t>(y) * width + x]; }
};

inline std::optional<GreyPicture> ReadGreyPicture(const std::string& path)
{
    const std::string bytes = read_file(path);
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return std::nullopt;
    GreyPicture picture;
    int subsampling = 0;
    int colours = 0;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    bool ok =
        !bytes.empty() && tjDecompressHeader3(decoder, data, static_cast<unsigned long>(bytes.size()),
                                              &picture.width, &picture.height, &subsampling, &colours) == 0;
    if (ok)
    {
        picture.grey.resize(static_cast<std::size_t>(picture.width) * picture.height);
        ok = tjDecompress2(decoder, data, static_cast<unsigned long>(bytes.size()), picture.grey.data(),
                           picture.width, 0, picture.height, TJPF_GRAY, 0) == 0;
    }
    tjDestroy(decoder);
    if (!ok)
        return std::nullopt;
    return picture;
}

// The levels of a JPEG file; none when it does not decode.
inline std::optional<PictureLevels> ReadPictureLevels(const std::string& path)
{
    const std::optional<GreyPicture> picture = ReadGreyPicture(path);
    if (!picture || picture->width < 8 || picture->height < 8)
        return std::nullopt;
    PictureLevels levels;
    levels.width = picture->width;
    levels.height = picture->height;
    const std::vector<unsigned char>& grey = picture->grey;

    constexpr int CELLS = 8;
    constexpr double DARK = 12.0;
    constexpr double BRIGHT = 243.0;
    double total = 0.0;
    int lit = 0;
    for (int cy = 0; cy < CELLS; ++cy)
        for (int cx = 0; cx < CELLS; ++cx)
        {
            const int x0 = cx * levels.width / CELLS;
            const int x1 = (cx + 1) * levels.width / CELLS;
            const int y0 = cy * levels.height / CELLS;
            const int y1 = (cy + 1) * levels.height / CELLS;
            double sum = 0.0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    sum += grey[static_cast<std::size_t>(y) * levels.width + x];
            total += sum;
            const double cellMean = sum / ((x1 - x0) * (y1 - y0));
            lit += cellMean > DARK && cellMean < BRIGHT ? 1 : 0;
        }
    levels.mean = total / (static_cast<double>(levels.width) * levels.height);
    levels.litShare = static_cast<double>(lit) / (CELLS * CELLS);
    return levels;
}

} // namespace testsupport
