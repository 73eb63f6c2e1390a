#include "sim_escapes.h"

#include "testsupport/TempFolder.h"

#include <string>

// Simulator profiles (small INI files): a profile that loads makes a scanner
// that answers the escapes after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempFolder folder("tqfuzz");
    FuzzInput input(data, size);
    const auto text = input.takeBytes(input.take<std::uint16_t>());
    const std::string file = folder.write("scanner.ini", std::string(text.begin(), text.end()));
    scannersim::SimProfile profile;
    std::string error;
    if (!scannersim::LoadSimProfile(file, profile, error))
        return 0;
    std::uint64_t now = 0;
    scannersim::SimScanner scanner(profile, [&now] { return now; });
    run_escapes(scanner, now, input);
    return 0;
}
