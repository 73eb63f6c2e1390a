/*
 * Makes a uniquely named folder, hands out paths and files inside it, and deletes the tree on
 * destruction.
 */
#include "testsupport/TempFolder.h"

#include "testsupport/Files.h"
#include "testsupport/TestName.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport
{

TempFolder::TempFolder(std::string_view prefix)
{
    // Kept well below the length limit of a file name and of a socket path inside.
    constexpr std::size_t kMaxTestName = 60;
    const std::string name =
        std::string(prefix) + "_" + current_test_name().substr(0, kMaxTestName) + "_XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable buffer, and pattern holds the
    // real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // would end the program if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::file(const std::string& name) const
{
    return (m_path / name).string();
}

std::string TempFolder::write(const std::string& name, std::string_view bytes) const
{
    // An absolute name would replace m_path in this join, so names must be relative.
    write_file(m_path / name, bytes);
    return file(name);
}

std::string TempFolder::folder(const std::string& name) const
{
    std::filesystem::create_directories(m_path / name);
    return file(name);
}

} // namespace testsupport
