#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mtr_fixtures
{

// Writes title database files: header, character pages, languages with titles,
// the size and a zero XOR sum.
class TitleDbWriter
{
  public:
    struct TitleEntry
    {
        uint16_t code;
        std::u16string first;
        std::u16string second;
    };

    // codes[i] is the character of the 7-bit code 32 + i; 0 leaves it undefined.
    TitleDbWriter& AddPage(uint32_t key, const std::array<char16_t, 96>& codes, const std::u16string& name);
    TitleDbWriter& AddLanguage(uint16_t number, uint32_t g0Key, uint32_t g1Key, const std::u16string& name,
                               const std::vector<TitleEntry>& titles);
    // Words as they are, for damaged files.
    TitleDbWriter& AddWords(const std::vector<uint16_t>& words);

    // The file bytes; the last header word balances the XOR sum.
    std::vector<uint8_t> Bytes() const;
    void Write(const std::filesystem::path& file) const;

    // A page of the printable ASCII characters, optionally shifted by an offset.
    static std::array<char16_t, 96> AsciiPage(char16_t offset = 0);

  private:
    void AddText(const std::u16string& text);

    std::vector<uint16_t> m_words;
};

} // namespace mtr_fixtures
