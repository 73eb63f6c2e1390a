/*
 * Saves an environment variable on construction and puts it back on destruction.
 */
#include "testsupport/ScopedEnv.h"

#include <cstdlib>

namespace testsupport
{

namespace
{

void put(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : m_name(std::move(name))
{
    // Copied before put, which may invalidate the pointer; an absent variable leaves m_previous
    // empty, so the destructor removes it.
    if (const char* old = std::getenv(m_name.c_str()))
        m_previous = old;
    put(m_name, value);
}

ScopedEnv::~ScopedEnv()
{
    put(m_name, m_previous);
}

} // namespace testsupport
