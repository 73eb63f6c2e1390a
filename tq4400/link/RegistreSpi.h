#pragma once

#include <cstdint>

// Answer of an SPI register read (8 bytes): valid flag and the register value.
struct SRegistreSpi
{
    std::uint8_t bValide = 0;
    std::uint8_t bValeur = 0;
    std::uint8_t reserve[6] = {};
};
static_assert(sizeof(SRegistreSpi) == 8, "SRegistreSpi is the 8-byte SPI register result");
