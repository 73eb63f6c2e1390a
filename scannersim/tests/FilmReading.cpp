/*
 * Runs a simulated scan from end to end and unpacks what it leaves in memory. Tables and lamp are
 * set first, then Acquire sends the record, starts the scan and lets virtual time pass until it
 * ends; the reads and Realign follow. All state lives in the harness passed along. A failed ASSERT
 * leaves only the helper it stands in, so the calling test goes on.
 */
#include "FilmReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace simtest
{

// Words are numbered from the record's start and stored low byte first; those not set stay 0. The
// timing and consigne groups begin at words 16 and 26.
std::vector<std::uint8_t> PhotoRecord(const Acquisition& a)
{
    std::vector<std::uint8_t> record(132, 0);
    auto word = [&](int i, std::uint32_t v) { PutLe32(record.data() + 4 * i, v); };
    word(2, a.resolution);
    word(3, a.strip);
    word(4, std::uint32_t(a.rgbBegin));
    word(5, std::uint32_t(a.rgbEnd));
    word(6, a.lines() * a.pixels() * 4);
    word(7, std::uint32_t(a.irBegin));
    word(8, std::uint32_t(a.irEnd));
    // Infrared takes one byte per pixel, colour four. The test keeps a reversed range from
    // wrapping to a huge unsigned line count.
    word(9, a.irEnd > a.irBegin ? a.irLines() * a.pixels() : 0);
    // timings: LenD, LenF, HBlankD, HBlankF, LogR, LogG, LogB, LogIR, TgD, TgF
    word(16 + 1, 6000);
    word(16 + 2, a.hblankBegin);
    word(16 + 3, a.hblankEnd);
    for (int i = 0; i < 4; ++i)
        word(16 + 4 + i, a.log[std::size_t(i)]);
    word(16 + 8, 100);
    word(16 + 9, a.tgf);
    // consignes: PWMInit, Direction, Consigne, ...
    word(26 + 1, std::uint32_t(a.direction));
    word(26 + 2, a.consigne);
    return record;
}

void LoadLut(Harness& h, Lut lut)
{
    for (std::uint8_t colour = 0; colour < 3; ++colour)
    {
        std::vector<std::uint16_t> table(4096);
        for (int i = 0; i < 4096; ++i)
        {
            double value = 0;
            switch (lut)
            {
            case Lut::Linear:
                value = i * 4.0 * 65536.0 / 4096.0;
                break;
            case Lut::Log:
                // Entry 0 is set apart because its logarithm has no finite value. Entry 2048 gives
                // 0.30103 x 19200, cut to 5779.
                value = i == 0 ? 65535.0 : std::log10(4096.0 / std::max(i, 1)) * 64.0 * 300.0;
                break;
            case Lut::LogInverse:
                value = i == 0 ? 0.0 : 65535.0 - std::log10(4096.0 / i) * 6553500.0 / 255.0;
                break;
            }
            // Clamping comes before the conversion, since a negative double has no defined
            // unsigned value: LogInverse falls below 0 for the lowest entries.
            auto entry = std::uint32_t(std::clamp(std::trunc(value), 0.0, 65535.0));
            table[std::size_t(i)] = std::uint16_t(colour == 2 ? entry / 4 : entry);
        }
        for (std::uint32_t first = 0; first < 4096; first += 64)
        {
            std::vector<std::uint8_t> block(128);
            for (int k = 0; k < 64; ++k)
            {
                block[std::size_t(2 * k)] = std::uint8_t(table[first + std::size_t(k)]);
                block[std::size_t(2 * k + 1)] = std::uint8_t(table[first + std::size_t(k)] >> 8);
            }
            ASSERT_EQ(h.Control(0x7C, colour, first, block), 0u);
        }
    }
}

void LightOn(Harness& h)
{
    std::vector<std::uint8_t> order(12, 0);
    PutLe32(order.data(), 12000);
    order[4] = 1; // with the infrared lamp
    ASSERT_EQ(h.Control(0x23, 0, 0, order), 0u);
    ASSERT_EQ(h.Control(0x20, 1), 0u);
    h.Wait(2000);
}

void Acquire(Harness& h, const Acquisition& acquisition)
{
    ASSERT_EQ(h.Control(0x05, 0, 0, PhotoRecord(acquisition)), 0u);
    ASSERT_EQ(h.Control(0x01, 0, 0), 0u);
    // A failed status read is not 0 either, so it keeps the loop going; the limit on rounds ends
    // it.
    for (int i = 0; i < 100000 && h.Word(0x04) != 0; ++i)
        h.Wait(1000);
    ASSERT_EQ(h.Word(0x04), 0u) << "the scan never ended";
}

namespace
{

// Sets the read position once, then reads chunks of at most 65536 bytes, each after the first
// marked as a continuation. The result has the full length even if a read fails, so callers can
// index it.
std::vector<std::uint8_t> ReadBytes(Harness& h, std::uint8_t channel, std::uint32_t location,
                                    std::size_t bytes)
{
    std::vector<std::uint8_t> data;
    EXPECT_EQ(h.Control(0x0E, channel, location), 0u);
    const std::uint8_t flag = channel == 1 ? 0x80 : 0x00;
    bool first = true;
    while (data.size() < bytes)
    {
        std::vector<std::uint8_t> chunk(std::min<std::size_t>(bytes - data.size(), 0x10000));
        EXPECT_EQ(h.Read(std::uint8_t(flag | (first ? 0 : 0x10)), chunk), 0u);
        data.insert(data.end(), chunk.begin(), chunk.end());
        first = false;
    }
    return data;
}

} // namespace

std::vector<std::uint32_t> ReadColour(Harness& h, std::uint32_t location, std::size_t words)
{
    const auto bytes = ReadBytes(h, 0, location, words * 4);
    std::vector<std::uint32_t> out(words);
    for (std::size_t i = 0; i < words; ++i)
        out[i] = Le32(bytes.data() + 4 * i);
    return out;
}

std::vector<std::uint8_t> ReadInfrared(Harness& h, std::uint32_t location, std::size_t bytes)
{
    return ReadBytes(h, 1, location, bytes);
}

std::vector<std::uint32_t> Realign(const std::vector<std::uint32_t>& words, std::uint32_t pixels, int f)
{
    const std::size_t lines = words.size() / pixels;
    std::vector<std::uint32_t> out;
    // Adding 2f on the left avoids an unsigned subtraction that would wrap when there are fewer
    // than 2f lines; the result is then empty.
    for (std::size_t line = 0; line + std::size_t(2 * f) < lines; ++line)
        for (std::uint32_t j = 0; j < pixels; ++j)
        {
            const std::uint32_t red = Red(words[(line + std::size_t(2 * f)) * pixels + j]);
            const std::uint32_t green = Green(words[(line + std::size_t(f)) * pixels + j]);
            const std::uint32_t blue = Blue(words[line * pixels + j]);
            out.push_back((red << 22) | (green << 12) | blue);
        }
    return out;
}

} // namespace simtest
