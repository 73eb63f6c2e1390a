/*
 * Gives each debug switch its own bit of one 32-bit mask, so switches combine with OR and are
 * tested with AND. A mask of 5, for example, is 1 + 4 and turns on bits 0 and 2 together. The
 * values come from a hand-set number, so moving a constant to another bit changes what existing
 * settings mean.
 */
#pragma once

#include <cstdint>

// Bits of the constants file's debug mask ([MODE_DEBUG] DEBUG); each switches one debug
// behaviour of acquisition or calibration, tested with CGestionDonnees::EstModeDebug.
constexpr std::uint32_t MODE_DEBUG_BUFFER_COMPLET = 1u << 0;
constexpr std::uint32_t MODE_DEBUG_DIB_PRESCAN_LOG = 1u << 1;
constexpr std::uint32_t MODE_DEBUG_DIB_PRESCAN_BASCULE = 1u << 2;
constexpr std::uint32_t MODE_DEBUG_LOG_LUT_AE = 1u << 3;
constexpr std::uint32_t MODE_DEBUG_SAVE_SUMG = 1u << 4;
constexpr std::uint32_t MODE_DEBUG_SCAN_LOG_LUT = 1u << 5;
constexpr std::uint32_t MODE_DEBUG_INFORMATIONS_IR = 1u << 6;
constexpr std::uint32_t MODE_DEBUG_APPLICATION_AE = 1u << 7;
constexpr std::uint32_t MODE_DEBUG_LOG_INFOPRNU = 1u << 8;
constexpr std::uint32_t MODE_DEBUG_LOG_INFOLOGLIN = 1u << 9;
constexpr std::uint32_t MODE_DEBUG_DIB_MESURENOIR = 1u << 10;
constexpr std::uint32_t MODE_DEBUG_DIB_TEMPS_INTEGRATION = 1u << 11;
constexpr std::uint32_t MODE_DEBUG_SAUVE_PLANAR = 1u << 12;
constexpr std::uint32_t MODE_DEBUG_SAUVE_SCAN_BRUT = 1u << 13;
constexpr std::uint32_t MODE_DEBUG_INFOS_CODEUR = 1u << 14;
constexpr std::uint32_t MODE_DEBUG_PAS_DE_PRNU = 1u << 15;
// From this bit on, a mask no longer fits in 16 bits: 1u << 16 is 65536.
constexpr std::uint32_t MODE_DEBUG_IMAGES_COMPLETES = 1u << 16;
constexpr std::uint32_t MODE_DEBUG_SAUVE_PRESCAN_BRUT = 1u << 17;
constexpr std::uint32_t MODE_DEBUG_CODE_BARRE = 1u << 18;
constexpr std::uint32_t MODE_DEBUG_CYCLE_PRESCAN_SCAN = 1u << 19;
constexpr std::uint32_t MODE_DEBUG_SAUVE_BMP_IR = 1u << 20;
constexpr std::uint32_t MODE_DEBUG_BYPASS_ASPK = 1u << 21;
constexpr std::uint32_t MODE_DEBUG_BYPASS_LBAOFFSET = 1u << 22;
constexpr std::uint32_t MODE_DEBUG_OVERTORQUE = 1u << 23;
constexpr std::uint32_t MODE_DEBUG_SAUVE_ERREUR_DX = 1u << 24;
// The highest bit defined here, worth 33554432; bits 26 to 31 have no constant in this list.
constexpr std::uint32_t MODE_DEBUG_SAUVE_PLANAR_IS = 1u << 25;
