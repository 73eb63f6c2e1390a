// The bench panel: what the person at the bench does by hand to the simulated scanner, from a file
// he edits while it runs.
#include <scannersim/SimScanner.h>

#include "BenchPanel.h"
#include "FilmLookup.h"
#include "ProfileValues.h"

#include <cstdio>

namespace scannersim
{
namespace
{

// In the order they act: the carrier goes in before its film, the film before its cartridge.
const std::vector<std::string> kKeys{"Carrier",    "Film",          "FilmPresent", "Cartridge",
                                     "ScsiSwitch", "JamSensorOpen", "ApsGateOpen"};

} // namespace

void SimScanner::ReadBenchPanel()
{
    std::lock_guard lock(panelMutex_);
    std::string problems;
    const auto changes = panel_->TakeChanges("Bench", kKeys, problems);
    if (!changes)
        return;
    const auto refuse = [&](const std::string& key, const std::string& why)
    {
        if (!problems.empty())
            problems += "; ";
        problems += panel_->File().string() + ": [Bench] " + key + ": " + why + ", left as it was";
    };
    for (const auto& [key, value] : *changes)
    {
        bool flag = false;
        std::uint32_t number = 0;
        SimCarrier carrier = SimCarrier::None;
        if (key == "Carrier")
        {
            if (ParseCarrier(value, carrier))
                InsertCarrier(carrier);
            else
                refuse(key, "invalid value");
        }
        else if (key == "Film")
        {
            FilmProfile film;
            std::string message;
            if (FindFilm(value, panel_->File().parent_path(), film, message))
                LoadFilm(film);
            else
                refuse(key, message);
        }
        else if (key == "ScsiSwitch")
        {
            if (ParseNumber(value, number) && number <= 255)
                SetScsiSwitch(std::uint8_t(number));
            else
                refuse(key, "invalid value");
        }
        else if (!ParseFlag(value, flag))
            refuse(key, "invalid value");
        else if (key == "FilmPresent")
            SetFilmPresent(flag);
        else if (key == "Cartridge")
            SetCartridge(flag);
        else if (key == "JamSensorOpen")
            SetJamSensorOpen(flag);
        else
            SetApsGateOpen(flag);
    }
    // The person at the bench sees it where he started the program.
    if (!problems.empty() && problems != panelError_)
        std::fprintf(stderr, "bench panel: %s\n", problems.c_str());
    panelError_ = std::move(problems);
}

std::string SimScanner::BenchPanelError() const
{
    std::lock_guard lock(panelMutex_);
    return panelError_;
}

} // namespace scannersim
