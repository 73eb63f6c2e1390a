/*
 * Keeps a row of doubles in m_Valeurs and does arithmetic, statistics, peak searches, filtering,
 * resampling, line fitting, spectrum and text input or output on it. Simple element changes run in
 * place, through ForEach for one vector and Combine for two. Filters, resampling, extraction and
 * insertion read the old values while they fill a separate result, which is moved in at the end,
 * so a source may be the vector itself. Extremes, window filters and peak searches each share one
 * template, and the public methods differ in the test they pass to it.
 */
#include "measure/MeasureVector.h"

#include "Fft.h"

#include "toolbase/TexteNombre.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

CMeasureVector::CMeasureVector(int count, double value) : m_Valeurs(count)
{
    Fill(value);
}

CMeasureVector::CMeasureVector(const CMeasureVector& other) : m_Valeurs(other.m_Valeurs) {}

CMeasureVector::CMeasureVector(CMeasureVector&& other) noexcept : m_Valeurs(std::move(other.m_Valeurs)) {}

// A null pointer gives an empty vector whatever count says, and the loop then runs zero times
// because it follows the stored size, not count.
CMeasureVector::CMeasureVector(const std::uint32_t* values, int count) : m_Valeurs(values ? count : 0)
{
    double* v = Valeurs();
    for (int i = 0; i < Donne_Nombre(); ++i)
        v[i] = static_cast<double>(values[i]);
}

CMeasureVector& CMeasureVector::operator=(const CMeasureVector& other)
{
    m_Valeurs.Copy(other.m_Valeurs);
    return *this;
}

CMeasureVector& CMeasureVector::operator=(CMeasureVector&& other) noexcept
{
    m_Valeurs = std::move(other.m_Valeurs);
    return *this;
}

void CMeasureVector::SetSize(int count)
{
    m_Valeurs.Reallocate(count);
}

double* CMeasureVector::SetValue(int index, double value)
{
    double* p = Donne_pValeur(index);
    *p = value;
    return p;
}

template <typename Op> CMeasureVector& CMeasureVector::Combine(const CMeasureVector& other, Op op)
{
    // Lengths may differ: the shorter one sets the range and extra elements of this vector keep
    // their value. Adding 3 values to 5 changes the first 3, and operator+ returns a vector as
    // long as its left operand.
    const int n = std::min(Donne_Nombre(), other.Donne_Nombre());
    double* v = Valeurs();
    const double* o = other.Valeurs();
    for (int i = 0; i < n; ++i)
        v[i] = op(v[i], o[i]);
    return *this;
}

CMeasureVector& CMeasureVector::operator+=(const CMeasureVector& other)
{
    return Combine(other, [](double a, double b) { return a + b; });
}

CMeasureVector& CMeasureVector::operator-=(const CMeasureVector& other)
{
    return Combine(other, [](double a, double b) { return a - b; });
}

CMeasureVector& CMeasureVector::operator*=(const CMeasureVector& other)
{
    return Combine(other, [](double a, double b) { return a * b; });
}

CMeasureVector CMeasureVector::operator+(const CMeasureVector& other) const
{
    CMeasureVector sum(*this);
    sum += other;
    return sum;
}

CMeasureVector CMeasureVector::operator-(const CMeasureVector& other) const
{
    CMeasureVector difference(*this);
    difference -= other;
    return difference;
}

bool CMeasureVector::IsAllGreaterOrEqual(const CMeasureVector& other) const
{
    // Compares the common length alone, so an empty vector on either side gives true.
    const int n = std::min(Donne_Nombre(), other.Donne_Nombre());
    for (int i = 0; i < n; ++i)
        if (other.Valeurs()[i] > Valeurs()[i])
            return false;
    return true;
}

bool CMeasureVector::IsAllLessOrEqual(const CMeasureVector& other) const
{
    const int n = std::min(Donne_Nombre(), other.Donne_Nombre());
    for (int i = 0; i < n; ++i)
        if (other.Valeurs()[i] < Valeurs()[i])
            return false;
    return true;
}

template <typename Op> int CMeasureVector::ForEach(Op op)
{
    double* v = Valeurs();
    for (int i = 0; i < Donne_Nombre(); ++i)
        v[i] = op(v[i]);
    // The count is that of elements visited, not of elements whose value changed.
    return Donne_Nombre();
}

