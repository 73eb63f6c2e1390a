/*
 * Computes a scan line's output from film densities. Construction folds lamp, gains and the CCD's
 * pixel variations into a dark row and a response row per layer, and flattens the shared tables
 * into arrays indexed by pixel and by level. A density then picks a transmission entry, is scaled
 * by the response, added to the dark level and clipped to 12 bits, and the result is packed,
 * written as a byte or summed. The wide loops take eight or four pixels at once and leave the rest
 * to a narrower loop, so their arithmetic must stay identical.
 */
#include "LineExposure.h"

#include "RowClones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scannersim
{
namespace
{

// A power of two, so the step and its reciprocal 512 are exact in float and the scaling adds no
// error of its own.
constexpr double kDensityStep = 1.0 / 512.0;
constexpr int kTransmissionEntries = 4096; // densities 0 to 8
constexpr int kLevels = 4096;              // 12-bit converter

// Held in place, never freed: a scanner's thread may still expose a line while the program exits.
const float* TransmissionTable()
{
    // The language runs this initialiser once even when several threads arrive together; later
    // calls only read the table.
    static const std::array<float, kTransmissionEntries> table = []
    {
        std::array<float, kTransmissionEntries> t{};
        for (int i = 0; i < kTransmissionEntries; ++i)
            t[std::size_t(i)] = float(std::pow(10.0, -i * kDensityStep));
        return t;
    }();
    return table.data();
}

// Rounds to the nearest entry by adding a half before truncating: density 0.3 gives 153.6 + 0.5 =
// 154.1, so entry 154. Negative densities read as clear film, and those past the table read its
// last entry.
int TransmissionIndex(float density)
{
    return std::clamp(int(density * (1.0f / float(kDensityStep)) + 0.5f), 0, kTransmissionEntries - 1);
}

// The converter's 12-bit level of light through film of this density.
std::uint16_t Level(float dark, float response, const float* transmission, float density)
{
    // With dark 100 and response 3000, density 0.3 reads entry 154, about 0.5003, and gives about
    // 1600.9. The conversion drops the fraction, so the level is 1600; the wide paths truncate
    // likewise.
    const float level = dark + response * transmission[TransmissionIndex(density)];
    return std::uint16_t(std::clamp(level, 0.0f, 4095.0f));
}

// What a colour line's pixels read and the memo they update.
struct ColourPass
{
    // The arrays of three run red, green, blue. Their rows are indexed by line pixel, except bits,
    // which is indexed by the level left after the black level is taken off.
    const float* densities[3];
    const float* dark[3];
    const float* response[3];
    const std::int32_t* black[3];
    const std::uint32_t* bits[3];
    std::int32_t* memoIndex[3];
    std::uint32_t* memoBits[3];
    std::int32_t* memoGreen;
    const float* transmission;
    std::uint8_t* out;
};

#if defined(TQ_SIM_AVX2)
// Eight pixels at a time on processors that have it, with the operations of the four-pixel path: the
// same bytes. A colour's entries change at a few places of a line only, where its density crosses a
// step of the table, and those places move along from line to line: a first pass finds the groups of
// eight pixels whose entries changed, a second looks up only theirs, a third packs the words, so no
// branch waits on the data. Returns the pixels done.
TQ_SIM_AVX2 std::uint32_t ColourPixelsAvx2(const ColourPass& p, std::uint32_t pixels,
                                           std::vector<std::uint8_t>& changed)
{
    const __m256 zero = _mm256_setzero_ps();
    // Serves two clamps: the last transmission entry and the highest 12-bit level are both 4095.
    const __m256 top = _mm256_set1_ps(4095.0f);
    const __m256 step = _mm256_set1_ps(1.0f / float(kDensityStep));
    const __m256 half = _mm256_set1_ps(0.5f);
    // Up to seven pixels remain for the caller's loops: 1003 pixels make 125 groups, 1000 pixels
    // are done here and 3 are left.
    const std::uint32_t groups = pixels / 8;
    // A byte a group, padded to whole 32-group blocks with unchanged ones.
    changed.assign(std::size_t(groups + 31) / 32 * 32, 0);
    for (std::size_t c = 0; c < 3; ++c)
    {
        std::int32_t* memoIndex = p.memoIndex[c];
        for (std::uint32_t g = 0; g < groups; ++g)
        {
            auto* memo = reinterpret_cast<__m256i*>(memoIndex + 8 * g);
            const __m256 scaled =
                _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(p.densities[c] + 8 * g), step), half);
            // Clamped before the conversion, where TransmissionIndex clamps after it; both give
            // the same entry, as truncation is towards zero.
            const __m256i index = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(scaled, zero), top));
            // The xor is all zero only when the eight entries equal those of the line before, and
            // testz turns that into a flag of 0 or 1.
            const __m256i differ = _mm256_xor_si256(index, _mm256_loadu_si256(memo));
            changed[g] = std::uint8_t(!_mm256_testz_si256(differ, differ));
            // Stored without a test, since rewriting equal entries changes nothing and a branch
            // would cost more.
            _mm256_storeu_si256(memo, index);
        }
        for (std::size_t block = 0; block < changed.size(); block += 32)
        {
            const __m256i flags =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(changed.data() + block));
            // The compare marks unchanged groups, so the mask is inverted to leave one set bit per
            // changed group. The padding bytes are 0 and therefore yield no bits past the last
            // real group.
            auto bits =
                ~std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(flags, _mm256_setzero_si256())));
            // Each round clears the lowest set bit, so the loop runs once per changed group and
            // not at all for an unchanged block.
            for (; bits != 0; bits &= bits - 1)
            {
                // Group number times eight gives the first pixel: bit 5 in the block starting at
                // 32 is group 37, pixel 296.
                const std::size_t j = 8 * (block + std::size_t(__builtin_ctz(bits)));
                const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(memoIndex + j));
                // Loads one by one: the processors' gathers are slower here.
                alignas(32) std::int32_t lanes[8];
                alignas(32) float found[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), index);
                for (int l = 0; l < 8; ++l)
                    found[l] = p.transmission[lanes[l]];
                const __m256 through = _mm256_load_ps(found);
                const __m256 level =
                    _mm256_add_ps(_mm256_loadu_ps(p.dark[c] + j),
                                  _mm256_mul_ps(_mm256_loadu_ps(p.response[c] + j), through));
                __m256i raw = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(level, zero), top));
                // The green level is kept before the black level is subtracted, because
                // GreenLevelSum must match LevelSum, which sums unsubtracted levels.
                if (c == 1)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.memoGreen + j), raw);
                raw = _mm256_sub_epi32(raw,
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.black[c] + j)));
                // Zeroes the lanes that went negative, the same as max(0, raw - black), so the
                // lookup below stays within 0 to 4095.
                raw = _mm256_and_si256(raw, _mm256_cmpgt_epi32(raw, _mm256_setzero_si256()));
                _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), raw);
                for (int l = 0; l < 8; ++l)
                    p.memoBits[c][j + std::size_t(l)] = p.bits[c][lanes[l]];
            }
        }
    }
    // The words mostly go straight to a reader's large buffer, read again only once a whole picture is
    // in: written around the caches where the buffer lets them be.
    const bool stream = reinterpret_cast<std::uintptr_t>(p.out) % 32 == 0;
    // Runs over all groups, changed or not: the memo now holds current bits for each of them, and
    // the output buffer may be a new one.
    for (std::uint32_t j = 0; j < 8 * groups; j += 8)
    {
        const __m256i red = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.memoBits[0] + j));
        const __m256i green = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.memoBits[1] + j));
        const __m256i blue = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.memoBits[2] + j));
        // Little-endian words, as the scanner sends them.
        const __m256i words = _mm256_or_si256(_mm256_or_si256(red, green), blue);
        // Streaming stores need a 32-byte aligned address. Each round advances 32 bytes, so
        // testing the start of the buffer covers the whole line.
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(p.out + 4 * j), words);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.out + 4 * j), words);
    }
    // Streaming stores are weakly ordered; the fence makes them visible before later stores, such
    // as a flag telling another thread that the line is ready.
    if (stream)
        _mm_sfence();
    return 8 * groups;
}

