/*
 * Turns a FlashContent into a checksummed byte string and back, and keeps that string in a file
 * which several programs may share. Read and Change load through ReadFile, which stamps the file
 * it opened, reads it whole and hands the bytes to DecodeFlash. That stamp is the shared state:
 * Change compares it with the file on disk to choose between the caller's content and the stored
 * one. Rewriting and setting aside happen under the file's lock, while reading a good or absent
 * file takes none.
 */
#include "FlashStore.h"

#include "Defaults.h"

#include <platform/durable_file.h>
#include <platform/profile.h>
#include <platform/unique_fd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scannersim
{
namespace
{

constexpr std::string_view kTag = "TQ4400 simulated flash 1\n";
// The options block is what one options command carries.
constexpr std::uint32_t kMaxOptions = 0x10000;
// Far more than the scanner's flash holds; a larger file is something else.
constexpr off_t kMaxStored = 64 * 1024 * 1024;

std::uint32_t Crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            // The mask is all ones when the low bit is set and zero otherwise, so the polynomial
            // is folded in without a branch.
            for (int bit = 0; bit < 8; ++bit)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ table[(crc ^ std::uint8_t(byte)) & 0xFF];
    return ~crc;
}

void Put32(std::string& out, std::uint32_t value)
{
    // Low byte first whatever the host's order: 0x10000 is stored as 00 00 01 00, and Take32 reads
    // it back the same way.
    for (int i = 0; i < 4; ++i)
        out += char(std::uint8_t(value >> (8 * i)));
}

void PutBytes(std::string& out, const std::vector<std::uint8_t>& bytes)
{
    Put32(out, std::uint32_t(bytes.size()));
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads the stored form front to back, never past its end.
class Reader
{
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Take32(std::uint32_t& value)
    {
        if (bytes_.size() - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(std::uint8_t(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool TakeBytes(std::uint32_t limit, std::vector<std::uint8_t>& out)
    {
        std::uint32_t size = 0;
        // The length is held against what is left before anything is copied, so a false one fails
        // instead of allocating. The length itself is consumed by then, so a caller must stop at
        // the first false.
        if (!Take32(size) || size > limit || bytes_.size() - at_ < size)
            return false;
        out.assign(bytes_.begin() + at_, bytes_.begin() + at_ + size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

const char* StepName(platform::RewriteStep step)
{
    switch (step)
    {
    case platform::RewriteStep::Lock:
        return "taking its lock";
    case platform::RewriteStep::Check:
        return "checking it";
    case platform::RewriteStep::Create:
        return "creating its temporary";
    case platform::RewriteStep::Write:
        return "writing";
    case platform::RewriteStep::Flush:
        return "flushing";
    case platform::RewriteStep::Close:
        return "closing";
    case platform::RewriteStep::Replace:
        return "replacing it";
    case platform::RewriteStep::FlushFolder:
        return "flushing its folder";
    }
    // Reached only by a value that has no case above.
    return "writing";
}

} // namespace

std::string EncodeFlash(const FlashContent& content)
{
    std::string out(kTag);
    Put32(out, content.written ? 1 : 0);
    PutBytes(out, content.options);
    Put32(out, std::uint32_t(content.files.size()));
    // The map yields its numbers in rising order, which DecodeFlash insists on.
    for (const auto& [number, bytes] : content.files)
    {
        Put32(out, number);
        PutBytes(out, bytes);
    }
    // The sum is computed before Put32 appends it, so it covers the tag and all content but not
    // itself. Empty content takes 41 bytes: 25 of tag, then flags, options length, file count and
    // sum at 4 each.
    Put32(out, Crc32(out));
    return out;
}

bool DecodeFlash(std::string_view bytes, FlashContent& content, std::string& reason)
{
    if (!bytes.starts_with(kTag))
    {
        reason = "not a flash file";
        return false;
    }
    // Without this the subtraction below could wrap, or the sum's bytes could overlap the tag.
    if (bytes.size() < kTag.size() + 4)
    {
        reason = "cut short";
        return false;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader check(bytes.substr(body.size()));
    std::uint32_t crc = 0;
    if (!check.Take32(crc) || crc != Crc32(body))
    {
        reason = "cut short or altered (its check sum does not match)";
        return false;
    }

    Reader in(body.substr(kTag.size()));
    // Filled apart and moved over only at the end, so that every false return leaves content
    // untouched.
    FlashContent read;
    std::uint32_t flags = 0, count = 0;
    bool whole = in.Take32(flags) && in.TakeBytes(kMaxOptions, read.options) && in.Take32(count);
    read.written = (flags & 1) != 0;
    // The first failed read ends the loop, so a huge count cannot run on past the data.
    for (std::uint32_t i = 0; whole && i < count; ++i)
    {
        std::uint32_t number = 0;
        std::vector<std::uint8_t> file;
        // Numbers must strictly rise: 3 then 7 passes, while 7 then 3, or 3 twice, fails. A
        // repeated number would otherwise be dropped silently by emplace.
        whole = in.Take32(number) && in.TakeBytes(defaults::kFlashCapacity, file) &&
                (read.files.empty() || number > read.files.rbegin()->first);
        if (whole)
            read.files.emplace(number, std::move(file));
    }
    if (!whole || !in.AtEnd())
    {
        reason = "its files do not add up";
        return false;
    }
    content = std::move(read);
    return true;
}

FlashStore::FlashStore(std::filesystem::path file) : file_(std::move(file)) {}

FlashStore::Stamp FlashStore::StampOf(const std::filesystem::path& file)
{
    struct stat status = {};
    // Any failure counts as absent, so a file that cannot be reached compares equal to one that
    // was never there.
    if (::stat(file.c_str(), &status) != 0)
        return {};
    return {true, status.st_dev, status.st_ino, status.st_size,
            std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

bool FlashStore::Replaced() const
{
    // A new store's stamp says absent, so an existing file counts as replaced until it is first
    // read; a Change made before any Read thus still starts from the stored content.
    return StampOf(file_) != stamp_;
}

FlashStore::Found FlashStore::ReadFile(FlashContent& content, std::string& reason)
{
    platform::UniqueFd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
    {
        if (errno == ENOENT)
        {
            stamp_ = {};
            return Found::Nothing;
        }
        reason = file_.string() + ": cannot be opened: " + std::strerror(errno);
        return Found::Damaged;
    }
    struct stat status = {};
    if (::fstat(fd.get(), &status) != 0)
    {
        reason = file_.string() + ": cannot be read: " + std::strerror(errno);
        return Found::Damaged;
    }
    // Stamped as opened: a file put in its place meanwhile shows as replaced.
    stamp_ = {true, status.st_dev, status.st_ino, status.st_size,
              std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    // Tested before the buffer is made, since the size reported here decides how much is
    // allocated.
    if (!S_ISREG(status.st_mode) || status.st_size > kMaxStored)
    {
        reason = file_.string() + ": not a flash file (not a file, or larger than any flash)";
        return Found::Damaged;
    }
    std::string bytes(std::size_t(status.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size())
    {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        // A signal came before any byte was read, so the same read is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = file_.string() + ": read failed after " + std::to_string(got) + " of " +
                     std::to_string(bytes.size()) + " bytes: " + std::strerror(errno);
            return Found::Damaged;
        }
        // The file ended before the size it had when opened; the count below reports it.
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    if (got != bytes.size())
    {
        reason = file_.string() + ": only " + std::to_string(got) + " of its " +
                 std::to_string(bytes.size()) + " bytes could be read";
        return Found::Damaged;
    }
    std::string why;
    if (!DecodeFlash(bytes, content, why))
    {
        reason = file_.string() + ": " + why;
        return Found::Damaged;
    }
    return Found::Content;
}

// Kept for a look, never read as the flash again; the flash starts anew in its place.
void FlashStore::SetAside(std::string& reason)
{
    std::filesystem::path aside = file_;
    // Appended to the whole name, so "flash.bin" becomes "flash.bin.bad". The rename replaces an
    // earlier file of that name.
    aside += ".bad";
    std::error_code error;
    std::filesystem::rename(file_, aside, error);
    if (error)
        reason += "; it could not be set aside as " + aside.filename().string() + ": " + error.message();
    else
    {
        reason += "; set aside as " + aside.filename().string();
        platform::sync_folder(file_.parent_path());
    }
    // If the rename failed this is the damaged file's own stamp, so the next Change does not read
    // it again but writes over it.
    stamp_ = StampOf(file_);
}

FlashStore::Found FlashStore::Read(FlashContent& content, std::string& reason)
{
    Found found = ReadFile(content, reason);
    if (found != Found::Damaged)
        return found;
    // Set aside only under the lock, once sure no writer put a whole file in its place meanwhile.
    const platform::ExclusiveFileLock lock(platform::profile_lock_path(file_));
    if (!lock.locked())
    {
        reason += std::string("; left in place (its lock: ") + std::strerror(lock.error()) + ")";
        return found;
    }
    // The second reading decides alone, so the first one's complaint must not stay beside a good
    // result.
    reason.clear();
    found = ReadFile(content, reason);
    if (found == Found::Damaged)
        SetAside(reason);
    return found;
}

bool FlashStore::Change(FlashContent& content, const std::function<void(FlashContent&)>& change,
                        std::string& reason)
{
    reason.clear();
    // The one rewrite of a shared file: under its lock, what a cut write left cleared.
    const platform::LockedRewrite fichier(file_);
    if (!fichier.locked())
    {
        // The change lives on in content only. Since the file is rewritten whole, a later Change
        // given the same content stores this one too, unless the file was replaced in between.
        change(content);
        reason =
            file_.string() + ": not kept, its lock could not be taken: " + std::strerror(fichier.error());
        return false;
    }
    // Asked with the lock held, so no other writer that takes it can slip in between this answer
    // and the rewrite.
    if (Replaced())
    {
        // Another simulator's whole file is the flash now; anything else, this one's flash stands.
        FlashContent stored;
        std::string why;
        // When the file has vanished, this gives Nothing and the caller's content stands, so the
        // rewrite creates the file again.
        const Found found = ReadFile(stored, why);
        if (found == Found::Content)
            content = std::move(stored);
        else if (found == Found::Damaged)
        {
            SetAside(why);
            reason = why;
        }
    }
    change(content);
    const platform::RewriteFault fault = fichier.rewrite(EncodeFlash(content));
    if (fault)
    {
        reason = (reason.empty() ? "" : reason + "; ") + file_.string() + ": not kept, " +
                 StepName(fault.step) + " failed: " + std::strerror(fault.error);
        return false;
    }
    // Without a fresh stamp this store's own write would look like another simulator's, and the
    // next Change would read it back.
    stamp_ = StampOf(file_);
    return true;
}

} // namespace scannersim
