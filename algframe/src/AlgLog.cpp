/*
 * Keeps the callback slots of the library it is compiled into and turns printf-style calls into
 * one call of the sink in slot 2. The severity formatters come from one macro and differ only in
 * the number they hand to a shared helper, which formats on the stack and calls the sink on the
 * logging thread.
 */
#include "algframe/AlgLog.h"

#include <atomic>
#include <cstdio>

namespace
{

// Atomic so that a host installing a sink while another thread logs is safe.
std::atomic<void*> g_slots[alg::CALLBACK_KIND_COUNT] = {};

void logWithSeverity(int severity, const char* module, const char* file, int line, const char* format,
                     va_list args)
{
    // Loaded again, once, into a local: a sink removed by another thread since the formatter's own
    // check shows up as null here.
    auto sink = reinterpret_cast<ALGLogSink>(g_slots[alg::CALLBACK_LOG_SINK].load());
    if (!sink)
        return;
    char message[alg::LOG_BUFFER_SIZE];
    // With a null format the sink gets this empty text instead of uninitialised bytes.
    message[0] = '\0';
    if (format)
        std::vsnprintf(message, sizeof message, format, args);
    sink(file ? file : "", line, severity, module ? module : "", message);
}

} // namespace

namespace alg
{

bool setCallback(int kind, void* function)
{
    if (kind < 0 || kind >= CALLBACK_KIND_COUNT)
        return false;
    g_slots[kind].store(function);
    return true;
}

void* callback(int kind)
{
    // Null therefore means either an empty slot or an unknown kind.
    if (kind < 0 || kind >= CALLBACK_KIND_COUNT)
        return nullptr;
    return g_slots[kind].load();
}

} // namespace alg

// The early test leaves the variable arguments unread when no sink is installed.
#define ALG_DEFINE_FORMATTER(name, severity)                                                                 \
    void name(const char* module, const char* file, int line, const char* format, ...)                       \
    {                                                                                                        \
        if (!g_slots[alg::CALLBACK_LOG_SINK].load())                                                         \
            return;                                                                                          \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        logWithSeverity(severity, module, file, line, format, args);                                         \
        va_end(args);                                                                                        \
    }

ALG_DEFINE_FORMATTER(LogSeverite0, 0)
ALG_DEFINE_FORMATTER(LogSeverite1, 1)
ALG_DEFINE_FORMATTER(LogSeverite2, 2)
ALG_DEFINE_FORMATTER(LogSeverite3, 3)
