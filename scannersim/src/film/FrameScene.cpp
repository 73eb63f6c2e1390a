#include "film/FrameScene.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "RowClones.h"
#include "platform/seeded_random.h"

namespace scannersim::film
{
namespace
{

constexpr double kTextureAmplitude = 0.3;
constexpr double kTextureCyclesAcross = 40.0;
constexpr double kTextureCyclesAlong = 25.0;

// The across part of the gradient, slope x (v - 0.5), at columns v = v0 + k dv: the same for every row
// a scan reads through one picture, so each thread keeps the last few it computed.
const std::vector<double>& Across(double slope, double v0, double dv, int count)
{
    struct Entry
    {
        double slope = 0.0, v0 = 0.0, dv = 0.0;
        int count = -1;
        std::vector<double> values;
    };
    thread_local std::array<Entry, 8> entries;
    thread_local std::size_t next = 0;
    for (const Entry& entry : entries)
        if (entry.count == count && entry.slope == slope && entry.v0 == v0 && entry.dv == dv)
            return entry.values;
    Entry& entry = entries[next];
    next = (next + 1) % entries.size();
    entry.slope = slope;
    entry.v0 = v0;
    entry.dv = dv;
    entry.count = count;
    entry.values.resize(std::size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        entry.values[std::size_t(k)] = slope * (v0 + k * dv - 0.5);
    return entry.values;
}

// Triangle wave in -1..1 with period 1.
double triangle(double z)
{
    const double t = z - std::floor(z);
    return 4.0 * std::abs(t - 0.5) - 1.0;
}

// The gradient of a row: its level along plus each column's part across, as float densities; with
// negative densities raised to 0 when nothing else comes over them.
TQ_SIM_ROW_CLONES void GradientRow(double rowLevel, const double* across, int count, float* out)
{
    for (int k = 0; k < count; ++k)
        out[k] = float(rowLevel + across[k]);
}

TQ_SIM_ROW_CLONES void GradientRowAtLeastZero(double rowLevel, const double* across, int count, float* out)
{
    for (int k = 0; k < count; ++k)
        out[k] = std::max(float(rowLevel + across[k]), 0.0f);
}

TQ_SIM_ROW_CLONES void AtLeastZero(float* out, int count)
{
    for (int k = 0; k < count; ++k)
        out[k] = std::max(out[k], 0.0f);
}

TQ_SIM_ROW_CLONES void AddPatch(float* out, int first, int last, float add)
{
    for (int k = first; k < last; ++k)
        out[k] += add;
}

void AddTexturedPatch(float* out, int first, int last, float add, double v0, double dv, double u)
{
    for (int k = first; k < last; ++k)
    {
        out[k] += add;
        out[k] += float(kTextureAmplitude *
                        triangle((v0 + k * dv) * kTextureCyclesAcross + u * kTextureCyclesAlong));
    }
}

#if defined(TQ_SIM_AVX2)
// Four columns at a time, with the operations of the one above: the same values. Returns the column it
// stopped at.
TQ_SIM_AVX2 int AddTexturedPatchAvx2(float* out, int first, int last, float add, double v0, double dv,
                                     double u)
{
    const __m256d origin = _mm256_set1_pd(v0);
    const __m256d step = _mm256_set1_pd(dv);
    const __m256d across = _mm256_set1_pd(kTextureCyclesAcross);
    const __m256d along = _mm256_set1_pd(u * kTextureCyclesAlong);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d amplitude = _mm256_set1_pd(kTextureAmplitude);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m128 patch = _mm_set1_ps(add);
    int k = first;
    for (; k + 4 <= last; k += 4)
    {
        const __m256d column = _mm256_cvtepi32_pd(_mm_setr_epi32(k, k + 1, k + 2, k + 3));
        const __m256d z =
            _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(origin, _mm256_mul_pd(column, step)), across), along);
        const __m256d t = _mm256_sub_pd(z, _mm256_floor_pd(z));
        const __m256d wave =
            _mm256_sub_pd(_mm256_mul_pd(four, _mm256_andnot_pd(sign, _mm256_sub_pd(t, half))), one);
        const __m128 texture = _mm256_cvtpd_ps(_mm256_mul_pd(amplitude, wave));
        _mm_storeu_ps(out + k, _mm_add_ps(_mm_add_ps(_mm_loadu_ps(out + k), patch), texture));
    }
    return k;
}
#endif

void AddTexture(float* out, int first, int last, float add, double v0, double dv, double u)
{
#if defined(TQ_SIM_AVX2)
    if (SimHasAvx2())
        first = AddTexturedPatchAvx2(out, first, last, add, v0, dv, u);
#endif
    AddTexturedPatch(out, first, last, add, v0, dv, u);
}

// Merges [first, last) into sorted, disjoint spans.
void AddSpan(std::vector<std::pair<int, int>>& spans, int first, int last)
{
    if (first >= last)
        return;
    spans.emplace_back(first, last);
    std::sort(spans.begin(), spans.end());
    std::size_t kept = 0;
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first <= spans[kept].second)
            spans[kept].second = std::max(spans[kept].second, spans[i].second);
        else
            spans[++kept] = spans[i];
    spans.resize(kept + 1);
}

} // namespace

