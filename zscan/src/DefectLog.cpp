#include "DefectLog.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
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

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end of the word that starts at pos: the first space after it, or the line's end.
std::size_t WordEnd(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && !IsSpace(line[pos]))
        ++pos;
    return pos;
}

// The number whose digits start at pos, which moves past them; none without digits or past an int.
std::optional<int> NumberAt(std::string_view line, std::size_t& pos)
{
    int value = 0;
    const char* first = line.data() + pos;
    const auto [end, ec] = std::from_chars(first, line.data() + line.size(), value);
    if (ec != std::errc() || *first == '-')
        return std::nullopt;
    pos += static_cast<std::size_t>(end - first);
    return value;
}

// "SPK / trouvé N défauts": the accented letters in whatever encoding the log was written, so any
// word ending after "trouv" and any word starting "d" that holds "fauts".
std::optional<int> CountIn(std::string_view line)
{
    static constexpr std::string_view head = "SPK / trouv";
    for (std::size_t at = line.find(head); at != std::string_view::npos; at = line.find(head, at + 1))
    {
        std::size_t pos = WordEnd(line, at + head.size());
        if (pos >= line.size() || line[pos] != ' ')
            continue;
        const std::optional<int> count = NumberAt(line, ++pos);
        if (!count || pos + 1 >= line.size() || line[pos] != ' ' || line[pos + 1] != 'd')
            continue;
        pos += 2;
        if (line.substr(pos, WordEnd(line, pos) - pos).find("fauts") != std::string_view::npos)
            return count;
    }
    return std::nullopt;
}

// "AjoutePhotoASauver(index/": the document index of the photo handed to saving.
std::optional<int> SavedIn(std::string_view line)
{
    static constexpr std::string_view head = "AjoutePhotoASauver(";
    for (std::size_t at = line.find(head); at != std::string_view::npos; at = line.find(head, at + 1))
    {
        std::size_t pos = at + head.size();
        const std::optional<int> index = NumberAt(line, pos);
        if (index && pos < line.size() && line[pos] == '/')
            return index;
    }
    return std::nullopt;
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
    std::optional<int> pending;
    const std::string_view all(text);
    for (std::size_t start = 0; start < all.size();)
    {
        const std::size_t newline = all.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? all.size() : newline;
        const std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (const std::optional<int> count = CountIn(line))
            pending = count;
        else if (const std::optional<int> index = SavedIn(line))
        {
            if (pending)
                counts[*index] = *pending;
            pending.reset();
        }
    }
}

std::string DefectsRemovedText(int count)
{
    return std::to_string(count) + (count == 1 ? " defect removed" : " defects removed");
}

std::string UncountedRemovalText(const std::string& library)
{
    return "defect removal done by " + library + ", which keeps no count";
}

} // namespace zscan
