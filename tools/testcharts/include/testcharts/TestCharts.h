#pragma once
// Test charts painted with their answers: every chart is a picture (CDib, row 0
// at the top) deterministic from its options, with the truth a measurement
// should find in it. Charts are named; each takes numeric options over its
// defaults (sizes up to 6000 x 4000 and beyond), and all take "noise" (a
// Gaussian sigma in grey levels, 0 for none) and "seed".

#include "rasterlib/Dib.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testcharts
{

using Options = std::map<std::string, double>;

// What a chart's measurements should find, as ordered key = value pairs (the
// INI file written beside the picture holds the same).
class Truth
{
  public:
    void set(const std::string& key, double value);
    void set(const std::string& key, const std::string& text);
    // 0 when the key is missing; has() tells.
    double number(const std::string& key) const;
    std::string text(const std::string& key) const;
    bool has(const std::string& key) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

  private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

struct Chart
{
    CDib picture;
    Truth truth;
};

struct OptionSpec
{
    const char* key;
    double value;
    const char* meaning;
};

struct ChartKind
{
    const char* name;
    const char* description;
    std::vector<OptionSpec> options;
};

// Every chart the painter knows, in listing order.
const std::vector<ChartKind>& Kinds();

// Paints the named chart with options over its defaults. False, with a reason,
// for an unknown chart or option or a value out of range.
bool Paint(const std::string& name, const Options& options, Chart& chart, std::string* error = nullptr);

// The picture as NAME.bmp and its truth as NAME.ini ([TRUTH] section) in folder.
bool WriteChart(Chart& chart, const std::string& folder, const std::string& name,
                std::string* error = nullptr);
// Every chart at its default size, written as WriteChart does.
bool WriteAll(const std::string& folder, std::string* error = nullptr);

// The transfer function of a box blur of width n seen by an N-point spectrum at bin k.
double BoxTransfer(int n, int k, int points);
// The transfer function of the Gaussian edge (sigma in pixels) at f cycles per
// pixel, as the difference of its column profile sees it: the Gaussian times the
// one-pixel difference's sinc.
double GaussianEdgeTransfer(double sigma, double f);

} // namespace testcharts
