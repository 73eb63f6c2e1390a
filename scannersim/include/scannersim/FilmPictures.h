#pragma once
// The pictures of a film as the simulated scanner draws them, in each picture's own coordinates as the
// camera exposed it: u from its top to its bottom (along the film's way through the scanner, against it
// on APS film), v across the film (0 at the picture's first CCD pixel, 1 past its last). Points outside 0..1
// show the film around the picture (gap, film base, perforations, edge marks, mount), as the scanner would
// see them; dust and scratches left out.

#include <scannersim/FilmProfile.h>

#include <memory>
#include <vector>

namespace scannersim
{

namespace film
{
class FilmModel;
}

class FilmPictures
{
  public:
    explicit FilmPictures(const FilmProfile& film);
    ~FilmPictures();
    FilmPictures(const FilmPictures&) = delete;
    FilmPictures& operator=(const FilmPictures&) = delete;

    const FilmProfile& profile() const;
    // Pictures on the film, in film order (missing frames left out), and the frame index of each.
    int count() const;
    int frameIndex(int picture) const;
    // CCD pixels across the film where the pictures begin, and the pixel past their last.
    double firstPixel() const;
    double endPixel() const;

    // Density (red 0, green 1, blue 2) of picture `picture` at row u, at columns v0 + k dv (k < count).
    void densities(int picture, int layer, double u, double v0, double dv, int count, float* out) const;

  private:
    FilmProfile m_film;
    std::unique_ptr<film::FilmModel> m_model;
    std::vector<int> m_frames;
    std::vector<double> m_begin;
    std::vector<double> m_end;
};

} // namespace scannersim
