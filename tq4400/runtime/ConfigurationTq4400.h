#pragma once

#include <cstdint>

// A firmware version as the configuration record holds it: major, minor, then the
// release as 16-bit little-endian (kept as bytes so the record reads the same on any host).
struct SVersionConfiguration
{
    std::uint8_t majeur;
    std::uint8_t mineur;
    std::uint8_t release[2];

    int Donne_Release() const { return release[0] | release[1] << 8; }
};
static_assert(sizeof(SVersionConfiguration) == 4);

// The scanner's 52-byte configuration record (GEN_Config), field by field.
struct SConfigurationTq4400
{
    std::uint8_t bUpdated;
    std::uint8_t IdScsiSwitch;
    SVersionConfiguration Flash;
    SVersionConfiguration ACEX;
    SVersionConfiguration MAX;
    SVersionConfiguration Motor;
    SVersionConfiguration Filter;
    SVersionConfiguration FC_120;
    SVersionConfiguration FC_135;
    SVersionConfiguration FC_APS;
    SVersionConfiguration FC_DIA;
    SVersionConfiguration TQ44RAM;
    SVersionConfiguration Protocol;
    std::uint8_t Processor_Motor;
    std::uint8_t Processor_Filter;
    std::uint8_t Processor_FC_135;
    std::uint8_t Processor_FC_APS;
    std::uint8_t Processor_FC_120;
    std::uint8_t Processor_FC_DIA;
};
static_assert(sizeof(SConfigurationTq4400) == 52);
