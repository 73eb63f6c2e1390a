#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{

// Set to 1, this environment variable makes matches_golden_log rewrite the known-good logs instead
// of comparing with them; the rewritten files are then reviewed in the diff like code.
inline constexpr const char* kGoldenUpdate = "TQ_GOLDEN_UPDATE";

// Where a library keeps its known-good logs: <source tree>/<library>/tests/golden/<name>.
std::filesystem::path golden_path(std::string_view library, std::string_view name);

// The first line where actual differs from expected, with the common lines just before it and the
// next lines of each side ("-" expected, "+" actual); empty when both are equal.
std::string first_difference(const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual);

// Compares lines with the known-good log at golden; a difference fails with first_difference.
::testing::AssertionResult matches_golden_log(const std::vector<std::string>& lines,
                                              const std::filesystem::path& golden);

} // namespace testsupport
