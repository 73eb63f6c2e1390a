#pragma once

#include <filesystem>
#include <string_view>

namespace platform
{

// A file of this program's own in a folder where other programs make files of the same kind:
// "<stem>_<pid>_<n><extension>", the first n whose file could be made exclusively, so that neither another
// program nor another holder in this one takes it. It is removed at the end of the object's life with the
// lock file a rewrite of it left (profile_lock_path): no one else ever locks it. A program killed leaves
// its file, which the next ones pass over.
class OwnFile
{
  public:
    OwnFile(const std::filesystem::path& folder, std::string_view stem, std::string_view extension);
    ~OwnFile();
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;

    // Whether the file was made (empty); else error() is the errno and path() is empty.
    bool made() const { return m_error == 0; }
    int error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
    int m_error = 0;
};

} // namespace platform
