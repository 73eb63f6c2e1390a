#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace graph_text
{

namespace
{

std::string VPrintf(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(needed));
}

std::string PrintfAny(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VPrintf(format, args);
    va_end(args);
    return text;
}

} // namespace

std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = VPrintf(format, args);
    va_end(args);
    return text;
}

std::string FormatDouble(const std::string& pattern, double value)
{
    return PrintfAny(pattern.c_str(), value);
}

} // namespace graph_text
