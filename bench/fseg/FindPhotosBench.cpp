// FSEG_find_photos on the tests' painted 36-exposure 135 prescan strip, with the
// driver's 135 switches (cropping and packer on), cutting included.
#include "CutterFixture.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_FindPhotos135(benchmark::State& state)
{
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(fsegtest::roll135(int(state.range(0)))).paint();
    const ALGImage image = strip.descriptor();
    const SFsegParamDecoup param = fsegtest::params135();
    FSEG_HANDLE handle = FSEG_create_context(&image);
    FSEG_use_auto_cropping(handle, 1);
    FSEG_use_photo_packer(handle, 1);
    int32_t count = 0;
    for (auto _ : state)
    {
        FSEG_find_photos(handle, &param);
        FSEG_get_photo_count(handle, &count);
        benchmark::DoNotOptimize(count);
    }
    FSEG_destroy_context(handle);
    state.counters["photos"] = count;
    state.counters["rows"] = strip.height();
}
BENCHMARK(BM_FindPhotos135)->Arg(36)->Unit(benchmark::kMillisecond);

} // namespace
