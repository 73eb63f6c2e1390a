#include "fuzz_input.h"

#include "testsupport/TempFolder.h"

#include "platform/global_memory.h"
#include "rasterlib/Dib.h"

#include <cstring>
#include <string>
#include <vector>

// BMP files, and packed bitmaps from memory or from a global memory block as
// the clipboard hands them over. A bitmap that loads is whole: every row can
// be read, and it survives a write and a read back unchanged.
namespace
{

void check_loaded(CDib& dib, const testsupport::TempFolder& folder)
{
    if (!dib.IsOK())
        return;
    if (!dib.Check())
        fuzz_finding("a loaded bitmap fails its own check");
    const long pitch = dib.Pitch();
    std::vector<unsigned char> row(static_cast<std::size_t>(pitch));
    const long height = dib.Height();
    for (int y = 0; y < height && !row.empty(); ++y)
        std::memcpy(row.data(), dib.PixelPtr(0, y), row.size());

    const std::string file = folder.file("round.bmp");
    if (!dib.WriteBMP(file.c_str()))
        return;
    CDib back;
    if (!back.ReadBMP(file.c_str()) || back.Width() != dib.Width() || back.Height() != dib.Height() ||
        back.BitCount() != dib.BitCount() ||
        (pitch * height > 0 &&
         std::memcmp(back.GetBits(), dib.GetBits(), static_cast<std::size_t>(pitch * height)) != 0))
        fuzz_finding("a loaded bitmap does not read back as written");
    CDib copy(dib);
    copy.Couleur8Vers24();
    copy.Rotation_Multiple_90(e_Angle90);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const std::uint8_t source = input.take<std::uint8_t>() % 3;
    const auto bytes = input.rest();
    if (source == 0)
    {
        CDib dib;
        dib.ReadBMP(folder.write("in.bmp", std::string(bytes.begin(), bytes.end())).c_str());
        check_loaded(dib, folder);
    }
    else if (source == 1)
    {
        CDib dib(bytes.data(), bytes.size());
        check_loaded(dib, folder);
    }
    else
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (void* target = bytes.empty() ? nullptr : GlobalLock(block))
        {
            std::memcpy(target, bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        CDib dib(block);
        check_loaded(dib, folder);
        GlobalFree(block);
    }
    return 0;
}
