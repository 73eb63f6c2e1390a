#pragma once

#include "platform/unique_fd.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// What a file that must survive a crash and a second writer needs: all its bytes written, its folder
// flushed after a rename, and one writer at a time.
namespace platform
{

// Everything written, through interrupted and partial writes: 0, or the errno of the failure.
int write_all(int fd, std::string_view bytes);

// The folder's entries as they stand reach the disk (a rename in it survives a power cut): 0, or the errno.
int sync_folder(const std::filesystem::path& folder);

// An exclusive flock on a lock file (created when missing), held for the object's life. Every process and
// every other open in this one waits for it, so two threads of one program are kept apart too. Without
// waiting, a lock another holder has is refused at once with EWOULDBLOCK.
class ExclusiveFileLock
{
  public:
    enum class Wait
    {
        Yes,
        No,
    };
    explicit ExclusiveFileLock(const std::filesystem::path& lockFile, Wait wait = Wait::Yes);
    bool locked() const { return m_error == 0; }
    // Another holder has it (only without waiting).
    bool busy() const { return m_error == EWOULDBLOCK; }
    // The errno of a lock that could not be taken.
    int error() const { return m_error; }

  private:
    UniqueFd m_fd;
    int m_error = 0;
};

// The steps of a file's rewrite, in the order they run. A test puts its own steps in to see that order or to
// fail one of them.
enum class RewriteStep
{
    Lock,   // the file's lock, which every rewrite of a file shared with other programs takes
    Check,  // the file in place may be replaced: not read-only
    Create, // a temporary file of its own beside it
    Write,  // every byte, the access rights of the file it replaces
    Flush,  // the temporary reaches the disk
    Close,
    Replace,     // renamed over the file
    FlushFolder, // the rename reaches the disk
};

class RewriteSteps
{
  public:
    virtual ~RewriteSteps() = default;
    // Each returns 0 or the errno of its failure; create_exclusive gives the descriptor or -1 with errno.
    virtual int create_exclusive(const std::filesystem::path& path);
    virtual int write(int fd, std::string_view bytes);
    virtual int flush(int fd);
    virtual int close(int fd);
    virtual int replace(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual int flush_folder(const std::filesystem::path& folder);
};

// The system's own calls.
RewriteSteps& system_rewrite_steps();
// The steps a rewrite runs unless its caller gives others: the system's own unless a test installed its own,
// to see what code that takes no steps of its own flushes.
RewriteSteps& current_rewrite_steps();
// Installs steps (null: the system's own) and returns the previous ones.
RewriteSteps* install_rewrite_steps(RewriteSteps* steps);

struct RewriteFault
{
    int error = 0; // 0: written
    RewriteStep step = RewriteStep::Check;
    explicit operator bool() const { return error != 0; }
};

// The one way a file that must never be seen half written is rewritten: the bytes go to a temporary file of
// its own beside it (".<name>.<random>.tmp", made exclusively), which takes the old file's rights, is
// flushed, closed and renamed over it, and the folder is flushed. A crash at any point leaves the old file or
// the new one, whole. A durable rewrite that cannot flush fails, even once the new file is in place; without
// durable nothing is flushed (a file rewritten often whose loss at a power cut costs little). A read-only
// file is never replaced (EACCES at Check). On failure before the rename the temporary is removed.
RewriteFault rewrite_file(const std::filesystem::path& target, std::string_view bytes, bool durable = true,
                          RewriteSteps& steps = current_rewrite_steps());

// The same for a writer that opens the file by its name (a library that takes a path): it writes the
// temporary it is given and answers 0 or the errno of its failure; the routine keeps the temporary's
// descriptor to flush it.
RewriteFault rewrite_file_by_name(const std::filesystem::path& target,
                                  const std::function<int(const std::filesystem::path&)>& writer,
                                  bool durable = true, RewriteSteps& steps = current_rewrite_steps());

// Whether a name is a rewrite's temporary file, of any target.
bool is_rewrite_temporary(const std::filesystem::path& path);
// The temporaries a cut rewrite of target left beside it, removed; the caller holds target's lock, under
// which every rewrite of it runs, so none of them is being written. The number removed.
int remove_rewrite_temporaries(const std::filesystem::path& target);
// The temporaries a cut copy into folder left (".tq~XXXXXX", of no file in particular), removed; the caller
// holds the locks of every file copied into that folder. The number removed.
int remove_copy_temporaries(const std::filesystem::path& folder);

// A file other programs rewrite too, held for its rewrite: its lock (profile_lock_path, which the profile
// writes take too, so the two never interleave) for the object's life, and once it is held the temporaries a
// cut rewrite of the file left, cleared: under the lock none is being written. A link is followed: the file
// it names is the one locked and rewritten, as a rename over the link would cut it.
class LockedRewrite
{
  public:
    explicit LockedRewrite(const std::filesystem::path& target);
    bool locked() const { return m_error == 0; }
    // The errno of a lock that could not be taken (or of a link that could not be followed).
    int error() const { return m_error; }
    // The file rewritten: a link's target.
    const std::filesystem::path& target() const { return m_target; }
    // How many temporaries a cut rewrite had left.
    int removed() const { return m_removed; }
    // rewrite_file under the lock; without the lock nothing is written and the fault is at Lock.
    RewriteFault rewrite(std::string_view bytes, bool durable = true,
                         RewriteSteps& steps = current_rewrite_steps()) const;
    RewriteFault rewrite_by_name(const std::function<int(const std::filesystem::path&)>& writer,
                                 bool durable = true, RewriteSteps& steps = current_rewrite_steps()) const;

  private:
    std::filesystem::path m_target;
    std::optional<ExclusiveFileLock> m_lock;
    int m_error = 0;
    int m_removed = 0;
};

// The one rewrite of a file shared with other programs (a settings file, a file beside a record): under its
// lock, the temporaries a cut left cleared, then rewrite_file.
RewriteFault rewrite_shared_file(const std::filesystem::path& target, std::string_view bytes,
                                 bool durable = true, RewriteSteps& steps = current_rewrite_steps());
RewriteFault rewrite_shared_file_by_name(const std::filesystem::path& target,
                                         const std::function<int(const std::filesystem::path&)>& writer,
                                         bool durable = true, RewriteSteps& steps = current_rewrite_steps());

// The calls a whole read makes, which a test replaces to fail one of them part-way.
class ReadSteps
{
  public:
    virtual ~ReadSteps() = default;
    // The descriptor (non-blocking, so a pipe is never waited on), or -1 with errno.
    virtual int open(const std::filesystem::path& path);
    // As read(2): the bytes read, 0 at the end, -1 with errno.
    virtual ssize_t read(int fd, char* buffer, std::size_t size);
};

// The system's own calls, unless a test installed others (null puts the system's back); the previous ones.
ReadSteps& current_read_steps();
ReadSteps* install_read_steps(ReadSteps* steps);

// Every byte of an open file, through interrupted reads: 0, or the errno of the failure. A read that ends
// short of the size the file had when it began, or runs past it, is EIO: what it gave is not the file whole.
int read_all(int fd, std::string& bytes);
// The same by the file's name: ENOENT when it is missing, EINVAL when it is no regular file (a pipe in its
// place is never waited on).
int read_whole_file(const std::filesystem::path& path, std::string& bytes);

// A file that is only a step of another's writing, never a document of its own: a lock file, a rewrite's
// temporary, a copy's temporary (".tq~XXXXXX"). Listings of documents (a disc, a copy) leave them out.
bool is_transient_file(const std::filesystem::path& path);

} // namespace platform
