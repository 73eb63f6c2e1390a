#pragma once

#include <array>
#include <cstdint>

// The limits the bench procedures judge with where their constants file gives none: the procedures and
// the help pages that show those limits read them here, so the two never tell a different story.
namespace limites_procedures
{

// The power supply's rails: the log's label, the help's, the SPI register read, the nominal raw reading
// and the full scale in volts. A reading passes within 5 % of the nominal.
struct SRailAlimentation
{
    const char* libelle;
    const char* tension;
    std::uint32_t registre;
    int nominal;
    double pleineEchelle;

    constexpr int bas() const { return nominal * 95 / 100; }
    constexpr int haut() const { return nominal * 105 / 100; }
};
inline constexpr std::array<SRailAlimentation, 4> RAILS_ALIMENTATION = {{
    {"5v  ", "5 V", 4, 209, 6.1},
    {"8v  ", "8 V", 5, 204, 10.0},
    {"17v ", "17 V", 6, 209, 20.7},
    {"24v ", "24 V", 8, 204, 30.0},
}};

// The lamp's pattern curves by default: three (set-point, voltage) pairs each.
inline constexpr std::array<double, 6> PATRON_LAMPE_MIN = {0, 12.0, 14.0, 12.0, 20.0, 18.5};
inline constexpr std::array<double, 6> PATRON_LAMPE_MAX = {0, 12.0, 12.0, 12.1, 20.0, 20.25};

// The RGB/IR magnification ratio's band by default (RATIO_MIN, RATIO_MAX).
inline constexpr double RATIO_RGB_IR_MIN = 0.998;
inline constexpr double RATIO_RGB_IR_MAX = 1.002;

// The anti-flare gate's THEORIC_SIZE by default: the mask narrows the gate window to half of it plus 5 %.
inline constexpr int TAILLE_THEORIQUE_FLARES = 2724;

// The magnetic track's thresholds of frames by tracks read, then read good: 3 tracks at least, then
// 2, 1 and none at most.
struct SSeuilPiste
{
    const char* cle;
    int defaut;
};
inline constexpr std::array<SSeuilPiste, 8> SEUILS_PISTES_MAGNETIQUES = {{
    {"MIN_PHOTO_3FRAMES_READ", 20},
    {"MAX_PHOTO_2FRAMES_READ", 5},
    {"MAX_PHOTO_1FRAME_READ", 0},
    {"MAX_PHOTO_NO_FRAME_READ", 0},
    {"MIN_PHOTO_3FRAMES_GOOD", 20},
    {"MAX_PHOTO_2FRAMES_GOOD", 5},
    {"MAX_PHOTO_1FRAME_GOOD", 0},
    {"MAX_PHOTO_NO_FRAME_GOOD", 0},
}};

} // namespace limites_procedures
