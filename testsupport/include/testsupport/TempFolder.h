#pragma once

#include "testsupport/ScopedEnv.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport
{

// A fresh folder of its own under the system temp folder, removed with everything in
// it. Its name carries prefix and the running test's name, so a folder left by a
// crashed run says where it came from.
class TempFolder
{
  public:
    explicit TempFolder(std::string_view prefix = "tq");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The path of name inside the folder (nothing is created).
    std::string file(const std::string& name) const;
    // Writes bytes to name (its folders created as needed); returns the full path.
    std::string write(const std::string& name, std::string_view bytes) const;
    // Creates the folder name inside; returns its full path.
    std::string folder(const std::string& name) const;

  private:
    std::filesystem::path m_path;
};

// A temporary folder that TQ4400_ROOT names for the scope: the data root of the code
// under test.
class TempRoot : public TempFolder
{
  public:
    explicit TempRoot(std::string_view prefix = "tqroot")
        : TempFolder(prefix), m_root("TQ4400_ROOT", path().string())
    {
    }

  private:
    ScopedEnv m_root;
};

} // namespace testsupport
