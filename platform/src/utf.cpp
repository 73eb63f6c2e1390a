/*
 * Converts text between UTF-8 and UTF-16, one code point at a time, substituting for malformed
 * input instead of reporting it. The two directions substitute differently: a bad UTF-8 byte
 * becomes the character of the same value, a lone surrogate becomes U+FFFD. Malformed text
 * therefore does not survive a round trip.
 */
#include "platform/utf.h"

namespace platform
{

namespace
{

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes the sequence at text[i] and moves i past it; a byte that starts no valid
// sequence is taken alone, as Latin-1.
char32_t next_code_point(std::string_view text, std::size_t& i)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t code = lead;
    // C0 and C1 could only start overlong forms, so excluding them here leaves the later overlong
    // test just the longer sequences.
    if (lead >= 0xC2 && lead <= 0xDF)
        extra = 1, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        extra = 2, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        extra = 3, code = lead & 0x07;
    // The last byte needed is text[i + extra]. With E2 82 ending the text, i + 2 equals the size,
    // so each byte is taken alone.
    if (extra == 0 || i + extra >= text.size())
    {
        ++i;
        return lead;
    }
    for (std::size_t k = 1; k <= extra; ++k)
    {
        const unsigned char c = static_cast<unsigned char>(text[i + k]);
        if (!is_continuation(c))
        {
            // Only the lead is consumed: the byte that broke the sequence may start a valid one.
            ++i;
            return lead;
        }
        // For E2 82 AC, code goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (c & 0x3F);
    }
    const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
    {
        ++i;
        return lead;
    }
    i += extra + 1;
    return code;
}

void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80)
    {
        out += static_cast<char>(code);
    }
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool is_high_surrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool is_low_surrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string utf8_to_utf16(std::string_view text)
{
    std::u16string out;
    // Enough for the whole result, since no sequence yields more units than it has bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        const char32_t code = next_code_point(text, i);
        if (code >= 0x10000)
        {
            // U+1F600 leaves 0xF600 after the subtraction, giving D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
        {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char32_t code = text[i];
        // The ++i consumes the low half, so the loop does not meet it again as a lone surrogate.
        if (is_high_surrogate(code) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (is_high_surrogate(code) || is_low_surrogate(code))
            code = kReplacement;
        append_utf8(out, code);
    }
    return out;
}

} // namespace platform
