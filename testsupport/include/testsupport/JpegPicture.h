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

// The levels of a JPEG file; none when it does not decode.
inline std::optional<PictureLevels> ReadPictureLevels(const std::string& path)
{
    const std::string bytes = read_file(path);
    tjhandle decoder = tjInitDecompress();
    if (!decoder)
        return std::nullopt;
    PictureLevels levels;
    int subsampling = 0;
    int colours = 0;
    std::vector<unsigned char> grey;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    bool ok =
        !bytes.empty() && tjDecompressHeader3(decoder, data, static_cast<unsigned long>(bytes.size()),
                                              &levels.width, &levels.height, &subsampling, &colours) == 0;
    if (ok)
    {
        grey.resize(static_cast<std::size_t>(levels.width) * levels.height);
        ok = tjDecompress2(decoder, data, static_cast<unsigned long>(bytes.size()), grey.data(), levels.width,
                           0, levels.height, TJPF_GRAY, 0) == 0;
    }
    tjDestroy(decoder);
    if (!ok || levels.width < 8 || levels.height < 8)
        return std::nullopt;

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
