#pragma once

#include <array>

// The cross marker of the calibration film as the registration looks for it: a bright cross on a
// dark ground, row = vertical offset in the window, column = horizontal offset.
constexpr int TAILLE_MARQUEUR = 20;
using MarqueurCroix = std::array<std::array<int, TAILLE_MARQUEUR>, TAILLE_MARQUEUR>;

const MarqueurCroix& Donne_MarqueurCroix();
