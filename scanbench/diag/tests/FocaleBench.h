#pragma once

#include "MoteurBench.h"

#include <scannersim/SimLens.h>

#include "platform/message_pump.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace focalebench
{

// The diagnostic bench with the 135 carrier holding the focus test film, and an operator who acts at
// each pass of a procedure's loop (each time it lets the page breathe): turns the lens, presses Abort.
class FocusBench
{
  public:
    explicit FocusBench(const char* film = "135-focus") { motor.bench.r.LoadFilm(film); }

    // The lens as the operator leaves it: the CoeffG it gives (2000 at magnification 1) and, for each
    // cross (left, centre, right), the CoeffG where it is sharpest; the blur grows by `flou` pixels per
    // CoeffG away from there.
    void Lens(double coeffG, std::array<double, 3> nets, double flou = 0.06, double ratioIR = 1.0)
    {
        scannersim::SimLens lens;
        lens.magnification = coeffG / 2000.0;
        for (std::size_t k = 0; k < 3; ++k)
            lens.defocus[k] = std::fabs(coeffG - nets[k]) * flou;
        lens.infraredRatio = ratioIR;
        motor.Sim().SetLens(lens);
    }

    void Abort() { motor.bench.Test(motor.bench.Manager().Donne_TestCourant()).Abort(motor.bench.fenetre); }

    CDiagnostic& Run(int id) { return motor.Run(id); }
    bool Logged(const std::string& text) const { return motor.Logged(text); }
    std::vector<std::string> Log() const { return motor.bench.page.LogTexts(); }
    DiagBench& Bench() { return motor.bench; }

    moteurbench::MotorBench motor{scannersim::SimCarrier::Film135};
    // Called at each pass from 1.
    std::function<void(int)> operateur;
    static constexpr int kPassesMax = 400;
    int passes = 0;
    platform::ScopedThreadPump pompe{[this]
                                     {
                                         ++passes;
                                         if (operateur)
                                             operateur(passes);
                                         // A loop the script never stops is stopped, and fails its test.
                                         if (passes == kPassesMax)
                                         {
                                             ADD_FAILURE()
                                                 << "still running after " << kPassesMax << " passes";
                                             Abort();
                                         }
                                         return false;
                                     }};
};

} // namespace focalebench
