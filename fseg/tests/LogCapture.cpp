#include "LogCapture.h"

#include "fseg/FsegInterface.h"

namespace fsegtest
{

namespace
{

std::vector<LoggedLine> g_lines;

int record(const char*, int, int severity, const char* module, const char* text)
{
    g_lines.push_back({severity, module, text});
    return 0;
}

// The slot is process-wide: any valid context sets it.
void install(void* sink)
{
    uint32_t pixel = 0;
    ALGImage image{};
    image.dwFlags = 0x0F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = image.nHeight = 1;
    image.pPixels = &pixel;
    FSEG_HANDLE handle = FSEG_create_context(&image);
    FSEG_set_callback(handle, 2, sink);
    FSEG_destroy_context(handle);
}

} // namespace

LogCapture::LogCapture()
{
    g_lines.clear();
    install(reinterpret_cast<void*>(&record));
}

LogCapture::~LogCapture()
{
    install(nullptr);
    g_lines.clear();
}

const std::vector<LoggedLine>& LogCapture::lines() const
{
    return g_lines;
}

bool LogCapture::contains(const std::string& text, int severity) const
{
    for (const LoggedLine& line : g_lines)
        if (line.text == text && line.severity == severity)
            return true;
    return false;
}

bool LogCapture::containsPrefix(const std::string& prefix) const
{
    for (const LoggedLine& line : g_lines)
        if (line.text.rfind(prefix, 0) == 0)
            return true;
    return false;
}

void LogCapture::clear()
{
    g_lines.clear();
}

} // namespace fsegtest
