/*
 * Loads a binary file of character pages and languages with their titles, then answers title
 * lookups and converts text between 7-bit codes and 16-bit characters. Loading finds the file,
 * checks its recorded size and checksum, and walks its tagged blocks into two maps, which lookups
 * and conversions merely read. A language refers to its pages by key, so both maps must come from
 * the same file, and Load clears them before it starts. The shared instance loads itself on first
 * use. A failed load returns an error code but can leave part of the data in place.
 */
#include "magtrack/MTRTitleDatabase.h"

#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <new>

namespace fs = std::filesystem;

namespace
{

constexpr char kDefaultName[] = "MTRMLDB.DAT";
constexpr char kLibraryFileName[] = "Mtrmldb.dat";
constexpr size_t kHeaderWords = 38;
constexpr uint16_t kTagPage = 0xFFF6;
constexpr uint16_t kTagLanguage = 0xFFF5;
constexpr uint16_t kTagEndOfTitles = 0xFFF4;
constexpr uint8_t kShiftToG1 = 14;
constexpr uint8_t kShiftToG0 = 15;
constexpr uint8_t kEndMarker = 127;
constexpr char16_t kUndefinedChar = 0x001F;

bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

// The database's name is matched without regard to case, as on the system it comes from.
fs::path FindNoCase(const fs::path& file)
{
    std::error_code error;
    if (fs::is_regular_file(file, error))
        return file;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string wanted = file.filename().string();
    // Only the file name is compared loosely; the folder must be spelled as it is on disk. If
    // several names match, the first one the directory yields is taken, and that order is
    // unspecified.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (SameNoCase(it->path().filename().string(), wanted) && it->is_regular_file(error))
            return it->path();
    return {};
}

// Reads a zero-ended text at words[pos], bounded by end; false when no zero comes first.
bool ReadText(const std::vector<uint16_t>& words, size_t& pos, size_t end, std::u16string& text)
{
    text.clear();
    while (pos < end && words[pos] != 0)
    {
        // Text beyond MAX_TEXT is dropped, but pos still runs on to the zero, so the next field is
        // read from the right place.
        if (text.size() < CMTRTitleDatabase::MAX_TEXT)
            text += static_cast<char16_t>(words[pos]);
        ++pos;
    }
    if (pos >= end)
        return false;
    ++pos;
    return true;
}

// The low word comes first: 0x0001 followed by 0x0002 gives 0x00020001. pos must not be past end,
// or the unsigned difference would wrap and pass the test.
bool ReadKey(const std::vector<uint16_t>& words, size_t& pos, size_t end, uint32_t& key)
{
    if (end - pos < 2)
        return false;
    key = words[pos] | (static_cast<uint32_t>(words[pos + 1]) << 16);
    pos += 2;
    return true;
}

// Passing this function's own address makes dladdr name the module that holds this code, so the
// file is sought beside that module and not in the current folder.
std::string LibraryFolderFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolderFile), &info) == 0 || !info.dli_fname)
        return {};
    return (fs::path(info.dli_fname).parent_path() / kLibraryFileName).string();
}

} // namespace

CMTRTitleDatabase& CMTRTitleDatabase::Instance()
{
    static CMTRTitleDatabase database;
    // A static initialiser runs once even when several threads arrive together. The file beside
    // the module is tried first, and a failure of whatever kind leads to Load(nullptr), which
    // clears what the first attempt left behind.
    static const bool attached = []
    {
        const std::string own = LibraryFolderFile();
        if (own.empty() || database.Load(own.c_str()) != 0)
            database.Load(nullptr);
        return true;
    }();
    (void)attached;
    return database;
}

void CMTRTitleDatabase::Clear()
{
    m_languages.clear();
    m_pages.clear();
    m_lastError = 0;
    m_xor = 0;
}

// A last part without a dot counts as a folder: /opt/ml and /opt/ml/ both become
// /opt/ml/MTRMLDB.DAT, while /opt/titles.dat is kept. A folder with a dot in its name is therefore
// taken for a file. An empty result means the path is too long, which Load reports as an open
// error.
std::string CMTRTitleDatabase::ResolvePath(const std::string& path)
{
    std::string file = platform::normalise_separators(path);
    const size_t slash = file.rfind('/');
    const std::string last = slash == std::string::npos ? file : file.substr(slash + 1);
    if (last.find('.') == std::string::npos || last == "..")
    {
        if (slash == std::string::npos)
        {
            file = kDefaultName;
        }
        else
        {
            if (file.back() != '/')
                file += '/';
            file += kDefaultName;
        }
    }
    if (file.size() > MAX_PATH_LENGTH)
        return {};
    return file;
}

