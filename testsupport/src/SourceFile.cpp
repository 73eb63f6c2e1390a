/*
 * Narrows a test program to the cases of one source file, or checks that its cases all come from a
 * given list of files. Both jobs walk the registered tests and match the file name each was
 * compiled from. The narrowing works through the GoogleTest filter, so it must happen after the
 * options are parsed and before the tests run.
 */
#include "testsupport/SourceFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{
namespace
{

std::string option_value(int argc, char** argv, std::string_view option)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        // The '=' must follow the name directly, so "--tq_source" does not pick up
        // "--tq_sources=A.cpp", where an 's' stands in that place.
        if (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
            argument[option.size()] == '=')
            return std::string(argument.substr(option.size() + 1));
    }
    return {};
}

bool from_file(const ::testing::TestInfo& test, std::string_view file)
{
    const std::string_view path = test.file() ? test.file() : "";
    if (path.size() < file.size() || path.substr(path.size() - file.size()) != file)
        return false;
    // The match must start a path component: "LogTest.cpp" is refused for "/x/GoldenLogTest.cpp",
    // where an 'n' comes before it.
    return path.size() == file.size() || path[path.size() - file.size() - 1] == '/';
}

template <typename Visit> void for_each_test(Visit visit)
{
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
    {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            visit(*suite.GetTestInfo(t));
    }
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= list.size())
    {
        // Without a further colon find gives npos, which min turns into the list's size; start
        // then passes the size and the loop ends. Empty parts are dropped, so "A::B" gives two.
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

int check_sources(const std::string& list)
{
    const std::vector<std::string> files = split(list);
    int strays = 0;
    for_each_test(
        [&](const ::testing::TestInfo& test)
        {
            for (const std::string& file : files)
                if (from_file(test, file))
                    return;
            std::fprintf(stderr, "%s.%s (%s) belongs to no test file of the program\n",
                         test.test_suite_name(), test.name(), test.file());
            ++strays;
        });
    return strays == 0 ? 0 : 1;
}

} // namespace

int select_source_file(int argc, char** argv)
{
    // The check comes first, so with both options given no case runs.
    if (const std::string list = option_value(argc, argv, "--tq_sources"); !list.empty())
        return check_sources(list);
    const std::string file = option_value(argc, argv, "--tq_source");
    if (file.empty())
        return -1;
    // The other files' cases join the filter's negative patterns, so a filter given by hand still applies
    // within the file.
    std::string others;
    int kept = 0;
    for_each_test(
        [&](const ::testing::TestInfo& test)
        {
            if (from_file(test, file))
            {
                ++kept;
                return;
            }
            others += ':';
            others += test.test_suite_name();
            others += '.';
            others += test.name();
        });
    // A misspelt file name would otherwise exclude all cases and pass as an empty run.
    if (kept == 0)
    {
        std::fprintf(stderr, "no test case comes from %s\n", file.c_str());
        return 1;
    }
    if (!others.empty())
    {
        std::string filter = GTEST_FLAG_GET(filter);
        // GoogleTest reads what follows the '-' as excluded patterns parted by colons. With others
        // ":A.b:A.c", the filter "*" becomes "*-A.b:A.c", while "*-X.y" becomes "*-X.y:A.b:A.c".
        if (filter.find('-') == std::string::npos)
        {
            filter += '-';
            others.erase(0, 1);
        }
        GTEST_FLAG_SET(filter, filter + others);
    }
    return -1;
}

} // namespace testsupport
