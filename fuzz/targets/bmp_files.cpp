#include "fuzz_input.h"

#include "testsupport/TempFolder.h"

#include "platform/global_memory.h"
#include "rasterlib/Dib.h"
#include "rasterlib/PixelMemory.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// BMP files, and packed bitmaps from memory or from a global memory block as
// the clipboard hands them over. A bitmap that loads is whole: every row can
// be read, and it survives a write and a read back unchanged.
namespace
{

// A bitmap is read from bytes that hold it: a block larger than the input is a header's empty promise.
class BoundedBlocks : public pixel_memory::SourceBlocs
{
  public:
    explicit BoundedBlocks(std::size_t inputBytes)
        : m_limit(pixel_memory::taille_bloc(inputBytes + CDib::TAILLE_ZONE_GARDE))
    {
    }
    unsigned char* prendre(std::size_t bytes) override
    {
        if (bytes > m_limit)
            fuzz_finding("a bitmap's block is larger than the input that holds it");
        return nullptr;
    }

  private:
    std::size_t m_limit;
};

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
    BoundedBlocks bounded(bytes.size());
    if (source == 0)
    {
        CDib dib;
        {
            pixel_memory::SourceInstallee installed(bounded);
            dib.ReadBMP(folder.write("in.bmp", std::string(bytes.begin(), bytes.end())).c_str());
        }
        check_loaded(dib, folder);
    }
    else if (source == 1)
    {
        std::optional<pixel_memory::SourceInstallee> installed(std::in_place, bounded);
        CDib dib(bytes.data(), bytes.size());
        installed.reset();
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
        std::optional<pixel_memory::SourceInstallee> installed(std::in_place, bounded);
        CDib dib(block);
        installed.reset();
        check_loaded(dib, folder);
        GlobalFree(block);
    }
    return 0;
}
