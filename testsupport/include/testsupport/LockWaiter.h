#pragma once

#include <filesystem>
#include <functional>

namespace testsupport
{

// Whether someone waits for the flock on file: the kernel lists a waiting lock behind "->" in /proc/locks.
bool lock_has_waiter(const std::filesystem::path& file);

// Runs work on a thread of its own while this thread holds the flock on lockFile, and tells whether work
// waited for it: true once the kernel shows it waiting, false when it ended without waiting. While it waits,
// whileWaiting runs (the lock still held); then the lock is given back and work let finish.
bool waits_for_lock(const std::filesystem::path& lockFile, const std::function<void()>& work,
                    const std::function<void()>& whileWaiting = {});

} // namespace testsupport
