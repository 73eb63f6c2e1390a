#pragma once

#include "platform/last_error.h"
#include "platform/waitable.h"
#include "platform/win_types.h"

#include <cstddef>
#include <memory>

namespace platform
{

// The process's handle table: a HANDLE names a waitable object until it is
// closed. Handle values are never reused, so a stale or made-up handle is
// refused instead of reaching freed memory.
HANDLE register_handle(std::shared_ptr<Waitable> object);
std::shared_ptr<Waitable> object_of(HANDLE handle);
bool close_handle(HANDLE handle);
// How many handles are open: a test's check that an operation closed what it opened.
std::size_t handles_live();

} // namespace platform

// The Win32-shaped calls over the handle table. Security attributes are not
// used. Creating a named event or mutex that exists gives a new handle to the
// same object and sets ERROR_ALREADY_EXISTS.
extern "C" HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
extern "C" HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);
extern "C" BOOL SetEvent(HANDLE event);
extern "C" BOOL ResetEvent(HANDLE event);
extern "C" HANDLE CreateMutexA(void* security, BOOL initialOwner, LPCSTR name);
extern "C" BOOL ReleaseMutex(HANDLE mutex);
extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
extern "C" BOOL CloseHandle(HANDLE handle);
