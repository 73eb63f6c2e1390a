#pragma once

#include <string>
#include <string_view>

namespace stillimage
{

// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
std::u16string ToUtf16(std::string_view text);

} // namespace stillimage
