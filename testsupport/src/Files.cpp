/*
 * Reads and writes whole files as raw bytes and cuts text into lines.
 */
#include "testsupport/Files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport
{

std::string read_file(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty())
    {
        const auto end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // The newline goes too, so a final one adds no empty line: "a\n" gives just "a".
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace testsupport
