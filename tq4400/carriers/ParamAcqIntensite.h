#pragma once

#include <cstdint>

// Acquisition intensity settings of a carrier (20 bytes, sent as they are).
struct ParamAcqIntensite
{
    std::int32_t NB_GLISS = 5;
    std::int32_t NB_IGNORE = 75;
    std::int32_t OVER_TORQUE_FORWARD = 46;
    std::int32_t OVER_TORQUE_REWIND = 46;
    std::int32_t NB_ECH_DEPART = 100;

    // Reads one record from a section of the constants file (never written).
    void Lecture_INI(const char* fichierConstantes, const char* section);
};
static_assert(sizeof(ParamAcqIntensite) == 20, "ParamAcqIntensite is the 20-byte intensity record");
