#pragma once

#include "platform/dynamic_library.h"
#include "tq4400/ZScan.h"

#include <string>

namespace zscan
{

// The driver library, loaded by its bare name (libtq4400.so beside the program first), with the
// ZSCAN_* functions the host calls.
class DriverLibrary
{
  public:
    // False with a message when the library is missing or lacks one of the functions.
    bool Load(std::string& error);
    // Once every scanner is closed: the driver's log is then written out whole.
    void Unload();

#define ZSCAN_FUNCTION(name) decltype(&::name) name = nullptr;
#include "DriverFunctions.inc"
#undef ZSCAN_FUNCTION

  private:
    platform::DynamicLibrary m_library;
};

} // namespace zscan
