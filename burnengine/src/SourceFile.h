#pragma once

#include <memory>
#include <mutex>
#include <string>

struct stat;

namespace burn
{
struct iso_stream;
} // namespace burn

namespace burnengine
{

// What went wrong with the files of an image while it was written: the first
// file that could not be read whole, by its name.
class SourceFailures
{
  public:
    void note(const std::string& text);
    bool failed() const;
    std::string text() const;
    void clear();

  private:
    mutable std::mutex m_mutex;
    bool m_failed = false;
    std::string m_text;
};

// The contents of a local file as the image reads them. The file must still be
// the one listed: one that is gone, cannot be opened, has changed size or ends
// early is noted in failures and gives an error, never other bytes.
burn::iso_stream* new_source_file(const std::string& path, const struct stat& listed,
                                  std::shared_ptr<SourceFailures> failures);

// Why a file cannot be read, or "" when it can be opened for reading.
std::string unreadable(const std::string& path);

} // namespace burnengine
