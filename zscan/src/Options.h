#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zscan
{

// The analysis a run hands the driver with its prescans.
enum class AnalysisChoice
{
    FilmExposure,
    EyeTech,
    Orbel,
    None
};

// What the command line asks of a run. Values travel as the driver interface's own numbers.
struct Options
{
    std::string device;                // the scanner's name; empty: the first one found
    std::string film;                  // a film profile of the simulator; empty: the device's own
    bool highResolution = true;        // the scan resolution: high, else middle
    std::optional<int> media;          // 0 negative, 1 positive, 2 black and white; none: the film's
    std::string documentSize = "Auto"; // "Auto", "Manual" or a size the driver lists for the film
    std::filesystem::path output = "out";
    bool defectRemoval = false;
    std::string defectLibrary = "spk"; // the defect-removal library when on: spk or xspk
    AnalysisChoice analysis = AnalysisChoice::FilmExposure;
    bool help = false;
};

// Fills options from the arguments after the program name; false with a message naming the
// argument on anything it does not know. Each option takes its value as the next argument or
// after '='.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The usage text of the program.
std::string Usage();

} // namespace zscan