int CMeasureVector::Negate()
{
    return ForEach([](double v) { return -v; });
}

int CMeasureVector::Invert()
{
    return ForEach([](double v) { return 1.0 / v; });
}

int CMeasureVector::Abs()
{
    return ForEach([](double v) { return std::abs(v); });
}

int CMeasureVector::AddConstant(double constant)
{
    return ForEach([constant](double v) { return v + constant; });
}

int CMeasureVector::MultiplyBy(double factor)
{
    return ForEach([factor](double v) { return v * factor; });
}

int CMeasureVector::ZeroWithin(double tolerance)
{
    // The sign of tolerance is dropped and both bounds are exclusive: with 0.5, the value 0.4
    // becomes 0 while 0.5 and -0.5 stay.
    const double t = std::abs(tolerance);
    return ForEach([t](double v) { return -t < v && v < t ? 0.0 : v; });
}

int CMeasureVector::ZeroBelow(double threshold)
{
    return ForEach([threshold](double v) { return v < threshold ? 0.0 : v; });
}

int CMeasureVector::ReplaceNonZero(const CMeasureVector& other, double factor)
{
    // This vector acts as a mask: where it holds 0 the result stays 0, elsewhere it becomes the
    // matching value of other times factor. With 0, 3 here, 7, 8 in other and factor 2, the result
    // is 0, 16.
    double* v = Valeurs();
    for (int i = 0; i < Donne_Nombre(); ++i)
        v[i] = (v[i] != 0.0 ? other.Donne_Valeur(i) : v[i]) * factor;
    return Donne_Nombre();
}

int CMeasureVector::Clamp(double low, double high)
{
    // Bounds given in the wrong order are exchanged, so the lambda can rely on low <= high.
    if (low > high)
        std::swap(low, high);
    return ForEach([low, high](double v) { return v < low ? low : (v > high ? high : v); });
}

double CMeasureVector::Donne_Somme() const
{
    double sum = 0.0;
    for (int i = 0; i < Donne_Nombre(); ++i)
        sum += Valeurs()[i];
    return sum;
}

double CMeasureVector::Donne_Moyenne() const
{
    // An empty vector gives 0 / 0: callers test the count where it matters.
    return Donne_Somme() / Donne_Nombre();
}

template <typename Better> double CMeasureVector::Extremum(int* index, Better better) const
{
    // The search starts from element 0 and both callers compare strictly, so among equal extremes
    // the first index is reported. An empty vector still reports index 0.
    double best = Donne_Valeur(0);
    int at = 0;
    for (int i = 1; i < Donne_Nombre(); ++i)
        if (better(Valeurs()[i], best))
        {
            best = Valeurs()[i];
            at = i;
        }
    if (index)
        *index = at;
    return best;
}

double CMeasureVector::Donne_Minimum(int* index) const
{
    return Extremum(index, [](double v, double best) { return v < best; });
}

double CMeasureVector::Donne_Maximum(int* index) const
{
    return Extremum(index, [](double v, double best) { return v > best; });
}

double CMeasureVector::Donne_Variance() const
{
    return Donne_Variance(Donne_Moyenne());
}

double CMeasureVector::Donne_Variance(double centre) const
{
    // Mean squared distance to any centre the caller picks, divided by the count and not by the
    // count less one: 1 and 3 around 2 give 1.
    double sum = 0.0;
    for (int i = 0; i < Donne_Nombre(); ++i)
        sum += (Valeurs()[i] - centre) * (Valeurs()[i] - centre);
    return sum / Donne_Nombre();
}

double CMeasureVector::Donne_EcartType() const
{
    return std::sqrt(Donne_Variance());
}

int CMeasureVector::CountCrossingsAbove(double threshold) const
{
    int count = 0;
    // Starting outside makes a vector that begins above the threshold count as one crossing. With
    // threshold 5, the values 6, 7, 3, 8 give 2.
    bool inside = false;
    for (int i = 0; i < Donne_Nombre(); ++i)
    {
        const bool above = Valeurs()[i] > threshold;
        if (above && !inside)
            ++count;
        inside = above;
    }
    return count;
}