// A layer's 12-bit levels eight pixels at a time, as Level gives them: written as infrared bytes, or
// summed. Returns the pixels done.
TQ_SIM_AVX2 std::uint32_t LevelsAvx2(const float* densities, const float* dark, const float* response,
                                     const float* transmission, std::uint32_t pixels, std::uint8_t* bytes,
                                     std::uint64_t* sum)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 top = _mm256_set1_ps(4095.0f);
    const __m256 step = _mm256_set1_ps(1.0f / float(kDensityStep));
    const __m256 half = _mm256_set1_ps(0.5f);
    // Four 64-bit lanes, so the widened 12-bit levels can be added up along a line without
    // overflow.
    __m256i total = _mm256_setzero_si256();
    alignas(32) std::int32_t lanes[8];
    alignas(32) float found[8];
    std::uint32_t j = 0;
    for (; j + 8 <= pixels; j += 8)
    {
        const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(densities + j), step), half);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes),
                           _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(scaled, zero), top)));
        for (int l = 0; l < 8; ++l)
            found[l] = transmission[lanes[l]];
        const __m256 level = _mm256_add_ps(
            _mm256_loadu_ps(dark + j), _mm256_mul_ps(_mm256_loadu_ps(response + j), _mm256_load_ps(found)));
        const __m256i raw = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(level, zero), top));
        // A call does one or the other: with bytes given, the total stays 0.
        if (bytes)
        {
            // The top 8 of the 12 bits.
            const __m256i high = _mm256_srli_epi32(raw, 4);
            // Joining the two 128-bit halves here keeps the pixels in order; a 256-bit pack would
            // interleave them.
            const __m128i words =
                _mm_packus_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
            // Writes exactly eight bytes, so the last group does not run past the end of the row.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + j), _mm_packus_epi16(words, words));
        }
        else
            total = _mm256_add_epi64(
                total, _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(raw)),
                                        _mm256_cvtepi32_epi64(_mm256_extracti128_si256(raw, 1))));
    }
    if (sum)
    {
        alignas(32) std::uint64_t parts[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(parts), total);
        *sum += parts[0] + parts[1] + parts[2] + parts[3];
    }
    return j;
}