// Without a path, the MLDBPath variable is used, or else the default name. Only then may LoadFile
// fall back to the current folder, so a wrong explicit path is reported and not quietly replaced.
int CMTRTitleDatabase::Load(const char* path)
{
    Clear();
    const bool noPath = !path || !*path;
    std::string given = noPath ? std::string() : std::string(path);
    if (noPath)
    {
        const char* env = std::getenv("MLDBPath");
        given = env && *env ? env : kDefaultName;
    }
    const std::string file = ResolvePath(given);
    m_lastError = file.empty() ? MLER_FILE_OPEN_ERROR : LoadFile(file, noPath);
    return m_lastError;
}

int CMTRTitleDatabase::LoadFile(const std::string& file, bool allowCurrentFolder)
{
    fs::path found = FindNoCase(file);
    if (found.empty() && allowCurrentFolder)
        found = FindNoCase(kDefaultName);
    if (found.empty())
        return MLER_FILE_OPEN_ERROR;

    std::ifstream in(found, std::ios::binary);
    if (!in)
        return MLER_FILE_OPEN_ERROR;
    std::error_code error;
    const auto size = fs::file_size(found, error);
    if (error)
        return MLER_FILE_READ_ERROR;

    std::vector<uint16_t> words;
    std::vector<uint8_t> bytes;
    try
    {
        // An odd size gets one zero byte as padding: 101 bytes become 102, or 51 words. The size
        // check further down still compares the true size.
        bytes.resize(size + (size & 1));
        words.resize(bytes.size() / 2);
    }
    catch (const std::bad_alloc&)
    {
        return MLER_NO_MEMORY;
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return MLER_FILE_READ_ERROR;
    // Built from single bytes, low byte first, so the result does not depend on the byte order of
    // the machine.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));

    if (words.size() < 2)
        return MLER_FILE_CORRUPTED;
    // The last two words hold the file size in bytes and stay out of the checksum; the words
    // before them, header included, must XOR to 0. The length test above keeps this subtraction
    // from wrapping.
    const size_t end = words.size() - 2;
    const uint32_t recorded = words[end] | (static_cast<uint32_t>(words[end + 1]) << 16);
    // Relies on m_xor being 0, as Clear leaves it at the start of Load.
    for (size_t i = 0; i < end; ++i)
        m_xor ^= words[i];
    if (recorded != size || m_xor != 0)
        return MLER_FILE_CORRUPTED;
    return Walk(words, end);
}

// end is the position of the size words, which are not part of a block. Damage ends the walk with
// an error without undoing what is already stored.
int CMTRTitleDatabase::Walk(const std::vector<uint16_t>& words, size_t end)
{
    size_t pos = kHeaderWords;
    while (pos < end)
    {
        const uint16_t tag = words[pos++];
        if (tag == kTagPage)
        {
            uint32_t key = 0;
            Page page{};
            if (!ReadKey(words, pos, end, key) || end - pos < 96)
                return MLER_FILE_CORRUPTED;
            std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(pos), 96, page.codes);
            pos += 96;
            if (!ReadText(words, pos, end, page.name))
                return MLER_FILE_CORRUPTED;
            m_pages.emplace(key, std::move(page)); // a key already present keeps its first page
        }
        else if (tag == kTagLanguage)
        {
            if (pos >= end)
                return MLER_FILE_CORRUPTED;
            const uint16_t number = words[pos++];
            uint32_t keyG0 = 0;
            uint32_t keyG1 = 0;
            Language language;
            if (!ReadKey(words, pos, end, keyG0) || !ReadKey(words, pos, end, keyG1) ||
                !ReadText(words, pos, end, language.name))
                return MLER_FILE_CORRUPTED;
            // Only pages read so far can be linked, so a page must come before the languages that
            // use it. Otherwise the link stays unset, and Decode returns MLER_CHARSET_NOT_FOUND at
            // the first character that needs it.
            if (m_pages.count(keyG0))
                language.g0 = keyG0;
            if (m_pages.count(keyG1))
                language.g1 = keyG1;
            // The language is kept before its titles are read, so that a file damaged among
            // the titles still keeps the titles read before the damage.
            const auto [added, isNew] =
                m_languages.emplace(number, std::move(language)); // a repeated language keeps the first
            // Titles of a repeated language are still read, because pos has to get past them, and
            // are then dropped. The end tag is looked for where a code would stand, so 0xFFF4
            // cannot be a title code, though it may occur inside a text.
            while (pos < end && words[pos] != kTagEndOfTitles)
            {
                const uint16_t code = words[pos++];
                Title title;
                if (!ReadText(words, pos, end, title.first) || !ReadText(words, pos, end, title.second))
                    return MLER_FILE_CORRUPTED;
                if (isNew)
                    added->second.titles.emplace(code, std::move(title)); // a repeated code keeps the first
            }
            if (pos >= end)
                return MLER_FILE_CORRUPTED;
            ++pos;
        }
        else
        {
            return MLER_FILE_CORRUPTED;
        }
    }
    return 0;
}