int CMeasureVector::CountPeaks(double high, double low) const
{
    int count = 0;
    // The two levels act as hysteresis: a peak opens above high and closes only at or below low,
    // so a dip between them does not split it. With high 10 and low 4, the values 12, 6, 11, 3, 12
    // hold 2 peaks.
    bool open = false;
    for (int i = 0; i < Donne_Nombre(); ++i)
    {
        const double v = Valeurs()[i];
        if (v > high)
        {
            if (!open)
                ++count;
            open = true;
        }
        else if (v <= low)
            open = false;
    }
    return count;
}

// Peaks are runs of values above high; closes(v) says whether a value at or
// below high ends the open peak.
template <typename Closes> int CMeasureVector::FindPeakWhere(int n, double high, Closes closes) const
{
    // peak is the number of the latest peak opened, counted from 0, so n = 0 asks for the first
    // one. best is the index of the highest value seen in peak n, or -1 before that peak is
    // reached.
    int peak = -1;
    int best = -1;
    bool open = false;
    for (int i = 0; i < Donne_Nombre(); ++i)
    {
        const double v = Valeurs()[i];
        if (v > high)
        {
            if (!open)
            {
                // A new run is opening, so peak n is complete and its top is final; the rest need
                // not be read.
                if (peak == n)
                    return best;
                ++peak;
                open = true;
            }
            // best < 0 must be tested first, since -1 is no valid index. The strict comparison
            // keeps the earliest of equal tops.
            if (peak == n && (best < 0 || v > Valeurs()[best]))
                best = i;
        }
        else if (closes(v))
            open = false;
    }
    // Reached when no later peak opened: peak n may be the last one, or there were too few peaks
    // and the answer is -1.
    return peak == n ? best : -1;
}

int CMeasureVector::FindPeak(int n, double high) const
{
    // One value at or below high is enough to end the peak here; the overload with low needs a
    // deeper drop.
    return FindPeakWhere(n, high, [](double) { return true; });
}

int CMeasureVector::FindPeak(int n, double high, double low) const
{
    return FindPeakWhere(n, high, [low](double v) { return v <= low; });
}

void CMeasureVector::FindLevelBounds(double ratio, int& left, int& right) const
{
    // Walks outwards from the middle to the first value under the mean times ratio on each side.
    // Both bounds lie just outside the plateau: 0, 0, 10, 10, 10, 0, 0 with ratio 1 has level 4.29
    // and gives left 1 and right 5. A side that never drops ends at -1 or at the count, so check
    // before indexing with them.
    const double level = Donne_Moyenne() * ratio;
    const int c = Donne_Nombre();
    const int m = c / 2;
    left = m;
    while (left >= 0 && !(Donne_Valeur(left) < level))
        --left;
    right = m;
    while (right < c && !(Donne_Valeur(right) < level))
        ++right;
}

void CMeasureVector::MovingAverage(int n)
{
    // A negative half width would give empty windows: it is taken as 0.
    n = std::max(n, 0);
    const int c = Donne_Nombre();
    CMeasureVector result(c);
    for (int i = 0; i < c; ++i)
    {
        // Near the start the half width shrinks to i, which keeps the window centred: with n 3,
        // element 1 averages elements 0 to 2.
        int w = n;
        if (i < n)
            w = i;
        else if (c - i < w)
            w = c - i;
        const int first = std::max(i - w, 0);
        // The window can still reach past the end, so it is cut here and the sum is divided by the
        // number of values really taken.
        const int last = std::min(i + w, c - 1);
        double sum = 0.0;
        for (int k = first; k <= last; ++k)
            sum += Valeurs()[k];
        result.Valeurs()[i] = sum / (last - first + 1);
    }
    *this = std::move(result);
}

template <typename Better> void CMeasureVector::WindowFilter(int n, Better better)
{
    n = std::max(n, 0);
    const int c = Donne_Nombre();
    CMeasureVector result(c);
    for (int j = 0; j < c; ++j)
    {
        // The window is not centred: away from the ends it runs from j - n to j + 1, so with n 2
        // element 5 looks at elements 3 to 6. Near the start it is pinned at 0 and keeps its
        // length of n + 2, as far as the vector allows.
        const int start = std::max(j - n, 0);
        const int end = std::min(start + n + 1, c - 1);
        double best = Valeurs()[start];
        for (int k = start + 1; k <= end; ++k)
            if (better(Valeurs()[k], best))
                best = Valeurs()[k];
        result.Valeurs()[j] = best;
    }
    *this = std::move(result);
}

