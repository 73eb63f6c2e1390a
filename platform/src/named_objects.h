#pragma once

#include "platform/waitable.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform
{

// Names of events and mutexes within the process. A name lives as long as
// some holder keeps its object; events and mutexes share one name space.
class NamedObjects
{
  public:
    static NamedObjects& instance();

    // The object of that name (null when the name belongs to an object of
    // another kind), or a new one from make; an empty name is never recorded.
    template <class T>
    std::shared_ptr<T> open(const std::string& name, bool* existed,
                            const std::function<std::shared_ptr<T>()>& make)
    {
        if (existed)
            *existed = false;
        if (name.empty())
            return make();
        std::lock_guard lock(m_mutex);
        if (auto current = m_objects[name].lock())
        {
            if (existed)
                *existed = true;
            return std::dynamic_pointer_cast<T>(current);
        }
        auto created = make();
        m_objects[name] = created;
        return created;
    }

    // The live object of that name and kind, or null; never creates one.
    template <class T> std::shared_ptr<T> find(const std::string& name)
    {
        if (name.empty())
            return nullptr;
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(name);
        if (it == m_objects.end())
            return nullptr;
        return std::dynamic_pointer_cast<T>(it->second.lock());
    }

  private:
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<Waitable>> m_objects;
};

} // namespace platform
