#pragma once

#include <optional>
#include <string>

namespace testsupport
{

// Sets (or, given std::nullopt, removes) an environment variable for the scope and
// puts the previous state back afterwards.
class ScopedEnv
{
  public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace testsupport
