#pragma once

#include <platform/unique_fd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scannersim
{

// A small INI file that the person at the bench edits while the simulator runs, to turn the switches
// and move the parts that the scanner's operator handles by hand. The kernel reports the changes of
// its folder: the file is read when the panel opens and again only after it was written or replaced
// (in place or by an editor's rename), never polled.
class BenchPanel
{
  public:
    explicit BenchPanel(std::filesystem::path file);
    BenchPanel(const BenchPanel&) = delete;
    BenchPanel& operator=(const BenchPanel&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // Nothing when the file has not changed since the last call. Else the file is read: the keys of
    // the section whose values differ from its last reading, in the order asked (at the first reading
    // every key present); none when it is missing, or cannot be read (`error` then says why, and the
    // next change reads it again).
    std::optional<std::vector<std::pair<std::string, std::string>>>
    TakeChanges(const std::string& section, const std::vector<std::string>& keys, std::string& error);

  private:
    // Whether the folder's events since the last look touched the file (drains them).
    bool Changed();

    std::filesystem::path file_;
    platform::UniqueFd watch_;
    bool first_ = true;
    std::map<std::string, std::string> last_;
};

} // namespace scannersim
