#pragma once
// The one helper behind every flat export of the suite (DX_*, FSEG_*, the platform's
// Win32-style calls): no exception ever leaves through a C boundary.

#include <utility>

namespace alg
{

// Runs body; any exception inside gives fallback instead.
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

// The same for an export working on the context behind handle: a null handle gives
// failure as well. Running out of memory inside leaves the context unusable for the call.
template <class Context, class R, class F> R guarded(void* handle, R failure, F&& body) noexcept
{
    if (!handle)
        return failure;
    return guarded(failure, [&] { return std::forward<F>(body)(*static_cast<Context*>(handle)); });
}

} // namespace alg
