#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Result codes of the title database; 0 is success.
enum : int
{
    MLER_NO_MEMORY = 100,
    MLER_CHARSET_EXISTS = 101,
    MLER_LANGUAGE_EXISTS = 102,
    MLER_TITLE_EXISTS = 103,
    MLER_CHARSET_NOT_FOUND = 104,
    MLER_LANGUAGE_NOT_FOUND = 105,
    MLER_TITLE_NOT_FOUND = 106,
    MLER_INVALID_PARAMETER = 107,
    MLER_INVALID_CODE = 108,
    MLER_UNDEFINED_CODE = 109,
    MLER_FILE_OPEN_ERROR = 110,
    MLER_FILE_READ_ERROR = 111,
    MLER_FILE_WRITE_ERROR = 112,
    MLER_FILE_CORRUPTED = 113,
};

// The APS title database ("MTRMLDB.DAT"): character pages, languages and their
// predefined titles; converts between the film's 7-bit text and 16-bit text.
class CMTRTitleDatabase
{
  public:
    static constexpr size_t MAX_TEXT = 256;
    static constexpr size_t MAX_PATH_LENGTH = 1024;

    // The database of this library, loaded on first use: the library's own folder,
    // then MLDBPath, then the current folder.
    static CMTRTitleDatabase& Instance();

    // Null or empty: MLDBPath, else "MTRMLDB.DAT", with the current folder as fallback.
    int Load(const char* path);
    int GetLastError() const { return m_lastError; }
    void Clear();

    int LookupTitle(uint32_t language, uint32_t code, std::u16string& firstText,
                    std::u16string& secondText) const;
    int Decode(uint32_t language, const uint8_t* bytes, size_t count, std::u16string& text,
               bool& endMarker) const;
    int Encode(uint32_t language, const char16_t* text, size_t count, bool addEndMarker,
               std::vector<uint8_t>& bytes) const;

    size_t PageCount() const { return m_pages.size(); }
    size_t LanguageCount() const { return m_languages.size(); }

    // The file a path names, by the database's path rules; empty when it is too long.
    static std::string ResolvePath(const std::string& path);

  private:
    struct Page
    {
        char16_t codes[96];
        std::u16string name;
    };

    struct Title
    {
        std::u16string first;
        std::u16string second;
    };

    struct Language
    {
        // Pages are bound when the language is read; a key without a page gives none.
        std::optional<uint32_t> g0;
        std::optional<uint32_t> g1;
        std::u16string name;
        std::map<uint16_t, Title> titles;
    };

    int LoadFile(const std::string& file, bool allowCurrentFolder);
    int Walk(const std::vector<uint16_t>& words, size_t end);
    const Language* FindLanguage(uint32_t language) const;
    const Page* PageOf(const std::optional<uint32_t>& key) const;

    std::map<uint32_t, Page> m_pages;
    std::map<uint16_t, Language> m_languages;
    int m_lastError = 0;
    uint16_t m_xor = 0;
};
