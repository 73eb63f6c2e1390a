#pragma once

#include <utility>

namespace platform
{

// The flat calls never let an exception out: a failure inside gives fallback.
template <class R, class F> R guarded(R fallback, F&& body) noexcept
{
    try
    {
        return std::forward<F>(body)();
    }
    catch (...)
    {
        return fallback;
    }
}

} // namespace platform
