/*
 * Reads burnt image files back for the tests and supplies the helpers they share. read_disc_image
 * opens the image with libcdio, takes the volume name and walks the tree from the root, collecting
 * folders, contents and duplicates into one DiscImage. xorriso_paths gets a second listing from
 * the xorriso program. Completion hands a burn's result to the waiting test, with one mutex
 * guarding its code and count.
 */
#include "burntest/DiscImage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <cdio/iso9660.h>

namespace burntest
{
namespace
{

constexpr long kBlock = ISO_BLOCKSIZE;

// Reads whole blocks and then cuts the padding off: a 2500-byte file has 2 blocks, so 4096 bytes
// are read and 2500 kept. A short read gives a marker text instead, which makes a comparison with
// the expected contents fail.
std::string contents(iso9660_t* iso, const iso9660_stat_t& entry)
{
    std::string bytes(static_cast<std::size_t>(entry.secsize) * kBlock, '\0');
    if (entry.size == 0)
        return {};
    if (iso9660_iso_seek_read(iso, bytes.data(), entry.lsn, entry.secsize) !=
        static_cast<long>(entry.secsize) * kBlock)
        return "(unreadable)";
    bytes.resize(entry.size);
    return bytes;
}

// Adds everything below path to image, calling itself for each folder. The root is passed as an
// empty path, so children are named "/A" and the listing is asked for "/". A folder that cannot be
// listed clears read for the whole image, while its siblings are still walked.
void walk(iso9660_t* iso, const std::string& path, DiscImage& image)
{
    CdioList_t* list = iso9660_ifs_readdir(iso, (path + "/").c_str());
    if (!list)
    {
        image.read = false;
        return;
    }
    for (CdioListNode_t* node = _cdio_list_begin(list); node; node = _cdio_list_node_next(node))
    {
        const auto* entry = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
        std::string name = entry->filename;
        if (name == "." || name == "..")
            continue;
        // The version a name may carry (";1") is not shown by readers, Windows's included.
        if (const std::size_t version = name.rfind(';');
            version != std::string::npos && version + 1 < name.size() &&
            name.find_first_not_of("0123456789", version + 1) == std::string::npos)
            name.erase(version);
        // One entry without Rock Ridge data turns the flag off for good.
        image.rockRidge = image.rockRidge && entry->rr.b3_rock == yep;
        const std::string child = path + "/" + name;
        // This is checked before the entry is stored, because the set and the map keep one item
        // per path and would hide a repeat.
        if (image.folders.count(child) || image.files.count(child))
            image.duplicates.push_back(child);
        if (entry->type == iso9660_stat_s::_STAT_DIR)
        {
            image.folders.insert(child);
            walk(iso, child, image);
        }
        else
            image.files[child] = contents(iso, *entry);
    }
    iso9660_filelist_free(list);
}

} // namespace

DiscImage read_disc_image(const std::string& path, NameTree tree)
{
    DiscImage result;
    // The Rock Ridge names come with the plain ISO 9660 tree; asking for Joliet reads the Joliet tree.
    iso9660_t* iso =
        iso9660_open_ext(path.c_str(), tree == NameTree::Joliet ? ISO_EXTENSION_JOLIET : ISO_EXTENSION_NONE);
    if (!iso)
        return result;
    // The volume name as a reader shows it: the Joliet one when there is a Joliet tree.
    iso9660_t* joliet = iso9660_open_ext(path.c_str(), ISO_EXTENSION_JOLIET);
    result.joliet = joliet && iso9660_ifs_get_joliet_level(joliet) > 0;
    char* volume = nullptr;
    // The name is allocated by libcdio and released below with free, which also accepts the null
    // left when no name was found.
    if (iso9660_ifs_get_volume_id(result.joliet ? joliet : iso, &volume) && volume)
    {
        result.volumeId = volume;
        // Volume names are padded with spaces to a fixed width, so trailing ones are not part of
        // the name.
        while (!result.volumeId.empty() && result.volumeId.back() == ' ')
            result.volumeId.pop_back();
    }
    std::free(volume);
    if (joliet)
        iso9660_close(joliet);
    // Both flags are set before the walk, which can only clear them.
    result.read = true;
    result.rockRidge = tree == NameTree::RockRidge;
    walk(iso, "", result);
    // With no entries the walk had nothing to check, so the flag would otherwise stay true without
    // any proof.
    if (result.files.empty() && result.folders.empty())
        result.rockRidge = false;
    iso9660_close(iso);
    return result;
}

std::set<std::string> xorriso_paths(const std::string& path)
{
    std::set<std::string> paths;
    const std::string command = "xorriso -abort_on FAILURE -indev '" + path + "' -find / 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return paths;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()))
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // Paths come one to a line in single quotes; a line in any other form is not a path and is
        // skipped.
        if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
            continue;
        // xorriso quotes a quote inside a name as '"'"'.
        text = text.substr(1, text.size() - 2);
        // A name listed as it'"'"'s becomes it's. Moving on by one steps past the quote just put
        // in, so it is not searched again.
        for (std::size_t at = 0; (at = text.find("'\"'\"'", at)) != std::string::npos; ++at)
            text.replace(at, 5, "'");
        paths.insert(text);
    }
    return paths;
}

// Options are appended as they are and must bring their own leading comma: "/t/disc.iso" with
// ",kind=CD-RW" gives "scan=off;stdio:/t/disc.iso,kind=CD-RW".
std::string pseudo_drive_setting(const std::string& image, const std::string& options)
{
    return "scan=off;stdio:" + image + options;
}

// The user pointer must be the Completion itself, and that object has to outlive the burn.
void Completion::call(int error, void* user)
{
    auto* self = static_cast<Completion*>(user);
    std::lock_guard lock(self->m_mutex);
    self->m_code = error;
    ++self->m_calls;
    self->m_done.notify_all();
}

bool Completion::wait()
{
    std::unique_lock lock(m_mutex);
    // The count is the condition, so a completion that came before the wait began is not missed;
    // false means that none came within five minutes.
    return m_done.wait_for(lock, std::chrono::minutes(5), [this] { return m_calls > 0; });
}

// Stays -1 until a completion has come, so it tells something only after wait() returned true.
int Completion::code() const
{
    std::lock_guard lock(m_mutex);
    return m_code;
}

int Completion::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

} // namespace burntest
