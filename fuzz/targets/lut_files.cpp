#include "fuzz_input.h"

#include "testsupport/TempFolder.h"

#include "rasterlib/Dib.h"
#include "rasterlib/LUT_Coul.h"

#include "platform/profile.h"

#include <cstdio>

#include <cstring>
#include <string>

// Colour look-up table sections of INI files: read, applied to a picture and,
// when the input asks, written back, which reads again as the same tables.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const auto switches = input.take<std::uint8_t>();
    const bool interpolate = switches & 1;
    // Writing rewrites the file: only when asked, so reading gets most runs.
    const bool writeBack = switches & 2;
    const auto bytes = input.rest();
    const std::string file = folder.write("lut.ini", std::string(bytes.begin(), bytes.end()));
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());

    CLUT_Coul lut;
    if (!lut.Lecture_INI(file.c_str(), CLUT_Coul::SECTION_PAR_DEFAUT, interpolate))
        return 0;
    CDib picture(16, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16 * 3; ++x)
            picture.PixelPtr(0, y)[x] = static_cast<unsigned char>(x * 16 + y);
    lut.Process(&picture);
    if (!writeBack)
        return 0;

    const std::string copy = folder.file("lut_copy.ini");
    std::remove(copy.c_str());
    lut.Sauvegarde_INI(copy.c_str(), CLUT_Coul::SECTION_PAR_DEFAUT);
    CLUT_Coul back;
    if (!back.Lecture_INI(copy.c_str(), CLUT_Coul::SECTION_PAR_DEFAUT, false) ||
        std::memcmp(back.m_LutRouge.m_Lut, lut.m_LutRouge.m_Lut, sizeof lut.m_LutRouge.m_Lut) != 0 ||
        std::memcmp(back.m_LutVert.m_Lut, lut.m_LutVert.m_Lut, sizeof lut.m_LutVert.m_Lut) != 0 ||
        std::memcmp(back.m_LutBleu.m_Lut, lut.m_LutBleu.m_Lut, sizeof lut.m_LutBleu.m_Lut) != 0)
        fuzz_finding("written tables do not read back as they were");
    return 0;
}
