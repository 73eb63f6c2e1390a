#pragma once

#include "platform/win_types.h"

#include <chrono>
#include <cstdint>

inline constexpr UINT WM_TIMER = 0x0113;

namespace platform
{

// Window timers as Win32 has them: every elapse on the current clock,
// WM_TIMER (wParam = the timer id) is posted to the window's queue until the
// timer is killed, replaced or the window destroyed; while one still waits
// there unread, the ticks after it are dropped. Each timer waits on the
// clock installed when it was set, so under a VirtualClock it fires when
// virtual time reaches it; that clock must outlive the timer.
bool set_timer(HWND window, std::uintptr_t id, std::chrono::milliseconds elapse);
// False when no such timer runs.
bool kill_timer(HWND window, std::uintptr_t id);

} // namespace platform

// The Win32-shaped calls. Timer callbacks are not supported: timerProc must
// be null. SetTimer answers the id, 0 for a window that is not a window.
extern "C" std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, void* timerProc);
extern "C" BOOL KillTimer(HWND window, std::uintptr_t id);