#endif

} // namespace

// Needs a non-null CCD model, used only during construction; the tables are kept by shared
// ownership and may be null. The averaging per bin happens here once, so the line methods never go
// back to single CCD pixels.
LineExposure::LineExposure(const Setup& setup) : m_pixels(setup.pixels), m_tables(setup.tables)
{
    const CcdModel& ccd = *setup.ccd;
    // At least 1, as the sums below are divided by it.
    const int bin = std::max(setup.bin, 1);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        // The infrared layer has its own lamp and log register, and no converter gain.
        const bool infrared = layer == 3;
        const std::uint32_t log = setup.timings[std::size_t(4 + layer)];
        // Unsigned registers, so the order is tested before subtracting: an end of 1000 and a log
        // of 400 integrate for 600, while a log at or past the end gives no light rather than a
        // huge wrapped value.
        const double integration = setup.timings[9] > log ? double(setup.timings[9] - log) : 0.0;
        // Infrared has no entry among the six gain and offset codes; the 1 is a valid placeholder
        // index that the infrared branches below never read.
        const int converter = infrared ? 1 : layer;
        // Unlit layers still get their dark row, so they read dark levels rather than nothing.
        const bool lit = setup.millivolt > 0 && (!infrared || setup.infraredLamp);
        const double light =
            lit ? CcdModel::Light(setup.millivolt,
                                  infrared ? 0 : setup.gains[std::size_t(converter)] & 0xFFFF, infrared)
                : 0.0;
        const double dark =
            CcdModel::DarkLevel(infrared ? 0 : setup.gains[std::size_t(3 + converter)] & 0xFFFF,
                                setup.linePeriod) +
            (infrared ? 0.0 : setup.blackShift[std::size_t(layer)]);
        auto& darkRow = m_dark[std::size_t(layer)];
        auto& responseRow = m_response[std::size_t(layer)];
        darkRow.resize(m_pixels);
        responseRow.resize(m_pixels);
        for (std::uint32_t j = 0; j < m_pixels; ++j)
        {
            double darkSum = 0.0;
            double responseSum = 0.0;
            for (int k = 0; k < bin; ++k)
            {
                // With first pixel 100 and bin 8, line pixel 2 gathers CCD pixels 116 to 123.
                const int x = setup.firstPixel + int(j) * bin + k;
                // An opening takes precedence over the carrier's own transmission, and an empty
                // function means there are none.
                const double through = setup.open && setup.open(x) ? 1.0 : ccd.Transmission(x);
                darkSum += dark + ccd.Dsnu(layer, x);
                responseSum += integration * light * ccd.Prnu(layer, x) * through;
            }
            darkRow[j] = float(darkSum / bin);
            responseRow[j] = float(responseSum / bin);
        }
    }
    PrepareLines();
}

