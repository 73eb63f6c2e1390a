/*
 * Supplies libisofs with streams that read files from disk and remember in words why a read
 * failed. A stream is a C record whose data pointer leads to a C++ object with the path, the size
 * noted at listing and the open descriptor; libisofs calls the functions through an interface
 * table. It opens, reads until the noted size is delivered, and closes, and may repeat that.
 * Failures go to a mutex-guarded record shared with the image tree, because the library itself
 * carries back only a number.
 */
#include "SourceFile.h"

#include "Kit.h"

#include "platform/system_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace burn
{
// libisofs's stream record, as its header lays it out for C (its member "class" hides it from C++).
struct iso_stream
{
    IsoStreamIface* iface;
    int refcount;
    void* data;
};
} // namespace burn

namespace burnengine
{
namespace
{

// Tells these streams from libisofs's own in the identifiers it compares.
constexpr unsigned int kFileSystemId = 0x7451;

// size, device and inode are those of the listing and do not change later. fd is -1 while closed,
// and done counts the bytes delivered since the last opening.
struct SourceFile
{
    std::string path;
    off_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
    off_t done = 0;
    std::shared_ptr<SourceFailures> failures;
};

SourceFile& source(burn::IsoStream* stream)
{
    return *static_cast<SourceFile*>(stream->data);
}

std::string in_quotes(const std::string& path)
{
    return "\"" + path + "\"";
}

// Returns the code it was given, so that callers can note the text and return in one statement.
int note_failure(SourceFile& file, const std::string& text, int code)
{
    file.failures->note(text);
    return code;
}

int open_file(burn::IsoStream* stream)
{
    SourceFile& file = source(stream);
    if (file.fd >= 0)
        return static_cast<int>(ISO_FILE_ALREADY_OPENED);
    file.fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
    {
        const int error = errno;
        return note_failure(
            file, "cannot read " + in_quotes(file.path) + ": " + platform::system_text(error),
            static_cast<int>(error == ENOENT ? ISO_FILE_DOESNT_EXIST : ISO_FILE_ACCESS_DENIED));
    }
    struct stat now
    {
    };
    // Each opening starts again from the first byte, which is what makes the stream repeatable.
    file.done = 0;
    // The image is laid out by the listed size, so a file that has since grown or shrunk would not
    // fit its place.
    if (::fstat(file.fd, &now) != 0 || now.st_size != file.size)
        return note_failure(file,
                            in_quotes(file.path) +
                                " changed since it was listed: " + std::to_string(file.size) +
                                " bytes then, " + std::to_string(now.st_size) + " now",
                            static_cast<int>(ISO_FILE_READ_ERROR));
    return ISO_SUCCESS;
}

int close_file(burn::IsoStream* stream)
{
    SourceFile& file = source(stream);
    if (file.fd < 0)
        return static_cast<int>(ISO_FILE_NOT_OPENED);
    ::close(file.fd);
    // Marks the stream closed, so that free_file does not close the descriptor a second time.
    file.fd = -1;
    return ISO_SUCCESS;
}

off_t file_size(burn::IsoStream* stream)
{
    return source(stream).size;
}

// Gives full counts until the listed size is used up: 5000 bytes read in blocks of 2048 come as
// 2048, 2048, 904 and then 0 for the end. Bytes added to the file after opening are not read.
int read_file(burn::IsoStream* stream, void* buffer, size_t count)
{
    SourceFile& file = source(stream);
    if (file.fd < 0)
        return static_cast<int>(ISO_FILE_NOT_OPENED);
    const off_t left = file.size - file.done;
    std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(left, static_cast<off_t>(count)));
    auto* bytes = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < wanted)
    {
        const ssize_t n = ::read(file.fd, bytes + got, wanted - got);
        // A signal interrupted the call before any data arrived; nothing is lost by trying again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return note_failure(file,
                                "cannot read " + in_quotes(file.path) + ": " + platform::system_text(errno),
                                static_cast<int>(ISO_FILE_READ_ERROR));
        // wanted never goes past the listed size, so an end of file here means the file became
        // shorter while being read.
        if (n == 0)
            return note_failure(file,
                                in_quotes(file.path) + " ended after " +
                                    std::to_string(file.done + static_cast<off_t>(got)) + " of its " +
                                    std::to_string(file.size) + " bytes",
                                static_cast<int>(ISO_FILE_READ_ERROR));
        got += static_cast<std::size_t>(n);
    }
    file.done += static_cast<off_t>(got);
    return static_cast<int>(got);
}

int is_repeatable(burn::IsoStream*)
{
    return 1;
}

void file_id(burn::IsoStream* stream, unsigned int* fs, dev_t* device, ino_t* inode)
{
    const SourceFile& file = source(stream);
    *fs = kFileSystemId;
    *device = file.device;
    *inode = file.inode;
}

// Frees only our part, closing a descriptor left open; the stream record around it belongs to
// libisofs.
void free_file(burn::IsoStream* stream)
{
    SourceFile* file = static_cast<SourceFile*>(stream->data);
    if (file->fd >= 0)
        ::close(file->fd);
    delete file;
}

// Reports success without looking at the file, so the size from the listing stays in force.
int update_size(burn::IsoStream*)
{
    return ISO_SUCCESS;
}

// The entries are positional and must follow the order of libisofs's interface struct; the null
// ones are operations these streams do not offer.
burn::IsoStreamIface g_sourceFileClass{
    1,         {'u', 's', 'e', 'r'}, open_file, close_file, file_size, read_file, is_repeatable, file_id,
    free_file, update_size,          nullptr,   nullptr,    nullptr};

} // namespace

void SourceFailures::note(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    // The first failure is kept, since later ones are often its consequences: after a note on
    // a.txt, one on b.txt changes nothing.
    if (m_failed)
        return;
    m_failed = true;
    m_text = text;
}

bool SourceFailures::failed() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

// Returns a copy, because a reference would be read after the lock is released.
std::string SourceFailures::text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

void SourceFailures::clear()
{
    std::lock_guard lock(m_mutex);
    m_failed = false;
    m_text.clear();
}

// Gives a stream with one reference, owned by the caller, or null when memory runs out. The shared
// pointer keeps the failure record alive for as long as the stream, even after the tree has moved
// on to another one.
burn::iso_stream* new_source_file(const std::string& path, const struct stat& listed,
                                  std::shared_ptr<SourceFailures> failures)
{
    // libisofs frees the record itself (free()) once its last reference goes.
    auto* stream = static_cast<burn::iso_stream*>(std::calloc(1, sizeof(burn::iso_stream)));
    if (!stream)
        return nullptr;
    auto* file = new (std::nothrow)
        SourceFile{path, listed.st_size, listed.st_dev, listed.st_ino, -1, 0, std::move(failures)};
    if (!file)
    {
        // No stream was handed out yet, so libisofs will not free the record.
        std::free(stream);
        return nullptr;
    }
    stream->iface = &g_sourceFileClass;
    stream->refcount = 1;
    stream->data = file;
    return stream;
}

// An empty result means the file could be opened. Opening it tests the actual access, which the
// permission bits alone do not settle.
std::string unreadable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read \"" + path + "\": " + platform::system_text(errno);
    ::close(fd);
    return {};
}

} // namespace burnengine
