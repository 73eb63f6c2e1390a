/*
 * Loads the driver and fills one function pointer for each entry of DriverFunctions.inc, which is
 * included with ZSCAN_FUNCTION defined anew each time. Load must succeed before a pointer is
 * called.
 */
#include "DriverLibrary.h"

namespace zscan
{

bool DriverLibrary::Load(std::string& error)
{
    // By bare name only: the driver is never taken from a path the caller could choose.
    if (!m_library.load("tq4400"))
    {
        error = "cannot load the driver libtq4400.so: " + m_library.error();
        return false;
    }
// Pointer type and lookup string both come from the one name, so they cannot disagree. The first
// absent function ends the load.
#define ZSCAN_FUNCTION(name)                                                                                 \
    name = m_library.function<decltype(&::name)>(#name);                                                     \
    if (!name)                                                                                               \
    {                                                                                                        \
        error = "the driver " + m_library.loadedAs() + " lacks " #name;                                      \
        return false;                                                                                        \
    }
#include "DriverFunctions.inc"
#undef ZSCAN_FUNCTION
    return true;
}

void DriverLibrary::Unload()
{
// Cleared before the unload, so no pointer outlives the code it points to.
#define ZSCAN_FUNCTION(name) name = nullptr;
#include "DriverFunctions.inc"
#undef ZSCAN_FUNCTION
    m_library.unload();
}

} // namespace zscan