// Does the bounds checks of Pack once, so the line loops can index by pixel and level without
// testing table sizes. Without tables the rows stay empty, and ColourLine returns before touching
// them.
void LineExposure::PrepareLines()
{
    const SramTables* tables = m_tables.get();
    if (!tables)
        return;
    // Cuts 16-bit table values to 10, 10 and 12 bits: 0x8000 becomes 512 for red and green and
    // 2048 for blue.
    static constexpr int kShift[3] = {6, 6, 4};
    for (std::size_t c = 0; c < 3; ++c)
    {
        const auto& black = (*tables)[4 + c];
        auto& blackRow = m_black[c];
        blackRow.assign(m_pixels, 0);
        // Copies no more than the shorter length; pixels past the table keep a black level of 0.
        std::copy_n(black.begin(), std::min<std::size_t>(black.size(), m_pixels), blackRow.begin());
        const auto& lut = (*tables)[c];
        auto& bits = m_bits[c];
        bits.assign(kLevels, 0);
        for (std::size_t level = 0; level < std::min<std::size_t>(lut.size(), kLevels); ++level)
        {
            const std::uint32_t value = std::uint32_t(lut[level] >> kShift[c]);
            // Red fills bits 22 to 31, green 12 to 21 and blue 0 to 11. The fields do not overlap,
            // so a word is just the OR of three lookups.
            bits[level] = c == 0 ? value << 22 : c == 1 ? value << 12 : value & 0xFFF;
        }
    }
}