FrameScene::FrameScene(std::uint32_t seed, int index, bool neutral) : m_neutral(neutral)
{
    platform::SeededRandom random((std::uint64_t(seed) << 20) ^ std::uint64_t(index + 1),
                                  0xD1B54A32D192ED03ull);
    for (int c = 0; c < 3; ++c)
    {
        m_slopeU[c] = random.uniform(-0.3, 0.3);
        m_slopeV[c] = random.uniform(-0.3, 0.3);
    }
    // Four patches with hard edges, the last one textured; kept clear of the grey patch.
    for (int i = 0; i < 4; ++i)
    {
        Patch patch;
        patch.u0 = random.uniform(0.25, 0.7);
        patch.u1 = patch.u0 + random.uniform(0.1, 0.25);
        patch.v0 = random.uniform(0.05, 0.6);
        patch.v1 = patch.v0 + random.uniform(0.1, 0.35);
        for (auto& d : patch.density)
            d = float(random.uniform(-0.45, 0.45));
        patch.textured = i == 3;
        m_patches.push_back(patch);
    }
}

double FrameScene::at(int layer, double u, double v, double mean, double base) const
{
    float value = 0.0f;
    row(layer, u, v, 1.0, 1, mean, base, &value);
    return value;
}

void FrameScene::row(int layer, double u, double v0, double dv, int count, double mean, double base,
                     float* out) const
{
    const int c = layerOf(layer);
    const double rowLevel = mean + m_slopeU[c] * (u - 0.5);
    const std::vector<double>& across = Across(m_slopeV[c], v0, dv, count);
    const bool grey = u >= kGreyU0 && u < kGreyU1;
    const bool patched = std::any_of(m_patches.begin(), m_patches.end(),
                                     [u](const Patch& patch) { return u >= patch.u0 && u < patch.u1; });
    // Columns under no patch take the gradient alone, raised to 0: one pass for them, and for the whole
    // row where it crosses no patch. The patches' columns are drawn again beneath.
    GradientRowAtLeastZero(rowLevel, across.data(), count, out);
    if (!grey && !patched)
        return;

    // Columns k where v0 + k dv lies in [a, b).
    auto columns = [&](double a, double b, int& first, int& last)
    {
        if (dv > 0)
        {
            first = std::clamp(int(std::ceil((a - v0) / dv)), 0, count);
            last = std::clamp(int(std::ceil((b - v0) / dv)), 0, count);
        }
        else
        {
            first = 0;
            last = (v0 >= a && v0 < b) ? count : 0;
        }
    };
    thread_local std::vector<std::pair<int, int>> spans;
    spans.clear();
    int first = 0, last = 0;
    for (const Patch& patch : m_patches)
        if (u >= patch.u0 && u < patch.u1)
        {
            columns(patch.v0, patch.v1, first, last);
            AddSpan(spans, first, last);
        }
    int greyFirst = 0, greyLast = 0;
    if (grey)
    {
        columns(kGreyV0, kGreyV1, greyFirst, greyLast);
        AddSpan(spans, greyFirst, greyLast);
    }
    for (const auto& [from, to] : spans)
        GradientRow(rowLevel, across.data() + from, to - from, out + from);
    for (const Patch& patch : m_patches)
    {
        if (u < patch.u0 || u >= patch.u1)
            continue;
        columns(patch.v0, patch.v1, first, last);
        const float add = patch.density[std::size_t(c)];
        if (patch.textured)
            AddTexture(out, first, last, add, v0, dv, u);
        else
            AddPatch(out, first, last, add);
    }
    if (grey)
        std::fill(out + greyFirst, out + std::max(greyFirst, greyLast), float(base + kGreyPatchDensity));
    for (const auto& [from, to] : spans)
        AtLeastZero(out + from, to - from);
}

} // namespace scannersim::film
