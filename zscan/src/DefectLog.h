#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace zscan
{

// The defects the driver's defect removal took out of each photo of a scan, as the driver logs them: a
// photo's count ("SPK / trouvé N défauts") comes on its treatment thread before the line that hands the
// photo, by its document index, to saving. Only what the log files gained since the mark is read.
class DefectLog
{
  public:
    // Marks the end of every log file of the folder as it stands.
    explicit DefectLog(std::filesystem::path folder);

    // The count of each document whose photo was treated since the mark, by document index.
    std::map<int, int> Counts() const;

    // The counts in the lines of a log, each given to the photo handed to saving after it.
    static void ReadLines(const std::string& text, std::map<int, int>& counts);

  private:
    std::filesystem::path m_folder;
    std::map<std::filesystem::path, std::uintmax_t> m_marks;
};

// "k defect(s) removed", singular for one.
std::string DefectsRemovedText(int count);
// For a photo whose removal ran through a library that keeps no count.
std::string UncountedRemovalText(const std::string& library);

} // namespace zscan
