#include "sim_escapes.h"

// Command blocks of the scanner protocol sent to the simulated scanner, which
// decodes them byte by byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    scannersim::SimProfile profile;
    profile.booted = input.takeBool();
    std::uint64_t now = 0;
    scannersim::SimScanner scanner(profile, [&now] { return now; });
    run_escapes(scanner, now, input);
    return 0;
}
