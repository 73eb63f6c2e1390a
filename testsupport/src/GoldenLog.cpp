/*
 * Compares a list of lines with a stored log and describes the first place where they part.
 * matches_golden_log reads the file, splits it and hands both sides to first_difference, whose
 * empty answer means equal. With the update variable set to 1 it writes the file instead and
 * compares nothing.
 */
#include "testsupport/GoldenLog.h"

#include "testsupport/Files.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace testsupport
{

namespace
{

constexpr std::size_t kContextBefore = 2;
constexpr std::size_t kShownAfter = 3;

std::filesystem::path source_tree()
{
    // ctest names the tree; a test program started by hand falls back to where it was built from.
    if (const char* dir = std::getenv("TQ_TEST_SOURCE_DIR"); dir && *dir)
        return dir;
    return TQ_SOURCE_DIR;
}

// index counts from 0 and is printed from 1. An index equal to the size is allowed and prints the
// end marker, which shows that this side has run out.
void show(std::ostringstream& out, const char* mark, const std::vector<std::string>& lines, std::size_t index)
{
    out << "  " << mark << ' ' << index + 1 << "  ";
    if (index < lines.size())
        out << lines[index];
    else
        out << "(end of log)";
    out << '\n';
}

// The last line gets its newline too, so split_lines gives the same list back as long as no line
// holds a newline itself.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
    return text;
}

} // namespace

std::filesystem::path golden_path(std::string_view library, std::string_view name)
{
    return source_tree() / library / "tests" / "golden" / name;
}

std::string first_difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    // Given both ends, the search stops where the shorter side does, so a missing tail counts as a
    // difference at that index.
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    if (mismatch.first == expected.end() && mismatch.second == actual.end())
        return {};
    const std::size_t first = static_cast<std::size_t>(mismatch.first - expected.begin());
    std::ostringstream out;
    out << "first difference at line " << first + 1 << " (expected " << expected.size() << " lines, got "
        << actual.size() << "):\n";
    // The comparison keeps the unsigned subtraction from wrapping: a difference at index 3 starts
    // the context at 1, one at index 1 starts it at 0.
    for (std::size_t i = first > kContextBefore ? first - kContextBefore : 0; i < first; ++i)
        show(out, " ", expected, i);
    // Each side goes on for a few lines, or until its end shows.
    for (const auto& [mark, lines] : {std::pair{"-", &expected}, std::pair{"+", &actual}})
        for (std::size_t i = first; i < first + kShownAfter && i <= lines->size(); ++i)
            show(out, mark, *lines, i);
    return out.str();
}

::testing::AssertionResult matches_golden_log(const std::vector<std::string>& lines,
                                              const std::filesystem::path& golden)
{
    const char* update = std::getenv(kGoldenUpdate);
    // Other values, such as an empty one or "0", still compare.
    if (update && std::string_view(update) == "1")
    {
        write_file(golden, joined(lines));
        return ::testing::AssertionSuccess() << "rewrote " << golden.string();
    }
    if (!std::filesystem::is_regular_file(golden))
        return ::testing::AssertionFailure() << "no known-good log " << golden.string() << "; run with "
                                             << kGoldenUpdate << "=1 to write it, then review it";
    const std::string difference = first_difference(split_lines(read_file(golden)), lines);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "traffic differs from the known-good log " << golden.string()
                                         << " (" << kGoldenUpdate << "=1 rewrites it)\n"
                                         << difference;
}

} // namespace testsupport
