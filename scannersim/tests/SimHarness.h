/*
 * Lays out command, read and monitor blocks byte by byte and hands them to a SimScanner, each with
 * a data buffer whose size is also the length written in the block. Numbers in the 16-byte blocks
 * are big-endian while the words in data buffers are little-endian, hence two sets of byte
 * helpers. The simulator asks the harness for the time through a callback, so time passes only
 * when a test moves the clock between calls.
 */
#pragma once
// Builds protocol blocks from their byte layouts and drives a simulator on a hand-moved clock.

#include <scannersim/SimScanner.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace simtest
{

using Block16 = std::array<std::uint8_t, 16>;
using Block6 = std::array<std::uint8_t, 6>;

inline void PutBe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

inline std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Bytes not set here stay zero. param2 fills bytes 6 to 9 and length bytes 10 to 13, so a length
// of 4096 is stored as 00 00 10 00.
inline Block16 CommandBlock(std::uint8_t kind, std::uint8_t command, std::uint8_t param1,
                            std::uint32_t param2, std::uint32_t length)
{
    Block16 b{};
    b[0] = kind;
    b[2] = command;
    b[3] = param1;
    PutBe32(&b[6], param2);
    PutBe32(&b[10], length);
    return b;
}

inline Block16 ReadBlock(std::uint8_t flags, std::uint32_t length)
{
    Block16 b{};
    b[0] = 0x88;
    b[2] = flags;
    PutBe32(&b[10], length);
    return b;
}

// The length has a single byte here, so only its low eight bits are kept.
inline Block6 MonitorBlock(std::uint8_t command, std::uint8_t value, std::uint32_t length)
{
    return {0x02, 0x00, command, value, std::uint8_t(length & 0xFF), 0x00};
}

// Program line: big-endian address and count, then the bytes.
inline std::vector<std::uint8_t> ProgramLine(std::uint32_t address, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> line(8 + bytes.size());
    PutBe32(line.data(), address);
    PutBe32(line.data() + 4, std::uint32_t(bytes.size()));
    std::memcpy(line.data() + 8, bytes.data(), bytes.size());
    return line;
}

class Harness
{
  public:
    // The callback holds this object's address, so a harness has to stay where it was built.
    explicit Harness(scannersim::SimProfile profile = Running())
        : now(1000), sim(std::make_unique<scannersim::SimScanner>(profile, [this] { return now; }))
    {
    }

    static scannersim::SimProfile Running()
    {
        scannersim::SimProfile p;
        p.booted = true;
        return p;
    }

    static scannersim::SimProfile PoweredOn() { return scannersim::SimProfile{}; }

    // The data is taken by value, so the simulator works on a copy and the caller's bytes stay as
    // they were. Without data it gets a null pointer and length 0.
    std::uint32_t Control(std::uint8_t command, std::uint8_t p1 = 0, std::uint32_t p2 = 0,
                          std::vector<std::uint8_t> data = {})
    {
        const auto block = CommandBlock(0x8B, command, p1, p2, std::uint32_t(data.size()));
        return sim->Escape(0x1002, block.data(), 16, data.empty() ? nullptr : data.data(),
                           std::uint32_t(data.size()), nullptr);
    }

    // The caller sizes out beforehand: that size is the number of bytes asked for.
    std::uint32_t Status(std::uint8_t command, std::uint8_t p1, std::uint32_t p2,
                         std::vector<std::uint8_t>& out)
    {
        const auto block = CommandBlock(0x89, command, p1, p2, std::uint32_t(out.size()));
        return sim->Escape(0x1003, block.data(), 16, out.empty() ? nullptr : out.data(),
                           std::uint32_t(out.size()), nullptr);
    }

    // A 4-byte status answer; 0xDEADBEEF when the exchange failed.
    std::uint32_t Word(std::uint8_t command, std::uint8_t p1 = 0, std::uint32_t p2 = 0)
    {
        std::vector<std::uint8_t> out(4);
        return Status(command, p1, p2, out) == 0 ? Le32(out.data()) : 0xDEADBEEF;
    }

    std::uint32_t Monitor(std::uint8_t command, std::uint8_t value, std::vector<std::uint8_t> data = {})
    {
        const auto block = MonitorBlock(command, value, std::uint32_t(data.size()));
        return sim->Escape(0x1001, block.data(), 6, data.empty() ? nullptr : data.data(),
                           std::uint32_t(data.size()), nullptr);
    }

    std::uint32_t Read(std::uint8_t flags, std::vector<std::uint8_t>& out)
    {
        const auto block = ReadBlock(flags, std::uint32_t(out.size()));
        return sim->Escape(0x1003, block.data(), 16, out.data(), std::uint32_t(out.size()), nullptr);
    }

    // Calls nothing in the simulator, which notices the new time when it next asks for it.
    void Wait(std::uint64_t ms) { now += ms; }

    // Declared before sim so that it already holds 1000 if the simulator asks for the time while
    // being built.
    std::uint64_t now;
    std::unique_ptr<scannersim::SimScanner> sim;
};

} // namespace simtest
