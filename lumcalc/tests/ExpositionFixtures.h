#pragma once

#include "rasterlib/Dib.h"

#include <filesystem>
#include <memory>
#include <string>

namespace fixtures
{

struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

// A 24-bit picture of one colour.
std::unique_ptr<CDib> uni(int width, int height, Rgb colour);
// A grey ramp from left to right, from one level to the other, with a colour cast added.
std::unique_ptr<CDib> degrade(int width, int height, int from, int to, Rgb cast = {});
// Paints the rectangle [x0, x1) x [y0, y1), rows counted from the top.
void peint(CDib& image, int x0, int y0, int x1, int y1, Rgb colour);
Rgb pixel(const CDib& image, int x, int y);
// Mean colour of the rectangle, rows counted from the top.
Rgb moyenne(const CDib& image, int x0, int y0, int x1, int y1);

// A folder of its own for the test's files, removed with everything in it.
class Dossier
{
  public:
    Dossier();
    ~Dossier();
    Dossier(const Dossier&) = delete;
    Dossier& operator=(const Dossier&) = delete;

    std::string fichier(const std::string& name) const { return (m_Chemin / name).string(); }
    // Writes text to a file of the folder and returns its path.
    std::string ecrit(const std::string& name, const std::string& text) const;
    const std::filesystem::path& chemin() const { return m_Chemin; }

  private:
    std::filesystem::path m_Chemin;
};

std::string lit(const std::string& path);

} // namespace fixtures
