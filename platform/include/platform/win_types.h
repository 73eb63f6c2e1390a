#pragma once

#include <cstdint>

// The Win32 scalar types the ported code is written against, with their
// Windows widths (DWORD is 32 bits even on LP64).
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;

// A kernel object (event, mutex, thread) of the platform's handle table.
using HANDLE = void*;
using LPVOID = void*;

// A client window as the platform's window registry knows it (opaque).
struct HWND__;
using HWND = HWND__*;
