#pragma once

#include "rasterlib/Dib.h"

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

// A temporary folder that TQ4400_ROOT points at for the test's lifetime, with Logs/.
class DossierTemporaire
{
  public:
    DossierTemporaire();
    ~DossierTemporaire();
    const std::filesystem::path& chemin() const { return m_Chemin; }
    std::string fichier(const std::string& nom) const { return (m_Chemin / nom).string(); }
    std::filesystem::path journalDib() const { return m_Chemin / "Logs" / "WARNING_Dib.Log"; }

  private:
    std::filesystem::path m_Chemin;
    std::string m_AncienneRacine;
    bool m_AvaitRacine = false;
};

std::string lireFichier(const std::filesystem::path& path);
void ecrireFichier(const std::filesystem::path& path, const std::string& data);

} // namespace test_images
