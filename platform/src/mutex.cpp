#include "platform/mutex.h"

#include "named_objects.h"

namespace platform
{

Mutex::Mutex(bool initiallyOwned)
{
    if (initiallyOwned)
    {
        m_owner = std::this_thread::get_id();
        m_count = 1;
    }
}

std::shared_ptr<Mutex> Mutex::open(const std::string& name, bool initiallyOwned, bool* existed)
{
    bool found = false;
    auto mutex = NamedObjects::instance().open<Mutex>(
        name, &found, [&] { return std::make_shared<Mutex>(initiallyOwned); });
    if (existed)
        *existed = found;
    return mutex;
}

bool Mutex::release()
{
    bool released = false;
    change(
        [&]
        {
            if (m_count == 0 || m_owner != std::this_thread::get_id())
                return;
            if (--m_count == 0)
                m_owner = {};
            released = true;
        });
    return released;
}

bool Mutex::ownedByCaller() const
{
    bool owned = false;
    change([&] { owned = m_count != 0 && m_owner == std::this_thread::get_id(); });
    return owned;
}

bool Mutex::signaled() const
{
    return m_count == 0 || m_owner == std::this_thread::get_id();
}

void Mutex::acquire()
{
    m_owner = std::this_thread::get_id();
    ++m_count;
}

} // namespace platform