const CMTRTitleDatabase::Page* CMTRTitleDatabase::PageOf(const std::optional<uint32_t>& key) const
{
    if (!key)
        return nullptr;
    const auto it = m_pages.find(*key);
    return it == m_pages.end() ? nullptr : &it->second;
}

// Larger numbers are refused before the cast, since 0x10005 would otherwise match language 5. The
// pointer is valid until the database is cleared or loaded again.
const CMTRTitleDatabase::Language* CMTRTitleDatabase::FindLanguage(uint32_t language) const
{
    if (language > 0xFFFF)
        return nullptr;
    const auto it = m_languages.find(static_cast<uint16_t>(language));
    return it == m_languages.end() ? nullptr : &it->second;
}

// The two texts are changed only on success.
int CMTRTitleDatabase::LookupTitle(uint32_t language, uint32_t code, std::u16string& firstText,
                                   std::u16string& secondText) const
{
    const Language* found = FindLanguage(language);
    if (!found)
        return MLER_LANGUAGE_NOT_FOUND;
    const auto it = code <= 0xFFFF ? found->titles.find(static_cast<uint16_t>(code)) : found->titles.end();
    if (it == found->titles.end())
        return MLER_TITLE_NOT_FOUND;
    firstText = it->second.first;
    secondText = it->second.second;
    return 0;
}

// Starts on page G0, and a shift code stays in force until the next one. Shifting to a page the
// language lacks is no error by itself; it fails once a character has to be read from it.
int CMTRTitleDatabase::Decode(uint32_t language, const uint8_t* bytes, size_t count, std::u16string& text,
                              bool& endMarker) const
{
    text.clear();
    endMarker = false;
    if (!bytes && count > 0)
        return MLER_INVALID_PARAMETER;
    const Language* found = FindLanguage(language);
    if (!found)
        return MLER_LANGUAGE_NOT_FOUND;
    const Page* g0 = PageOf(found->g0);
    const Page* g1 = PageOf(found->g1);
    const Page* active = g0;
    int result = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The top bit is ignored and the page index is the code less 32: byte 0xC1 becomes 0x41,
        // or 65, and selects entry 33.
        const uint8_t c = bytes[i] & 0x7F;
        if (c == kShiftToG1)
        {
            active = g1;
        }
        else if (c == kShiftToG0)
        {
            active = g0;
        }
        else if (c == kEndMarker)
        {
            // The marker is noted but adds nothing to the text, and decoding goes on with the
            // bytes after it.
            endMarker = true;
        }
        else if (c < 32)
        {
            // Other control codes end decoding here; the text so far is kept with a zero character
            // added.
            text += u'\0';
            return MLER_INVALID_CODE;
        }
        else if (!active)
        {
            return MLER_CHARSET_NOT_FOUND;
        }
        else if (active->codes[c - 32] == 0)
        {
            // An unassigned code leaves a placeholder and decoding continues, so the text is
            // complete although the result reports the problem.
            text += kUndefinedChar;
            result = MLER_UNDEFINED_CODE;
        }
        else
        {
            text += active->codes[c - 32];
        }
    }
    return result;
}

// Starts on G0, as Decode does, and writes a shift only when a character is missing from the
// current page but present on the other. A text beginning with entry 5 of G1 gives bytes 14 and
// 37, and further G1 characters need no new shift. One page is enough to encode.
int CMTRTitleDatabase::Encode(uint32_t language, const char16_t* text, size_t count, bool addEndMarker,
                              std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (!text && count > 0)
        return MLER_INVALID_PARAMETER;
    const Language* found = FindLanguage(language);
    if (!found)
        return MLER_LANGUAGE_NOT_FOUND;
    const Page* g0 = PageOf(found->g0);
    const Page* g1 = PageOf(found->g1);
    if (!g0 && !g1)
        return MLER_CHARSET_NOT_FOUND;
    // Zero marks an unassigned entry in a page, so a search for it would find a gap and not a
    // character.
    auto indexIn = [](const Page* page, char16_t c) -> int
    {
        if (!page || c == 0)
            return -1;
        const auto* at = std::find(page->codes, page->codes + 96, c);
        return at == page->codes + 96 ? -1 : static_cast<int>(at - page->codes);
    };
    bool onG1 = false;
    int result = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Page* active = onG1 ? g1 : g0;
        const Page* other = onG1 ? g0 : g1;
        int index = indexIn(active, text[i]);
        if (index < 0)
        {
            index = indexIn(other, text[i]);
            if (index >= 0)
            {
                onG1 = !onG1;
                bytes.push_back(onG1 ? kShiftToG1 : kShiftToG0);
            }
        }
        if (index < 0)
        {
            // A character on neither page is replaced by code 32 without a shift, and the rest is
            // still encoded.
            bytes.push_back(32);
            result = MLER_UNDEFINED_CODE;
        }
        else
        {
            bytes.push_back(static_cast<uint8_t>(index + 32));
        }
    }
    if (addEndMarker)
        bytes.push_back(kEndMarker);
    return result;
}