void CMeasureVector::MaxFilter(int n)
{
    WindowFilter(n, [](double v, double best) { return v > best; });
}

void CMeasureVector::MinFilter(int n)
{
    WindowFilter(n, [](double v, double best) { return v < best; });
}

void CMeasureVector::Derive(const CMeasureVector& source)
{
    const int c = source.Donne_Nombre();
    CMeasureVector result(c);
    // Starts at 1 because element 0 has no predecessor; it keeps the value the constructor gave
    // it.
    for (int i = 1; i < c; ++i)
        result.Valeurs()[i] = source.Valeurs()[i] - source.Valeurs()[i - 1];
    *this = std::move(result);
}

void CMeasureVector::InterpolateGaps()
{
    const int c = Donne_Nombre();
    double* v = Valeurs();
    // Zero marks a gap and a is the last anchor. Each non-zero value is joined to the anchor by a
    // straight line: 4, 0, 0, 10 becomes 4, 6, 8, 10.
    int a = 0;
    for (int r = 1; r < c; ++r)
    {
        // The last element is taken as an anchor even when it is 0, so trailing gaps ramp down: 6,
        // 0, 0 becomes 6, 3, 0.
        if (v[r] == 0.0 && r != c - 1)
            continue;
        // Both ends are read before the loop, which writes over them too. r is always greater than
        // a, so the division is defined.
        const double from = v[a];
        const double to = v[r];
        for (int k = a; k <= r; ++k)
            v[k] = from + (to - from) * (k - a) / (r - a);
        a = r;
    }
}

void CMeasureVector::Normalize(double low, double high)
{
    const double min = Donne_Minimum();
    const double max = Donne_Maximum();
    // Equal extremes would make the scale divide by zero; a constant vector is left as it is, not
    // moved into the range.
    if (min == max)
        return;
    // The offset goes in before the scale: with low 0, the only use, [min, max] lands on [0, high].
    const double scale = (high - low) / (max - min);
    ForEach([=](double v) { return (v - min + low) * scale; });
}

void CMeasureVector::Upsample(const CMeasureVector& source)
{
    const int m = source.Donne_Nombre();
    // Without this exit, 2 * m - 1 would ask for a size of -1.
    if (m == 0)
    {
        SetSize(0);
        return;
    }
    CMeasureVector u(2 * m - 1);
    double* p = u.Valeurs();
    const double* s = source.Valeurs();
    // Source values go to even positions and the averages of neighbours to odd ones, so 0, 8, 0
    // first becomes 0, 4, 8, 4, 0.
    for (int k = 0; k < m; ++k)
    {
        p[2 * k] = s[k];
        if (k > 0)
            p[2 * k - 1] = (s[k - 1] + s[k]) / 2;
    }
    // Smooths the even positions with weights 1/4, 1/2, 1/4; the 8 above becomes 1 + 4 + 1 = 6. It
    // reads odd positions and the source only, so overwriting even ones does not feed back. At the
    // two ends one neighbour index lies outside u, hence Donne_Valeur and not a raw access.
    for (int k = m - 1; k >= 0; --k)
        p[2 * k] = 0.25 * u.Donne_Valeur(2 * k - 1) + 0.5 * s[k] + 0.25 * u.Donne_Valeur(2 * k + 1);
    *this = std::move(u);
}

void CMeasureVector::Extract(const CMeasureVector& source, int first, int last)
{
    // Both bounds are inclusive and may come in either order: 7 and 3 on ten values give five. The
    // upper limit is applied after the swap, so a range wholly past the end has first > last and
    // yields an empty vector.
    first = std::max(first, 0);
    last = std::max(last, 0);
    if (last < first)
        std::swap(first, last);
    last = std::min(last, source.Donne_Nombre() - 1);
    CMeasureVector result(first <= last ? last - first + 1 : 0);
    std::copy_n(source.Valeurs() + first, result.Donne_Nombre(), result.Valeurs());
    *this = std::move(result);
}

void CMeasureVector::Crop(int first, int last)
{
    Extract(*this, first, last);
}

