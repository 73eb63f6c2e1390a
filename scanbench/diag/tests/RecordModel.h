#pragma once

// What the technician was told of each scanner's record, kept beside a walk of his acts, and the checks
// that the files on disk agree with it after every act. Each verdict carries a stamp in its result ("#n")
// and figures drawn from that stamp, so a line read back names the act that judged it.
#include "diag/LigneResultat.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace record_walk
{

// Lamp with its ten voltages, the 135 encoder test (its graph kept without making its folder), and the
// linearity control (its measure folder).
constexpr int TEST_LAMP = 11;
constexpr int TEST_ENCODER = 31;
constexpr int TEST_CONTROL = 56;
constexpr int TRACKED[] = {TEST_LAMP, TEST_ENCODER, TEST_CONTROL};
constexpr const char* PLACEHOLDER = "99-99-9999";

// A tracked test's line as read back: its text, state, stamp (0 for none) and figures.
struct Line
{
    std::string text;
    std::string state;
    long stamp = 0;
    std::time_t end = 0;
    std::vector<double> figures;

    bool verdict() const { return state == "Accepted" || state == "Rejected" || state == "Useless"; }
    bool operator==(const Line& other) const { return text == other.text; }
};

inline Line ReadLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    Line line;
    line.text = text;
    if (text.empty())
        return line;
    const SLigneResultat read = ligne_resultat::Lit(text);
    line.state = read.etat;
    line.end = read.fin;
    line.figures = read.mesures;
    if (const std::size_t mark = read.resultat.find('#'); mark != std::string::npos)
        line.stamp = std::strtol(read.resultat.c_str() + mark + 1, nullptr, 10);
    return line;
}

// The figures a verdict of that stamp carries: the stamp itself, then a step per figure.
inline double Figure(long stamp, int index)
{
    return static_cast<double>(stamp) + index * 0.25;
}

// One verdict judged on a page, or written on a disc or by another PC.
struct Verdict
{
    long stamp = 0;
    int test = 0;
    std::string state;
    std::vector<double> figures;
    // The physical scanner it was judged on (-1: a disc or another PC).
    int scanner = -1;
    // The serials it was told under: the page's at its judgement and every name the page took while holding
    // it; a disc's or another PC's serial.
    std::set<std::string> serials;
    // The bytes of the files kept for it, and the measure folder made for it.
    std::vector<std::string> keptFiles;
    std::string measureFolder;
};

// A record file's tracked lines, by test.
using Lines = std::map<int, Line>;

// Where the records are and how a record's text is read by test.
struct Records
{
    std::filesystem::path diagnostics;
    // The key ("name;version") of each tracked test.
    std::map<int, std::string> keys;

    static std::string FolderName(const std::string& serial) { return "Scanner_" + serial; }
    std::filesystem::path FileOf(const std::string& serial) const
    {
        return diagnostics / FolderName(serial) / (FolderName(serial) + ".txt");
    }
    // The serial a record file belongs to; empty when the path is no record file.
    std::string SerialOf(const std::filesystem::path& file) const
    {
        const std::string folder = file.parent_path().filename().string();
        if (!folder.starts_with("Scanner_") || file.filename().string() != folder + ".txt" ||
            file.parent_path().parent_path().lexically_normal() != diagnostics.lexically_normal())
            return {};
        return folder.substr(8);
    }
    Lines Read(const std::string& text) const
    {
        Lines lines;
        std::size_t from = 0;
        while (from < text.size())
        {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(from, end - from);
            const std::string key = ligne_resultat::Cle(line);
            for (const auto& [test, tracked] : keys)
                if (key == tracked)
                    lines[test] = ReadLine(line);
            from = end + 1;
        }
        return lines;
    }
};

// A record's history lines as read.
struct History
{
    std::string id;
    long long writes = 0;
};

inline History ReadHistory(const std::string& text)
{
    History history;
    const auto value = [&](const std::string& key)
    {
        const std::size_t at = text.find("\n" + key + ";");
        if (at == std::string::npos)
            return std::string();
        const std::size_t from = at + key.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    };
    history.id = value("Record_History");
    const std::string writes = value("Record_Writes");
    history.writes = writes.empty() ? 0 : std::atoll(writes.c_str());
    return history;
}

// The writes of one record file the model has seen, as a tree: a backup restored or a folder copied back
// from another PC starts a branch from the write it was taken at. A copy of the record (the flash's) is in
// the record when the write it was taken at is on the record's branch, or was merged into it.
class Lineage
{
  public:
    // A new write after head (-1: none); its number.
    int Write(int head)
    {
        m_parents.push_back(head);
        m_merged.push_back(head >= 0 ? m_merged[static_cast<std::size_t>(head)] : std::set<int>{});
        return static_cast<int>(m_parents.size()) - 1;
    }
    bool Holds(int head, int copy) const
    {
        for (int at = head; at >= 0; at = m_parents[static_cast<std::size_t>(at)])
            if (at == copy)
                return true;
        return head >= 0 && m_merged[static_cast<std::size_t>(head)].count(copy) > 0;
    }
    void Merge(int head, int copy)
    {
        if (head >= 0)
            m_merged[static_cast<std::size_t>(head)].insert(copy);
    }
    // A copy of no write of this tree (an older version's, named by its bytes): a number of its own, the
    // same for the same bytes.
    int Foreign(const std::string& bytes)
    {
        if (const auto known = m_foreign.find(bytes); known != m_foreign.end())
            return known->second;
        m_parents.push_back(-2);
        m_merged.emplace_back();
        return m_foreign[bytes] = static_cast<int>(m_parents.size()) - 1;
    }

  private:
    std::vector<int> m_parents;
    std::vector<std::set<int>> m_merged;
    std::map<std::string, int> m_foreign;
};

// What the flash of a physical scanner holds: the record as it stood at a write, or an older version's copy.
struct FlashCopy
{
    std::string serial;
    int node = -1;
    Lines lines;
};

// A violation of what the technician was told, in words.
struct Violation
{
    // A short kind, the same for every walk that finds the same fault: what shrinking keeps.
    std::string kind;
    std::string detail;
};

} // namespace record_walk