// Each density row must hold Pixels() values and the output four bytes a pixel. The memo is
// checked by size only: one filled under another exposure of equal width would return word bits
// made with that exposure's dark levels, response and tables, so a new exposure needs a fresh
// memo.
void LineExposure::ColourLine(const float* red, const float* green, const float* blue, std::uint8_t* out,
                              ColourMemo& memo) const
{
    if (!m_tables)
    {
        std::fill_n(out, std::size_t(m_pixels) * 4, 0);
        return;
    }
    for (std::size_t c = 0; c < 3; ++c)
        if (memo.index[c].size() != m_pixels)
        {
            // No density maps to entry -1, so the first line looks up every pixel of the wide
            // paths and fills their bits and green levels.
            memo.index[c].assign(m_pixels, -1);
            memo.bits[c].assign(m_pixels, 0);
        }
    // Keeps the levels of earlier lines, which still hold wherever the transmission entry has not
    // changed.
    memo.green.resize(m_pixels);
    const float* transmission = TransmissionTable();
    const float* densities[3] = {red, green, blue};
    ColourPass pass{};
    for (std::size_t c = 0; c < 3; ++c)
    {
        pass.densities[c] = densities[c];
        pass.dark[c] = m_dark[c].data();
        pass.response[c] = m_response[c].data();
        pass.black[c] = m_black[c].data();
        pass.bits[c] = m_bits[c].data();
        pass.memoIndex[c] = memo.index[c].data();
        pass.memoBits[c] = memo.bits[c].data();
    }
    pass.memoGreen = memo.green.data();
    pass.transmission = transmission;
    pass.out = out;
    std::uint32_t j = 0;
#if defined(TQ_SIM_AVX2)
    // Chosen at run time, since the processor may lack the instructions even where the build
    // includes them.
    if (SimHasAvx2())
        j = ColourPixelsAvx2(pass, m_pixels, memo.changed);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, with the very operations of the pixel-by-pixel path: the same bytes.
    const __m128 zero = _mm_setzero_ps();
    const __m128 top = _mm_set1_ps(4095.0f);
    const __m128 step = _mm_set1_ps(1.0f / float(kDensityStep));
    const __m128 half = _mm_set1_ps(0.5f);
    alignas(16) std::int32_t lanes[4];
    // Continues where the eight-pixel pass stopped, or starts at 0 if it did not run.
    for (; j + 4 <= m_pixels; j += 4)
    {
        __m128i word = _mm_setzero_si128();
        for (std::size_t c = 0; c < 3; ++c)
        {
            auto* memoIndex = reinterpret_cast<__m128i*>(memo.index[c].data() + j);
            auto* memoBits = reinterpret_cast<__m128i*>(memo.bits[c].data() + j);
            const __m128 scaled = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(densities[c] + j), step), half);
            const __m128i index = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, zero), top));
            // All sixteen mask bits set means the four entries are unchanged; their stored bits
            // are reused, and the green levels in the memo remain right as well.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(index, _mm_loadu_si128(memoIndex))) == 0xFFFF)
            {
                word = _mm_or_si128(word, _mm_loadu_si128(memoBits));
                continue;
            }
            _mm_storeu_si128(memoIndex, index);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), index);
            const __m128 through = _mm_setr_ps(transmission[lanes[0]], transmission[lanes[1]],
                                               transmission[lanes[2]], transmission[lanes[3]]);
            const __m128 level = _mm_add_ps(_mm_loadu_ps(m_dark[c].data() + j),
                                            _mm_mul_ps(_mm_loadu_ps(m_response[c].data() + j), through));
            __m128i raw = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(level, zero), top));
            if (c == 1)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(memo.green.data() + j), raw);
            raw =
                _mm_sub_epi32(raw, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_black[c].data() + j)));
            // Negative differences become 0 before they index the table.
            raw = _mm_and_si128(raw, _mm_cmpgt_epi32(raw, _mm_setzero_si128()));
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), raw);
            const std::uint32_t* bits = m_bits[c].data();
            const __m128i found = _mm_setr_epi32(std::int32_t(bits[lanes[0]]), std::int32_t(bits[lanes[1]]),
                                                 std::int32_t(bits[lanes[2]]), std::int32_t(bits[lanes[3]]));
            _mm_storeu_si128(memoBits, found);
            word = _mm_or_si128(word, found);
        }
        // Little-endian words, as the scanner sends them.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), word);
    }
