/*
 * Times adding lines to a flash dialog's log that is already full, with the dialog created or not.
 * The log is filled to its cap before the timing, so every timed line meets a full list and none
 * is a cheaper append to a growing one.
 */
#include "shell/FlashDial.h"
#include "shell/LogListBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr int kLignesAjoutees = 100'000;

// A flash transfer's log: the dialog keeps 5000 lines, dropping the oldest for
// each new one, and redraws after every line.
void FlashLogAtItsCap(benchmark::State& state, bool shown)
{
    CFlashDial dialog;
    if (shown)
        dialog.Create();
    CDiagnosticInterface& display = dialog;
    for (int i = 0; i < CDiagnosticInterface::kMaxLignesLog; ++i)
        display.AddLogLine("Copying Parametres\\scanbench_diag.ini to the flash file area");
    const std::string line = "Block 0x0001F400 written\tchecksum 0x5A3C\tOK";
    for (auto _ : state)
    {
        for (int i = 0; i < kLignesAjoutees; ++i)
            display.AddLogLine(line.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kLignesAjoutees);
    // The count must still equal the cap after all the additions; a longer or shorter log marks
    // the run as failed.
    if (dialog.Donne_Log().GetCount() != CDiagnosticInterface::kMaxLignesLog)
        state.SkipWithError("the log left its cap");
}

void BM_FlashLogShown(benchmark::State& state)
{
    FlashLogAtItsCap(state, true);
}

void BM_FlashLogHidden(benchmark::State& state)
{
    FlashLogAtItsCap(state, false);
}

// One iteration already adds 100000 lines, so the count is fixed at one instead of being chosen by
// the library.
BENCHMARK(BM_FlashLogShown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashLogHidden)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
