/*
 * Serves the pictures of a film model, with dust and scratches set to zero, in shares of a picture
 * instead of film positions. The constructor copies the model's spans into three parallel vectors,
 * so one picture number indexes them all. Sampling converts the shares and lets the model fill the
 * caller's buffer.
 */
#include <scannersim/FilmPictures.h>

#include "film/FilmModel.h"

#include <stdexcept>

namespace scannersim
{

namespace
{

FilmProfile Clean(FilmProfile film)
{
    film.dust = 0;
    film.scratches = 0;
    return film;
}

} // namespace

FilmPictures::FilmPictures(const FilmProfile& film)
    : m_film(Clean(film)), m_model(std::make_unique<film::FilmModel>(m_film))
{
    for (const film::PictureSpan& span : m_model->pictures())
    {
        m_frames.push_back(span.index);
        m_begin.push_back(span.begin);
        m_end.push_back(span.end);
    }
}

FilmPictures::~FilmPictures() = default;

const FilmProfile& FilmPictures::profile() const
{
    return m_film;
}

int FilmPictures::count() const
{
    return int(m_frames.size());
}

int FilmPictures::frameIndex(int picture) const
{
    return m_frames.at(std::size_t(picture));
}

double FilmPictures::firstPixel() const
{
    return m_model->imageBegin();
}

double FilmPictures::endPixel() const
{
    return m_model->imageEnd();
}

void FilmPictures::densities(int picture, int layer, double u, double v0, double dv, int count,
                             float* out) const
{
    if (layer < 0 || layer > 2)
        throw std::out_of_range("FilmPictures: layer " + std::to_string(layer));
    const std::size_t p = std::size_t(picture);
    const double length = m_end.at(p) - m_begin.at(p);
    // APS pictures are read from their end: between 100 and 300, u = 0.25 gives 250 instead of
    // 150. A negative picture number becomes a huge index, which at() rejects.
    const double along =
        m_film.carrier == SimCarrier::Aps ? m_end.at(p) - u * length : m_begin.at(p) + u * length;
    const double height = m_model->imageEnd() - m_model->imageBegin();
    const film::RowGrid grid{m_model->imageBegin() + v0 * height, dv * height, count};
    m_model->row(film::Layer(layer), along, grid, out);
}

} // namespace scannersim
