#pragma once

#include "ScanBenchRoot.h"

#include "shell/DiagnosticInterface.h"

#include <hexwriter/HexWriter.h>

#include <scannersim/SimScanner.h>

#include <array>
#include <string>
#include <vector>

// Module firmware made for the test's own root: never the release names of real modules' files
// anywhere else.
inline std::string WriteModuleImage(const ScanBenchRoot& r, const std::string& name, std::uint8_t version,
                                    std::size_t size = 64)
{
    const std::string path = r.File("HEX/" + name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(hexwriter::write_file(path, {{0, hexwriter::module_image(size, version, version)}}));
    return path;
}

// A recognisable EEPROM for a module: what programming must keep.
inline std::array<std::uint8_t, 255> SomeEeprom(std::uint8_t seed)
{
    std::array<std::uint8_t, 255> content{};
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return content;
}

// The monitor commands with this number the simulator accepted, their value bytes in order.
inline std::vector<int> MonitorValues(const scannersim::SimScanner& sim, std::uint8_t command)
{
    std::vector<int> values;
    for (const auto& received : sim.Received())
        if (received.function == 0x1001 && received.result == 0 && received.block.size() > 3 &&
            received.block[2] == command)
            values.push_back(received.block[3]);
    return values;
}

// A progress bar that keeps its range and every position it was given.
class RecordingProgress final : public CProgressInterface
{
  public:
    void SetRange(int lower, int upper) override
    {
        low = lower;
        high = upper;
    }
    void GetRange(int& lower, int& upper) const override
    {
        lower = low;
        upper = high;
    }
    int SetPos(int position) override
    {
        const int previous = positions.empty() ? 0 : positions.back();
        positions.push_back(position);
        return previous;
    }
    int GetPos() const override { return positions.empty() ? 0 : positions.back(); }

    int low = -1;
    int high = -1;
    std::vector<int> positions;
};
