#pragma once

#include "rasterlib/Dib.h"

#include <QImage>

// A bitmap of the suite as a picture Qt can paint (a copy; null when empty).
QImage DibToQImage(const CDib& dib);
