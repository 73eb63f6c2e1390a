#pragma once

#include <string>
#include <string_view>

namespace platform
{

// Text is UTF-8 everywhere; 16-bit wide text (device names, title databases, the
// Win32-style wide strings) converts through these two alone.

// A byte that starts no valid UTF-8 sequence (overlong forms and surrogates included)
// stands for itself as Latin-1, so text from older single-byte files still converts.
std::u16string utf8_to_utf16(std::string_view text);

// A surrogate without its partner becomes U+FFFD, so the result is always valid UTF-8.
std::string utf16_to_utf8(std::u16string_view text);

} // namespace platform