void CMeasureVector::InsertValue(double value, int position)
{
    const CMeasureVector one(1, value);
    InsertVector(one, position);
}

void CMeasureVector::InsertVector(const CMeasureVector& other, int position)
{
    const int c = Donne_Nombre();
    const int added = other.Donne_Nombre();
    // 0 inserts in front and c appends; anything outside is brought to the nearer of the two.
    position = std::clamp(position, 0, c);
    CMeasureVector result(c + added);
    double* r = result.Valeurs();
    std::copy_n(Valeurs(), position, r);
    std::copy_n(other.Valeurs(), added, r + position);
    std::copy_n(Valeurs() + position, c - position, r + position + added);
    *this = std::move(result);
}

CMeasureVector CMeasureVector::LinearRegression(double& slope, double& intercept) const
{
    const int n = Donne_Nombre();
    // Least squares with the element index as x. For 1, 3, 5 the sums are 3, 5, 9 and 13, D is 6,
    // the slope 2 and the intercept 1.
    double sx = 0.0, sxx = 0.0, sy = 0.0, sxy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double x = i;
        const double y = Valeurs()[i];
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    // Fewer than two values give D = 0 and not-a-number results.
    const double d = n * sxx - sx * sx;
    slope = (n * sxy - sx * sy) / d;
    intercept = (sy * sxx - sx * sxy) / d;
    CMeasureVector fitted(n);
    for (int i = 0; i < n; ++i)
        fitted.Valeurs()[i] = i * slope + intercept;
    return fitted;
}

CMeasureVector CMeasureVector::FftMagnitude(CMeasureVector* real, CMeasureVector* imaginary) const
{
    // Integer arithmetic: a floating logarithm can turn 1024 into 512.
    const int n =
        Donne_Nombre() > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(Donne_Nombre()))) : 0;
    // Only the first n values enter the transform: 1000 values give 512 results and the rest are
    // ignored. If the transform fails, all three vectors are emptied, so an empty result is the
    // failure signal.
    CMeasureVector re(n), im(n), magnitude(n);
    if (n > 0 && !measure_fft::Transforme(Valeurs(), n, re.Valeurs(), im.Valeurs()))
    {
        re.SetSize(0);
        im.SetSize(0);
        magnitude.SetSize(0);
    }
    for (int k = 0; k < magnitude.Donne_Nombre(); ++k)
        magnitude.Valeurs()[k] =
            std::sqrt(re.Valeurs()[k] * re.Valeurs()[k] + im.Valeurs()[k] * im.Valeurs()[k]);
    // The moves must come after the magnitude loop, which still reads re and im. Either pointer
    // may be null.
    if (real)
        *real = std::move(re);
    if (imaginary)
        *imaginary = std::move(im);
    return magnitude;
}

bool CMeasureVector::SaveToFile(const std::string& path) const
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool written = true;
    for (int i = 0; i < Donne_Nombre(); ++i)
    {
        const std::string line = texte_nombre::FormatFlottant(Valeurs()[i], 3) + "\n";
        // After one failed write nothing more is written, but the loop finishes so that the file
        // still gets closed.
        written = written && std::fputs(line.c_str(), file) >= 0;
    }
    // A full disk is a failure, not a saved file.
    return std::fclose(file) == 0 && written;
}

bool CMeasureVector::LoadFromFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    char line[255];
    // The first pass counts the reads and the second parses them with the same buffer size, so
    // both split the file alike. A blank line counts as a value. If the file cannot be opened, the
    // vector is left untouched.
    int count = 0;
    while (std::fgets(line, sizeof line, file))
        ++count;
    SetSize(count);
    std::rewind(file);
    for (int i = 0; i < count && std::fgets(line, sizeof line, file); ++i)
        Valeurs()[i] = texte_nombre::LectureFlottante(line);
    std::fclose(file);
    return true;
}

void CMeasureVector::WriteToTextFile(std::FILE* file) const
{
    // Each value, the last included, is followed by a semicolon. The file stays open for the
    // caller to close.
    for (int i = 0; i < Donne_Nombre(); ++i)
        std::fputs((texte_nombre::FormatFlottant(Valeurs()[i]) + ";").c_str(), file);
    std::fputs("\n", file);
}
