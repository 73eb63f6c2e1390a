#pragma once

#include "fuzz_input.h"

#include "scannersim/SimScanner.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// One escape call to the simulated scanner as a fuzz input gives it: the
// function (0x1001 + n), the block, the data length and the data sent, and
// the milliseconds the clock moves on before it. Seeds write this record
// followed by inSize block bytes and dataCount data bytes.
#pragma pack(push, 1)
struct EscapeHead
{
    std::uint8_t function = 0;
    std::uint8_t inSize = 0;
    std::uint16_t outSize = 0;
    std::uint8_t dataCount = 0;
    std::uint16_t advanceMs = 0;
};
#pragma pack(pop)

// Sends escapes until the input runs out (at most a few dozen), on a clock
// that only moves when the input says.
inline void run_escapes(scannersim::SimScanner& scanner, std::uint64_t& now, FuzzInput& input)
{
    for (int n = 0; n < 48 && input.remaining() >= sizeof(EscapeHead); ++n)
    {
        const auto head = input.take<EscapeHead>();
        now += head.advanceMs;
        const auto block = input.takeBytes(head.inSize % 33);
        const auto sent = input.takeBytes(head.dataCount);
        std::vector<std::uint8_t> out(head.outSize);
        std::copy_n(sent.begin(), std::min(sent.size(), out.size()), out.begin());
        std::uint32_t returned = 0;
        scanner.Escape(0x1001u + head.function % 5, block.empty() ? nullptr : block.data(),
                       static_cast<std::uint32_t>(block.size()), out.empty() ? nullptr : out.data(),
                       static_cast<std::uint32_t>(out.size()), &returned);
        if (returned > out.size())
            fuzz_finding("an escape returned more bytes than asked");
    }
}
