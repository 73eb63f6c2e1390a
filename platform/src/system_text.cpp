#include "platform/system_text.h"

#include <string.h>

namespace platform
{
namespace
{

// strerror_r is GNU's (the text, maybe not in the buffer) or XSI's (0 and the text in the buffer) by the
// build's feature macros: both are read.
[[maybe_unused]] std::string text_of(const char* text, const char*)
{
    return text;
}

[[maybe_unused]] std::string text_of(int result, const char* buffer)
{
    return result == 0 ? std::string(buffer) : std::string();
}

} // namespace

std::string system_text(int error)
{
    char buffer[256] = {};
    std::string text = text_of(::strerror_r(error, buffer, sizeof buffer), buffer);
    return text.empty() ? "system error " + std::to_string(error) : text;
}

} // namespace platform
