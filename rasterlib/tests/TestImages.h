#pragma once

#include "rasterlib/Dib.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace test_images
{

// A 24-bit picture whose pixel at (x, y) in memory order holds blue = x, green = y,
// red = x + 2y (all modulo 256): a wrong row order or byte order shows at once.
std::unique_ptr<CDib> codee24(int width, int height);
// An 8-bit picture with index (x + 16 y) modulo 256 and the grey palette.
std::unique_ptr<CDib> codee8(int width, int height);
// Any depth: every pixel byte set from its offset, padding included.
std::unique_ptr<CDib> motif(int width, int height, int bits);

// Same size, depth and pixel values (row padding ignored).
bool memesPixels(const CDib& a, const CDib& b);

struct Bgr
{
    int b, g, r;
    bool operator==(const Bgr&) const = default;
};
Bgr lire24(const CDib& dib, int x, int y);
Bgr attendu24(int x, int y);

// A data root of its own (TQ4400_ROOT) for the test's lifetime, with the Logs/ folder
// where the bitmap code reports what it refuses.
class DossierTemporaire : public testsupport::TempRoot
{
  public:
    DossierTemporaire() : TempRoot("rasterlib") { folder("Logs"); }
    std::filesystem::path journalDib() const { return path() / "Logs" / "WARNING_Dib.Log"; }
};

} // namespace test_images
