#pragma once

#include "AnalyseBench.h"
#include "MoteurBench.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace codedxbench
{

// The two DX targets' names as the medium prompt shows them.
constexpr const char* kBottomTarget = "Color Target (interface 0.8mm to bottom)";
constexpr const char* kTopTarget = "Color Target (interface 0.8mm to top)";

// The diagnostic bench with the 135 carrier: the page's notifications go to the current test, as on the
// diagnostic page, each noted with the virtual time it came at, and every prescan takes the program's
// analysis.
class DxBench
{
  public:
    struct Notification
    {
        UINT message;
        std::uint64_t ms;
    };

    DxBench()
    {
        motor.bench.Serial();
        motor.bench.RouteToCurrentTest();
        auto route = motor.bench.route;
        motor.bench.route = [this, route](const MSG& message)
        {
            seen.push_back({message.message, platform::current_clock().nowMs()});
            route(message);
        };
    }

    // At the next medium prompt the operator loads this film of data/sim (none: he leaves the carrier
    // as it is), or cancels.
    void LoadAtPrompt(const std::string& film, bool ok = true)
    {
        motor.bench.op.reponsesMedia.push_back({ok, [this, film]
                                                {
                                                    if (!film.empty())
                                                        motor.bench.r.LoadFilm(film);
                                                }});
    }

    int Count(UINT message) const
    {
        return static_cast<int>(std::count_if(
            seen.begin(), seen.end(), [message](const Notification& n) { return n.message == message; }));
    }
    int Logged(const std::string& text) const
    {
        const std::vector<std::string> log = motor.bench.page.LogTexts();
        return static_cast<int>(std::count(log.begin(), log.end(), text));
    }
    DiagBench& Bench() { return motor.bench; }

    moteurbench::MotorBench motor{scannersim::SimCarrier::Film135};
    BenchAnalysis analyse{motor.bench};
    std::vector<Notification> seen;
};

} // namespace codedxbench
