#pragma once

#include "SourceFile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace burn
{
struct Iso_Image;
struct Iso_Dir;
} // namespace burn

namespace burnengine
{

// The file tree of the image being prepared (libisofs). Disc paths take '\'
// or '/'; "" or a lone separator is the root. Source paths may be relative to
// the working folder. An operation that cannot add everything it was asked
// for fails and says why (error()); the files added read through streams that
// note in failures() a file that cannot be read whole when the image is written.
class ImageTree
{
  public:
    ImageTree();
    ~ImageTree();
    ImageTree(const ImageTree&) = delete;
    ImageTree& operator=(const ImageTree&) = delete;

    // Takes over one reference of image; null starts an empty image.
    void reset(burn::Iso_Image* image = nullptr);
    // Lets the image go without starting another (before the libraries finish).
    void drop();
    burn::Iso_Image* image() const { return m_image; }

    // Creates the folder (and any missing one above it); an existing one is kept.
    bool createDir(std::string_view parent, std::string_view name);
    // Adds the file under its own name; a file of that name is replaced.
    bool insertFile(std::string_view folder, const std::string& source);
    // Adds the files of source matching mask ("*.*": every file) into folder,
    // and with recursive its sub-folders as folders of the same names.
    // Symbolic links to folders are not followed; the program's settings
    // locks (platform/profile.h) are left out.
    bool insertDir(std::string_view folder, const std::string& source, const std::string& mask,
                   bool recursive);

    // Why the last operation that failed did, naming the file or folder.
    const std::string& error() const { return m_error; }
    const std::shared_ptr<SourceFailures>& failures() const { return m_failures; }

    static std::vector<std::string> split_path(std::string_view path);

  private:
    burn::Iso_Dir* findDir(std::string_view path) const;
    burn::Iso_Dir* childDir(burn::Iso_Dir* parent, const std::string& name);
    bool addFile(burn::Iso_Dir* folder, const std::string& name, const std::string& path);
    bool addTree(burn::Iso_Dir* folder, const std::string& source, const std::string& mask, bool recursive);

    bool refuse(std::string reason);

    burn::Iso_Image* m_image = nullptr;
    std::string m_error;
    std::shared_ptr<SourceFailures> m_failures = std::make_shared<SourceFailures>();
};

} // namespace burnengine
