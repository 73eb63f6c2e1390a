#pragma once

#include "Options.h"

#include <chrono>
#include <ostream>

namespace zscan
{

// What a run writes and how long it waits for the driver.
struct HostSettings
{
    std::ostream& out;
    std::ostream& err;
    bool terminal = false;
    // A cycle that posts nothing for this long is given up, on the platform clock. A virtual clock
    // jumps to this deadline whenever the driver computes for long, so runs on one wait forever.
    std::chrono::milliseconds silence = std::chrono::minutes(5);
};

// One whole run of the host: loads the driver, scans the film into JPEG files as options say and
// prints each document with its file. Returns the exit status: 0 when every selected photo has
// its file, 1 on a failure (reported on err with the driver's text), 2 for bad options.
int RunHost(const Options& options, const HostSettings& settings);

} // namespace zscan
