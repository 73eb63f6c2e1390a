#pragma once

#include "burnengine/BurnEngine.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace burntest
{

// What an image file holds, read back through one of its name trees.
struct DiscImage
{
    bool read = false;
    bool joliet = false;    // the image has a Joliet tree
    bool rockRidge = false; // every entry of the tree read carries Rock Ridge names
    std::string volumeId;
    std::set<std::string> folders;            // "/A/B"
    std::map<std::string, std::string> files; // "/A/B/name" -> contents
    std::vector<std::string> duplicates;      // paths listed more than once
};

// The names a reader takes: Rock Ridge's (a POSIX reader), or Joliet's (what Windows reads).
enum class NameTree
{
    RockRidge,
    Joliet,
};

// Reads the newest session of an ISO image file with libcdio's ISO 9660 reader, which shares no code with
// the libraries that write the images.
DiscImage read_disc_image(const std::string& path, NameTree tree = NameTree::RockRidge);

// The paths xorriso lists in the image file (its own reading, as a cross-check).
std::set<std::string> xorriso_paths(const std::string& path);

// The setting value naming one pseudo-drive on image (the drive scan off).
std::string pseudo_drive_setting(const std::string& image, const std::string& options = {});

// Receives a burn's completion: its code and how many times it came.
class Completion
{
  public:
    static void call(int error, void* user);
    // Waits until the completion came (a long safety limit, not a timing).
    bool wait();
    int code() const;
    int calls() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    int m_code = -1;
    int m_calls = 0;
};

} // namespace burntest