#endif
    // Takes the last few pixels, or the whole line without SSE2. It computes them afresh on each
    // line and leaves the memo's entries and bits alone, but still writes the green level so that
    // the sum covers the full line.
    for (; j < m_pixels; ++j)
    {
        std::uint32_t word = 0;
        for (std::size_t c = 0; c < 3; ++c)
        {
            const int raw = Level(m_dark[c][j], m_response[c][j], transmission, densities[c][j]);
            if (c == 1)
                memo.green[j] = raw;
            // Each pixel's black level first, then the colour's table.
            word |= m_bits[c][std::size_t(std::max(0, raw - m_black[c][j]))];
        }
        // Split by shifts, so the byte order does not depend on the machine's.
        out[4 * j] = std::uint8_t(word);
        out[4 * j + 1] = std::uint8_t(word >> 8);
        out[4 * j + 2] = std::uint8_t(word >> 16);
        out[4 * j + 3] = std::uint8_t(word >> 24);
    }
}

// Adds up what ColourLine left in the memo, which saves a second pass over the densities. On
// false, as with a memo not yet sized by a line, sum is left untouched.
bool LineExposure::GreenLevelSum(const ColourMemo& memo, std::uint64_t& sum) const
{
    if (!m_tables || memo.green.size() != m_pixels)
        return false;
    sum = 0;
    for (const std::int32_t level : memo.green)
        sum += std::uint64_t(level);
    return true;
}

// Sums levels before any black level or colour table, so it works without tables too. The layer
// must be 0 to 3 and the row must hold Pixels() densities.
std::uint64_t LineExposure::LevelSum(int layer, const float* densities) const
{
    const float* transmission = TransmissionTable();
    const float* dark = m_dark[std::size_t(layer)].data();
    const float* response = m_response[std::size_t(layer)].data();
    std::uint64_t sum = 0;
    std::uint32_t j = 0;
#if defined(TQ_SIM_AVX2)
    if (SimHasAvx2())
        j = LevelsAvx2(densities, dark, response, transmission, m_pixels, nullptr, &sum);
#endif
    for (; j < m_pixels; ++j)
        sum += Level(dark[j], response[j], transmission, densities[j]);
    return sum;
}

// Uses layer 3 and needs no tables. The shift by four takes level 4095 to 255, so the full range
// fits a byte.
void LineExposure::InfraredLine(const float* infrared, std::uint8_t* out) const
{
    const float* transmission = TransmissionTable();
    const float* dark = m_dark[3].data();
    const float* response = m_response[3].data();
    std::uint32_t j = 0;
#if defined(TQ_SIM_AVX2)
    if (SimHasAvx2())
        j = LevelsAvx2(infrared, dark, response, transmission, m_pixels, out, nullptr);
#endif
    for (; j < m_pixels; ++j)
        out[j] = Infrared(Level(dark[j], response[j], transmission, infrared[j]));
}

// The layer and j index the rows directly, so j must be below Pixels().
std::uint16_t LineExposure::Raw(int layer, std::uint32_t j, float density) const
{
    const auto l = std::size_t(layer);
    return Level(m_dark[l][j], m_response[l][j], TransmissionTable(), density);
}

// Reads the shared tables directly rather than the prepared rows, so it checks their sizes itself:
// a pixel past the black table keeps its level, and a level past the colour table gives 0. Without
// tables the word is 0, matching the zeros ColourLine writes.
std::uint32_t LineExposure::Pack(std::uint32_t j, std::uint16_t red, std::uint16_t green,
                                 std::uint16_t blue) const
{
    const SramTables* tables = m_tables.get();
    if (!tables)
        return 0;
    const std::uint16_t raw[3] = {red, green, blue};
    std::uint32_t out[3];
    for (std::size_t c = 0; c < 3; ++c)
    {
        // Each pixel's black level first, then the colour's table (the third one holds quarter values).
        const auto& black = (*tables)[4 + c];
        int level = raw[c];
        if (j < black.size())
            level = std::max(0, level - int(black[j]));
        const auto& lut = (*tables)[c];
        const std::uint16_t value = std::size_t(level) < lut.size() ? lut[std::size_t(level)] : 0;
        out[c] = c < 2 ? std::uint32_t(value >> 6) : std::uint32_t(value >> 4);
    }
    return (out[0] << 22) | (out[1] << 12) | (out[2] & 0xFFF);
}

} // namespace scannersim
