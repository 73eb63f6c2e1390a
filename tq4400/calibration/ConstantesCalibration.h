#pragma once

#include <cstdint>

// Fixed values of the calibration steps; the tunable targets and thresholds come from the
// constants file through the parameter set.

// Offset codes: a value v in -255..255 is v when v >= 0, |v| + 256 below.
constexpr int OFFSET_ADC_MAX = 255;
constexpr std::uint16_t OFFSET_ADC_SIGNE = 256;

// Black offsets: line window and integration time of the dark sums.
constexpr std::uint32_t HBLANKD_NOIR = 2896;
constexpr std::uint32_t HBLANKF_NOIR = 3096;
constexpr std::uint32_t TEMPS_INTEGRATION_NOIR = 2500;
constexpr int SUCCES_SOMMES_NOIR = 3;
constexpr int ESSAIS_SOMMES = 100;

// Reduced-set search: a 200-pixel window at the middle of the line.
constexpr std::uint32_t HBLANKD_SET_REDUIT = 2900;
constexpr std::uint32_t HBLANKF_SET_REDUIT = 3100;
constexpr std::uint32_t TEMPS_INTEGRATION_DEPART = 500;
constexpr int ACQUISITIONS_AJUSTEMENT_MAX = 101;
constexpr std::uint32_t TEMPS_INTEGRATION_MIN = 100;
constexpr std::uint32_t LOG_MIN = 10;

// Over set of 120 film: its own gate and motor set-points.
constexpr std::uint32_t TGF_OVER_120 = 23000;
constexpr std::uint32_t TGD_OVER_120 = 22920;
constexpr std::uint32_t ECART_TG_OVER = 80;

// Mean lines and dark tables.
constexpr int FENETRE_LISSAGE_DSNU = 10;
constexpr double PENTE_LUT_NOIR = 4.0;
constexpr double PENTE_LUT_BLANC = 1.0;
constexpr int PIXELS_BLANC_MIN = 100;
constexpr int RAPPORT_COHERENCE_BLANC = 20;

// Infrared PRNU: a pixel whose mean is 128 gets 1024.
constexpr std::uint64_t NUMERATEUR_PRNU_IR = 131072;
constexpr std::uint32_t PRNU_IR_MAX = 65535;

// Film window search, in CCD pixels.
constexpr std::uint32_t LEND_FENETRE_LARGE = 10;
constexpr std::uint32_t HBLANKD_FENETRE_LARGE = 1200;
constexpr std::uint32_t HBLANKF_FENETRE_LARGE = 4600;
constexpr std::uint32_t LENF_FENETRE_LARGE = 4608;
constexpr std::uint32_t HBLANKD_FENETRE_AJUSTEMENT = 2900;
constexpr std::uint32_t HBLANKF_FENETRE_AJUSTEMENT = 3100;
constexpr int POURCENT_SEUIL_FENETRE = 75;
constexpr int MARGE_LENF = 8;
constexpr int POSITION_FENETRE_MIN = 16;
constexpr int POSITION_FENETRE_MAX = 5992;

// Lamp voltage of the measured passage densities.
constexpr long MILLIVOLTS_SET_REDUIT = 12000;

// GS errors the calibration steps leave pending.
constexpr int GS_ERROR_SW_ADJUST_INTEGRATION_TIMINGS_FAILURE = 0xC00C;
constexpr int GS_ERROR_SW_COMPUTE_THEORICAL_DENSITY_FAILURE = 0xC00E;
constexpr int GS_ACTION_CALIBRATION_NEGATIF = 2;

// Calibration types of the constants file.
constexpr int CALIBRATION_MESURE = 0;
constexpr int CALIBRATION_CALCUL = 1;
constexpr int CALIBRATION_MIXTE = 2;
