#include "DefectLog.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>

namespace zscan
{

namespace
{

namespace fs = std::filesystem;

std::set<fs::path> LogFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".log" && it->is_regular_file(ec))
            files.insert(it->path());
    return files;
}

} // namespace

DefectLog::DefectLog(fs::path folder) : m_folder(std::move(folder))
{
    for (const fs::path& file : LogFiles(m_folder))
    {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        if (!ec)
            m_marks[file] = size;
    }
}

std::map<int, int> DefectLog::Counts() const
{
    std::map<int, int> counts;
    // The files' names carry their date and number: in name order they follow the log.
    for (const fs::path& file : LogFiles(m_folder))
    {
        std::ifstream in(file, std::ios::binary);
        const auto mark = m_marks.find(file);
        if (mark != m_marks.end())
            in.seekg(static_cast<std::streamoff>(mark->second));
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ReadLines(text, counts);
    }
    return counts;
}

void DefectLog::ReadLines(const std::string& text, std::map<int, int>& counts)
{
    static const std::regex count("SPK / trouv\\S* ([0-9]+) d\\S*fauts");
    static const std::regex saved("AjoutePhotoASauver\\(([0-9]+)/");
    std::optional<int> pending;
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
    {
        if (std::regex_search(line, match, count))
            pending = std::stoi(match[1]);
        else if (std::regex_search(line, match, saved))
        {
            if (pending)
                counts[std::stoi(match[1])] = *pending;
            pending.reset();
        }
    }
}

std::string DefectsRemovedText(int count)
{
    return std::to_string(count) + (count == 1 ? " defect removed" : " defects removed");
}

} // namespace zscan
