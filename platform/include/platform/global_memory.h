#pragma once

#include "platform/win_types.h"

#include <cstddef>

// Memory blocks handed between libraries and their host by handle (bitmaps on
// the clipboard or returned to the host, which frees them). Every handle is
// checked against the live blocks: locking, sizing or freeing an unknown or
// already freed handle is refused (ERROR_INVALID_HANDLE), never a crash.
// A fixed block's handle is its address, as in Win32; a moveable block has a
// handle of its own and its address comes from GlobalLock.
using HGLOBAL = void*;
using SIZE_T = std::size_t;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the size cannot be allocated (more than 64 GiB is refused outright).
extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; each call counts a lock (moveable blocks).
extern "C" LPVOID GlobalLock(HGLOBAL block);
// Nonzero while locks remain; zero with ERROR_SUCCESS when the last lock went,
// zero with another error for an unknown or unlocked block.
extern "C" BOOL GlobalUnlock(HGLOBAL block);
// The size asked for at allocation; 0 for an unknown handle.
extern "C" SIZE_T GlobalSize(HGLOBAL block);
// Null when freed; the handle itself when refused.
extern "C" HGLOBAL GlobalFree(HGLOBAL block);

namespace platform
{

// Blocks allocated and not yet freed (leak checks in tests).
std::size_t global_blocks_live();

} // namespace platform
