#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport
{

// The running test's suite and name, usable as one file-name component:
// parameterised names carry '/', which would make a nested folder that the
// test's clean-up then leaves behind.
inline std::string current_test_name()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return "outside_test";
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

} // namespace testsupport
