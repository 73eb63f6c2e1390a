// Paints test charts as BMP pictures with an INI truth file beside each.
//   paint_testcharts --list
//   paint_testcharts NAME [--OPTION VALUE]... --out DIR
//   paint_testcharts --all --out DIR

#include "testcharts/TestCharts.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Returns the exit code for a bad command line, so callers can return it directly; failed painting
// or writing gives 1 instead.
int Usage()
{
    std::fprintf(stderr, "usage: paint_testcharts --list\n"
                         "       paint_testcharts NAME [--OPTION VALUE]... --out DIR\n"
                         "       paint_testcharts --all --out DIR\n");
    return 2;
}

void List()
{
    for (const testcharts::ChartKind& kind : testcharts::Kinds())
    {
        std::printf("%s: %s\n", kind.name, kind.description);
        for (const testcharts::OptionSpec& option : kind.options)
            std::printf("    --%s %g  %s\n", option.key, option.value, option.meaning);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string name, out;
    bool all = false;
    testcharts::Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Acts at once, so arguments after it are not looked at.
        if (arg == "--list")
        {
            List();
            return 0;
        }
        if (arg == "--all")
            all = true;
        else if (arg.rfind("--", 0) == 0 && i + 1 < argc)
        {
            // Takes the next argument whatever it starts with, which lets negative numbers
            // through.
            const char* value = argv[++i];
            if (arg == "--out")
            {
                out = value;
                continue;
            }
            char* end = nullptr;
            const double number = std::strtod(value, &end);
            // Refuses text with no number in it and numbers with something left over, such as
            // 12px.
            if (end == value || *end)
                return Usage();
            // Stored without the two dashes; a repeated option keeps its last value.
            options[arg.substr(2)] = number;
        }
        else if (name.empty() && arg.rfind("--", 0) != 0)
            name = arg;
        else
            return Usage();
    }
    // The middle test is true when --all and a chart name are both given or both absent, so
    // exactly one is required.
    if (out.empty() || all == !name.empty() || (all && !options.empty()))
        return Usage();
    std::string error;
    testcharts::Chart chart;
    // A chart that fails to paint is not written, and the error keeps the painter's reason.
    const bool done = all ? testcharts::WriteAll(out, &error)
                          : testcharts::Paint(name, options, chart, &error) &&
                                testcharts::WriteChart(chart, out, name, &error);
    if (!done)
    {
        std::fprintf(stderr, "paint_testcharts: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
