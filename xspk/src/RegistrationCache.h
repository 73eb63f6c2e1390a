#pragma once
// The shift that the last photo found, kept for the whole loaded library so
// that the next photo on the same film carrier starts from it. Two photos
// processed at once never see a half-written entry.

#include <mutex>

namespace xspk
{

struct Shift
{
    int x = 0;
    int y = 0;
    bool operator==(const Shift&) const = default;
};

class RegistrationCache
{
  public:
    struct Entry
    {
        int filmCarrierType = -1;
        Shift shift;
    };

    Entry read() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entry;
    }
    void store(const Entry& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entry = entry;
    }

  private:
    mutable std::mutex m_mutex;
    Entry m_entry;
};

// The one cache of the loaded library.
RegistrationCache& libraryRegistrationCache();

} // namespace xspk
