#pragma once

#include "AnalyseBench.h"
#include "MoteurBench.h"

#include "platform/clock.h"

#include <chrono>
#include <string>
#include <vector>

namespace cartouchebench
{

// The diagnostic bench with the APS carrier, its acting box and the test's constants; the page's
// notifications go to the current test, as on the diagnostic page, and every prescan takes the
// program's analysis.
class CartridgeBench
{
  public:
    CartridgeBench()
    {
        motor.bench.Serial();
        motor.bench.RouteToCurrentTest();
    }

    // At the next medium prompt the operator inserts this reference cartridge of data/sim (none: he
    // inserts nothing), or cancels.
    void InsertAtPrompt(const std::string& film, bool ok = true)
    {
        motor.bench.op.reponsesMedia.push_back({ok, [this, film]
                                                {
                                                    if (film.empty())
                                                        return;
                                                    motor.bench.r.LoadFilm(film);
                                                    motor.Sim().SetCartridge(true);
                                                }});
    }

    CDiagnostic& RunToTheEnd(int id) { return motor.RunToTheEnd(id); }

    std::vector<std::string> Log() const { return motor.bench.page.LogTexts(); }
    bool Logged(const std::string& text) const { return motor.Logged(text); }
    DiagBench& Bench() { return motor.bench; }

    moteurbench::MotorBench motor{scannersim::SimCarrier::Aps};
    BenchAnalysis analyse{motor.bench};
};

} // namespace cartouchebench
