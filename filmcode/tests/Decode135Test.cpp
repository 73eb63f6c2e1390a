#include "LogCapture.h"
#include "StripFixture.h"

#include <gtest/gtest.h>

using namespace edgestrip;
using dxtest::decodeStrip;

namespace {

TEST(Decode135Test, Explore)
{
    dxtest::LogCapture log;
    EdgeStrip strip(200, 8200);
    EdgeStripPainter painter(strip);
    Film135 film;
    film.track = dxtest::trackAt(Side::Left, 200);
    film.firstFrame = 12;
    const auto rows = paintFilm135(painter, 200, 8200, film);
    const auto decoded = decodeStrip(strip, DX_FILM_135);
    log.print();
    printf("first row %f code %x flags %x pc %d fs %d fn %d half %d pos %d left %d top %d\n", rows[0], decoded.code,
           decoded.barcode.dwFlags, decoded.barcode.nProductClass, decoded.barcode.nFilmSpecifier,
           decoded.barcode.nFrameNumber, decoded.barcode.bSemiFrame, decoded.barcode.DxPosition.nBegin,
           decoded.barcode.bBeginLeft, decoded.barcode.bBeginTop);
}

}  // namespace
