#pragma once

// Memory pools and the address sanitizer. A pool that keeps a block after its release, or hands out more
// bytes than asked, marks the bytes no caller may use as unaddressable, so that a use of them is still
// reported as the sanitizer reports one of freed memory. g++ tells that the sanitizer is on with
// __SANITIZE_ADDRESS__, clang with __has_feature(address_sanitizer): asking only the first left clang's
// builds blind to the pools.

#if defined(__SANITIZE_ADDRESS__)
#define TQ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TQ_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define TQ_POISON_MEMORY(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define TQ_UNPOISON_MEMORY(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define TQ_POISON_MEMORY(block, bytes) ((void)(block), (void)(bytes))
#define TQ_UNPOISON_MEMORY(block, bytes) ((void)(block), (void)(bytes))
#endif

// The runtime's own query, bound only when the process runs under the sanitizer.
extern "C" int __asan_address_is_poisoned(void const volatile* address) __attribute__((weak));

namespace platform
{

// Whether the process runs under the address sanitizer, whatever the calling file was built with: the tests'
// own files are built without its checks, the code they test with them.
inline bool address_sanitizer_running()
{
    return __asan_address_is_poisoned != nullptr;
}

// Whether the byte at address is marked unaddressable; false without the sanitizer.
inline bool address_poisoned(const void* address)
{
    return address_sanitizer_running() && __asan_address_is_poisoned(address) != 0;
}

} // namespace platform
