/*
 * Times two ways of repairing one synthetic damaged frame, a defect-removal library loaded at run
 * time and OpenCV's inpainting, and scores both with the same error measure. The frame is painted
 * on first use and stays constant; each iteration repairs a copy of it, then compares the samples
 * under the painter's mask with the clean planes. Copying and scoring run while the timer is
 * paused, so the order of the pause and resume calls decides what is measured.
 */
#include "DefectRemovalHarness.h"

#include "LoadedSpk.h"

#include <cstdlib>
#include <sys/resource.h>

#ifdef TQ_BENCH_OPENCV
#include <opencv2/photo.hpp>
#endif

namespace defectbench
{

const defectpainter::PaintedFrame& paintedFrame()
{
    // Both benchmarks first get here with the timer paused, so the painting is not measured.
    static const defectpainter::PaintedFrame frame = []
    {
        defectpainter::PaintedFrame f(kWidth, kHeight, 2, -1);
        defectpainter::DamagePlan plan;
        plan.dustCount = 400;
        plan.scratchCount = 5;
        plan.scratchLengthMin = 300;
        plan.scratchLengthMax = 1500;
        plan.margin = 40;
        plan.seed = 2026;
        defectpainter::paintDamage(f, plan);
        return f;
    }();
    return frame;
}

double meanErrorInsideDefects(const defectpainter::PaintedFrame& painted, const std::vector<uint16_t>& planes)
{
    const size_t plane = size_t(painted.width()) * size_t(painted.height());
    double sum = 0;
    size_t count = 0;
    // Planes lie one after another: with 5400 x 3600 = 19,440,000 pixels, pixel 10 of the third
    // plane is sample 38,880,010.
    for (size_t i = 0; i < plane; ++i)
        if (painted.mask()[i])
            for (size_t k = 0; k < 3; ++k)
            {
                sum += std::abs(int(planes[k * plane + i]) - int(painted.cleanPlanes()[k * plane + i]));
                ++count;
            }
    // The divisor counts samples, three per masked pixel; an empty mask gives 0 instead of a
    // division by zero.
    return count ? sum / double(count) : 0.0;
}

#ifdef TQ_BENCH_OPENCV
bool openCvAvailable()
{
    return true;
}

void openCvInpaint(std::vector<uint16_t>& planes, const defectpainter::PaintedFrame& painted)
{
    const int w = painted.width();
    const int h = painted.height();
    cv::Mat mask(h, w, CV_8UC1, const_cast<uint8_t*>(painted.mask().data()));
    for (int k = 0; k < 3; ++k)
    {
        cv::Mat plane(h, w, CV_16UC1, planes.data() + size_t(k) * size_t(w) * size_t(h));
        cv::Mat repaired;
        cv::inpaint(plane, mask, repaired, 3, cv::INPAINT_TELEA);
        // Size and type match, so copyTo writes into the caller's planes instead of allocating a
        // new buffer.
        repaired.copyTo(plane);
    }
}
#else
bool openCvAvailable()
{
    return false;
}

void openCvInpaint(std::vector<uint16_t>&, const defectpainter::PaintedFrame&) {}
#endif

namespace
{

long minorFaults()
{
    // The count is cumulative for the whole process, all threads included, so only the difference
    // of two readings is useful.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

void findAndRemoveThroughInterface(benchmark::State& state, const char* libraryPath)
{
    spktest::LoadedLibrary library(libraryPath);
    spktest::SpkApi api;
    if (!library.loaded() || !spktest::bindSpk(library, api))
    {
        state.SkipWithError("library not loaded");
        return;
    }
    double error = 0;
    long faultsAfterFirst = 0;
    int photos = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The score is read back from this copy's damaged planes, so the copy must outlive the
        // context that works on it.
        defectpainter::PaintedFrame frame = paintedFrame();
        ALGImage rgb = frame.colourDescriptor();
        ALGImage ir = frame.infraredDescriptor();
        SPK_HANDLE context = api.create_context(&rgb, &ir);
        api.set_config_file_path(context, "/nonexistent-folder/");
        api.set_FC_type(context, 4);
        const long faults = minorFaults();
        state.ResumeTiming();
        api.find_and_remove_defects(context);
        state.PauseTiming();
        // The first photo takes the library's working memory; the next ones should reuse it.
        if (photos++ > 0)
            faultsAfterFirst += minorFaults() - faults;
        api.destroy_context(context);
        error = meanErrorInsideDefects(frame, frame.damagedPlanes());
        state.ResumeTiming();
    }
    state.counters["mean_abs_error"] = error;
    state.counters["defects"] = double(paintedFrame().defects().size());
    // The first photo adds no faults, so three iterations are averaged over two; a single one
    // leaves the counter out.
    if (photos > 1)
        state.counters["faults_per_photo_after_first"] = double(faultsAfterFirst) / (photos - 1);
}

void openCvInpaintBenchmark(benchmark::State& state)
{
    if (!openCvAvailable())
    {
        state.SkipWithError("OpenCV's photo module was not found when the benchmarks were built "
                            "(make bench installs it)");
        return;
    }
    double error = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<uint16_t> planes = paintedFrame().damagedPlanes();
        state.ResumeTiming();
        openCvInpaint(planes, paintedFrame());
        state.PauseTiming();
        // Overwritten each time: the counter reports the last iteration's error, not an average.
        error = meanErrorInsideDefects(paintedFrame(), planes);
        state.ResumeTiming();
    }
    state.counters["mean_abs_error"] = error;
}

} // namespace defectbench
