/*
 * Collects files and folders from the working system into a libisofs image that can be written
 * later. Disc paths are resolved step by step from the image's root, and source paths are made
 * absolute and checked before anything is added. Files are attached as streams that hold a path
 * and not the contents, so the sources must stay in place until the image is written. The streams
 * share one failure record per image, which reset replaces together with the image. Operations
 * that fail store a reason and return false, and what they had added up to then stays in the tree.
 */
#include "ImageTree.h"

#include "Kit.h"

#include "platform/durable_file.h"
#include "platform/system_text.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fnmatch.h>
#include <system_error>

namespace fs = std::filesystem;

namespace burnengine
{
namespace
{

// An empty mask also matches everything. The test against "*.*" is needed because fnmatch would
// demand a dot and miss a name like README.
bool matches(const std::string& mask, const std::string& name)
{
    // The recorder kit's masks come from Windows: "*.*" is every file and case does not count.
    return mask.empty() || mask == "*.*" || mask == "*" ||
           fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

} // namespace

ImageTree::ImageTree()
{
    reset();
}

ImageTree::~ImageTree()
{
    drop();
}

// Clearing the pointer makes a second call harmless, as when the destructor follows an explicit
// drop. Until the next reset, findDir gives null and additions are refused.
void ImageTree::drop()
{
    if (m_image)
        burn::iso_image_unref(m_image);
    m_image = nullptr;
}

void ImageTree::reset(burn::Iso_Image* image)
{
    drop();
    // The streams of the image let go keep the record they had.
    m_failures = std::make_shared<SourceFailures>();
    m_error.clear();
    m_image = image;
    // If no image can be made the pointer stays null, and later additions fail in findDir rather
    // than here.
    if (!m_image && burn::iso_image_new("TQ4400", &m_image) < 0)
        m_image = nullptr;
}

// Both separators count and empty parts vanish: "\a//b/" gives "a" and "b", and "/" gives no
// parts, which stands for the root.
std::vector<std::string> ImageTree::split_path(std::string_view path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path)
    {
        if (c == '/' || c == '\\')
        {
            if (!part.empty())
                parts.push_back(std::move(part));
            // A moved-from string has unspecified contents, so it is cleared before the next part
            // is gathered.
            part.clear();
        }
        else
            part += c;
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// Creates nothing: a missing part, or one that is not a folder, gives null. The type is checked
// before the cast because files and folders share the node type.
burn::Iso_Dir* ImageTree::findDir(std::string_view path) const
{
    if (!m_image)
        return nullptr;
    burn::IsoDir* dir = burn::iso_image_get_root(m_image);
    for (const std::string& name : split_path(path))
    {
        burn::IsoNode* node = nullptr;
        if (burn::iso_dir_get_node(dir, name.c_str(), &node) != 1 ||
            burn::iso_node_get_type(node) != burn::LIBISO_DIR)
            return nullptr;
        dir = reinterpret_cast<burn::IsoDir*>(node);
    }
    return dir;
}

// Returns the existing folder or makes it. A file or other node that already has the name gives
// null and is left alone.
burn::Iso_Dir* ImageTree::childDir(burn::Iso_Dir* parent, const std::string& name)
{
    burn::IsoNode* node = nullptr;
    if (burn::iso_dir_get_node(parent, name.c_str(), &node) == 1)
        return burn::iso_node_get_type(node) == burn::LIBISO_DIR ? reinterpret_cast<burn::IsoDir*>(node)
                                                                 : nullptr;
    burn::IsoDir* dir = nullptr;
    return burn::iso_tree_add_new_dir(parent, name.c_str(), &dir) < 0 ? nullptr : dir;
}

// The parent must exist, but name may be a path: parent "a" with name "b\c" makes a/b and then
// a/b/c. Folders made before a failing part remain.
bool ImageTree::createDir(std::string_view parent, std::string_view name)
{
    burn::IsoDir* dir = findDir(parent);
    const std::vector<std::string> names = split_path(name);
    if (!dir)
        return refuse("the disc has no folder \"" + std::string(parent) + "\"");
    if (names.empty())
        return refuse("a folder needs a name");
    for (const std::string& part : names)
        if (!(dir = childDir(dir, part)))
            return refuse("the folder \"" + part + "\" cannot be made on the disc");
    return true;
}

// Returns false at all times, so that callers can record the reason and leave in one statement.
bool ImageTree::refuse(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

// The name on the disc and the path read are separate, since path may be the target of a link with
// another name.
bool ImageTree::addFile(burn::Iso_Dir* folder, const std::string& name, const std::string& path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return refuse("cannot read \"" + path + "\": " + platform::system_text(errno));
    if (!S_ISREG(info.st_mode))
        return refuse("\"" + path + "\" is not a file");
    // A file that cannot be opened now is refused at once rather than when the disc is written.
    if (std::string reason = unreadable(path); !reason.empty())
        return refuse(std::move(reason));
    burn::IsoNode* existing = nullptr;
    if (burn::iso_dir_get_node(folder, name.c_str(), &existing) == 1)
    {
        // A later session's file replaces the one of the same name; a folder is never replaced by a file.
        if (burn::iso_node_get_type(existing) == burn::LIBISO_DIR)
            return refuse("the disc already has a folder named \"" + name + "\" where \"" + path + "\" goes");
        if (burn::iso_node_remove(existing) < 0)
            return refuse("\"" + name + "\" on the disc cannot be replaced by \"" + path + "\"");
    }
    // The stream takes the size from this stat, and a later opening compares the file with it.
    burn::IsoStream* stream = new_source_file(path, info, m_failures);
    burn::IsoFile* file = nullptr;
    if (!stream)
        return refuse("out of memory adding \"" + path + "\"");
    // On success the image owns the stream's reference; on failure it is still ours and must be
    // released here.
    if (burn::iso_image_add_new_file(m_image, folder, name.c_str(), stream, &file) < 0)
    {
        burn::iso_stream_unref(stream);
        return refuse("\"" + path + "\" cannot be added to the disc");
    }
    auto* node = reinterpret_cast<burn::IsoNode*>(file);
    // The mask keeps the permission bits and drops the file type: 0100644 becomes 0644.
    burn::iso_node_set_permissions(node, info.st_mode & 07777);
    burn::iso_node_set_uid(node, info.st_uid);
    burn::iso_node_set_gid(node, info.st_gid);
    burn::iso_node_set_mtime(node, info.st_mtime);
    burn::iso_node_set_atime(node, info.st_atime);
    burn::iso_node_set_ctime(node, info.st_ctime);
    return true;
}

bool ImageTree::insertFile(std::string_view folder, const std::string& source)
{
    burn::IsoDir* dir = findDir(folder);
    std::error_code error;
    const fs::path path = fs::absolute(source, error);
    if (!dir)
        return refuse("the disc has no folder \"" + std::string(folder) + "\"");
    if (error || !fs::is_regular_file(path, error))
        return refuse("\"" + source + "\" is not a file");
    // Links are resolved for reading only. A link cover.jpg to img1.jpg is stored as cover.jpg
    // with the contents of img1.jpg.
    const fs::path target = fs::canonical(path, error);
    if (error)
        return refuse("cannot read \"" + source + "\": " + error.message());
    return addFile(dir, path.filename().string(), target.string());
}

bool ImageTree::insertDir(std::string_view folder, const std::string& source, const std::string& mask,
                          bool recursive)
{
    burn::IsoDir* dir = findDir(folder);
    std::error_code error;
    // A relative folder is the working folder's.
    const fs::path path = fs::absolute(source, error);
    if (!dir)
        return refuse("the disc has no folder \"" + std::string(folder) + "\"");
    if (error || !fs::is_directory(path, error))
        return refuse("\"" + source + "\" is not a folder");
    return addTree(dir, path.string(), mask, recursive);
}

// Depth first, stopping at the first failure. The mask applies to files only, so a sub-folder is
// made on the disc even when nothing in it matches.
bool ImageTree::addTree(burn::Iso_Dir* folder, const std::string& source, const std::string& mask,
                        bool recursive)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    // An error during increment ends the loop and is examined after it, so a partly read folder is
    // refused before any of its entries is added.
    for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error)
        return refuse("cannot read the folder \"" + source + "\": " + error.message());
    // Sorted, so that an image does not depend on the order the file system lists.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : entries)
    {
        const std::string name = entry.path().filename().string();
        // is_symlink looks at the entry itself, while is_directory and is_regular_file follow the
        // link. Both answers are needed to skip linked folders, which could lead back into the
        // same tree, and still take linked files.
        const bool link = entry.is_symlink(error);
        if (entry.is_directory(error))
        {
            if (link || !recursive)
                continue;
            burn::IsoDir* sub = childDir(folder, name);
            if (!sub)
                return refuse("the folder \"" + entry.path().string() + "\" cannot be added to the disc");
            if (!addTree(sub, entry.path().string(), mask, recursive))
                return false;
        }
        else if (entry.is_regular_file(error) && matches(mask, name) &&
                 !platform::is_transient_file(entry.path()))
        {
            const fs::path target = link ? fs::canonical(entry.path(), error) : entry.path();
            if (error)
                return refuse("cannot read \"" + entry.path().string() + "\": " + error.message());
            if (!addFile(folder, name, target.string()))
                return false;
        }
    }
    return true;
}

} // namespace burnengine
