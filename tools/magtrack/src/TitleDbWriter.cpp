/*
 * Collects the content of a title database as 16-bit words in the order of the Add calls, then
 * turns it into a file image. Bytes works on a copy: it puts the header in front, fills in the
 * balancing word, appends the size and splits the words low byte first. Because m_words stays
 * unchanged, more can be added after a call of Bytes or Write.
 */
#include "magtrack_fixtures/TitleDbWriter.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace mtr_fixtures
{

namespace
{

constexpr char kHeader[] = "@(#) APS IX Multi-Language Data File.  Version: 01.00  Date: Jul 22, 1998 \r\n";
static_assert(sizeof(kHeader) - 1 == 76);

} // namespace

TitleDbWriter& TitleDbWriter::AddPage(uint32_t key, const std::array<char16_t, 96>& codes,
                                      const std::u16string& name)
{
    m_words.push_back(0xFFF6);
    m_words.push_back(static_cast<uint16_t>(key));
    m_words.push_back(static_cast<uint16_t>(key >> 16));
    m_words.insert(m_words.end(), codes.begin(), codes.end());
    AddText(name);
    return *this;
}

TitleDbWriter& TitleDbWriter::AddLanguage(uint16_t number, uint32_t g0Key, uint32_t g1Key,
                                          const std::u16string& name, const std::vector<TitleEntry>& titles)
{
    m_words.push_back(0xFFF5);
    m_words.push_back(number);
    for (uint32_t key : {g0Key, g1Key})
    {
        // Low half first: 0x00012345 is stored as 0x2345, 0x0001.
        m_words.push_back(static_cast<uint16_t>(key));
        m_words.push_back(static_cast<uint16_t>(key >> 16));
    }
    AddText(name);
    for (const TitleEntry& title : titles)
    {
        m_words.push_back(title.code);
        AddText(title.first);
        AddText(title.second);
    }
    m_words.push_back(0xFFF4);
    return *this;
}

TitleDbWriter& TitleDbWriter::AddWords(const std::vector<uint16_t>& words)
{
    m_words.insert(m_words.end(), words.begin(), words.end());
    return *this;
}

void TitleDbWriter::AddText(const std::u16string& text)
{
    m_words.insert(m_words.end(), text.begin(), text.end());
    m_words.push_back(0);
}

std::vector<uint8_t> TitleDbWriter::Bytes() const
{
    std::vector<uint16_t> words(38);
    // The 76 characters fill exactly 38 words; the terminating null stays out.
    std::memcpy(words.data(), kHeader, 76);
    words.insert(words.end(), m_words.begin(), m_words.end());
    uint16_t sum = 0;
    for (size_t i = 0; i < words.size(); ++i)
        if (i != 37)
            sum ^= words[i];
    // Replaces the header's closing CR LF with the XOR of the other words, which brings header and
    // content to 0. The size words come later and are not part of the sum.
    words[37] = sum;
    // The 2 counts the size words themselves: a writer without content gives (38 + 2) * 2 = 80
    // bytes.
    const auto size = static_cast<uint32_t>((words.size() + 2) * 2);
    words.push_back(static_cast<uint16_t>(size));
    words.push_back(static_cast<uint16_t>(size >> 16));
    std::vector<uint8_t> bytes;
    for (uint16_t w : words)
    {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

void TitleDbWriter::Write(const std::filesystem::path& file) const
{
    const std::vector<uint8_t> bytes = Bytes();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::array<char16_t, 96> TitleDbWriter::AsciiPage(char16_t offset)
{
    std::array<char16_t, 96> codes{};
    // Codes 32 to 126; the last entry, code 127, stays 0 and so undefined.
    for (size_t i = 0; i < 95; ++i)
        codes[i] = static_cast<char16_t>(32 + i + offset);
    return codes;
}

} // namespace mtr_fixtures
