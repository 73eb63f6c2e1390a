#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace scannersim
{

// What the scanner's flash memory holds through a power cut: its numbered file area, whether that area
// was ever written, and the options block.
struct FlashContent
{
    std::map<std::uint32_t, std::vector<std::uint8_t>> files;
    bool written = false;
    std::vector<std::uint8_t> options;

    bool operator==(const FlashContent&) const = default;
};

// The stored form: a tag, the content and a CRC-32 of all before it, so that a cut or altered file is
// told from a whole one.
std::string EncodeFlash(const FlashContent& content);
// False with the reason for anything but a whole file of this form; content is then left as it was.
bool DecodeFlash(std::string_view bytes, FlashContent& content, std::string& reason);

// A simulated scanner's flash kept in a file of its own, so that the scanner meets it again when the
// program starts anew, as a real scanner's memory would be met. Several simulators (in one program or
// in several) may keep one file: each change is made under the file's lock to what the file holds then,
// and the file is always rewritten whole.
class FlashStore
{
  public:
    enum class Found
    {
        Nothing, // no file: the flash was never kept here
        Content,
        Damaged, // set aside beside it as "<name>.bad" where it could be
    };

    explicit FlashStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }

    // What the file holds now; a damaged or unreadable file gives Damaged and the reason.
    Found Read(FlashContent& content, std::string& reason);

    // Whether the file is no longer the one last read or written here (another simulator wrote it).
    bool Replaced() const;

    // Under the file's lock: `change` applied once, to the file's content when another simulator
    // replaced it since, else to `content`, and the whole written durably. True with content the new
    // flash; false with the reason, content then changed all the same (the scanner's memory works, only
    // keeping it failed). A damaged file met on the way is set aside and told in reason, written or not.
    bool Change(FlashContent& content, const std::function<void(FlashContent&)>& change, std::string& reason);

  private:
    struct Stamp
    {
        bool present = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::filesystem::path& file);
    Found ReadFile(FlashContent& content, std::string& reason);
    void SetAside(std::string& reason);

    std::filesystem::path file_;
    Stamp stamp_; // the file as last read or written here
};

} // namespace scannersim
