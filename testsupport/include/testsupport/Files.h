#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport
{

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file with bytes, creating its folders first.
void write_file(const std::filesystem::path& path, std::string_view bytes);

// The lines of text without their '\n'; a last line without one still counts.
std::vector<std::string> split_lines(std::string_view text);

} // namespace testsupport
