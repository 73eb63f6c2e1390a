/*
 * Decodes UTF-8 one sequence at a time: the lead byte gives the count of continuation bytes, each
 * of which adds six bits, and a broken sequence costs one U+FFFD and one byte of input.
 */
#include "Utf16.h"

namespace stillimage
{

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size())
    {
        const unsigned char c = text[i];
        char32_t code = 0xFFFD;
        std::size_t extra = 0;
        if (c < 0x80)
            code = c;
        else if ((c & 0xE0) == 0xC0)
            code = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0)
            code = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0)
            code = c & 0x07, extra = 3;
        bool ok = c < 0x80 || extra > 0;
        for (std::size_t k = 1; ok && k <= extra; ++k)
        {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok)
        {
            out.push_back(u'\uFFFD');
            // Steps over the lead byte alone, so the bytes after it are tried as new starts.
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000)
        {
            // Example: U+1F600 less 0x10000 is 0xF600; its top ten bits give 0xD83D and its low
            // ten 0xDE00.
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        }
        else
        {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

} // namespace stillimage
