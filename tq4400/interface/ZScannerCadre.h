#pragma once
// The frame every ZSCAN_* function runs in: its trace line, the checks that refuse a call with a code,
// and the catch that turns a refusal into the function's result.

#include <cstdint>
#include <exception>
#include <memory>

#include "interface/RegistreScanners.h"
#include "runtime/Tracer.h"
#include "tq4400/ZScan.h"

namespace zscan
{

inline constexpr const char* ORIGINE_INTERFACE = "ScanInterf";

// "(IN)" and "(OUT)" lines: Debug level, the interface's origin word, the caller's line.
#define ZSCAN_TRACE(...) TraceDebug(GetTracer(), zscan::ORIGINE_INTERFACE, __FILE__, __LINE__, __VA_ARGS__)

// Pointers and handles as the trace lines print them ("%lx").
inline unsigned long Hex(const void* p)
{
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p));
}

// A refused call: the code is thrown as an integer and caught by Execute.
[[noreturn]] inline void Refuse(std::int32_t code)
{
    throw code;
}

inline void RefuseSi(bool refus, std::int32_t code)
{
    if (refus)
        Refuse(code);
}

// The open scanner a handle names; an unknown or closed handle is refused like a null one.
inline std::shared_ptr<CScannerTq4400> Scanner(ZSCAN_HANDLE handle)
{
    std::shared_ptr<CScannerTq4400> scanner = CRegistreScanners::Instance().Trouve(handle);
    RefuseSi(!scanner, ZSCAN_ERR_INVALID_HANDLE);
    return scanner;
}

template <class T> T& Sortie(T* pointeur)
{
    RefuseSi(pointeur == nullptr, ZSCAN_ERR_NULL_POINTER);
    return *pointeur;
}

// Runs a function's checks and operation: 0 when it went through, else the code it was refused with.
// Anything else thrown is a fault inside the driver: traced, and answered with the function's own
// failure code, never let through to the host.
template <class Corps> std::int32_t Execute(std::int32_t codeEchec, Corps&& corps) noexcept
{
    try
    {
        corps();
        return ZSCAN_OK;
    }
    catch (std::int32_t code)
    {
        return code;
    }
    catch (const std::exception& e)
    {
        TraceError(GetTracer(), ORIGINE_INTERFACE, __FILE__, __LINE__, "exception in the driver: %s",
                   e.what());
    }
    catch (...)
    {
        TraceError(GetTracer(), ORIGINE_INTERFACE, __FILE__, __LINE__, "exception in the driver");
    }
    return codeEchec;
}

} // namespace zscan
