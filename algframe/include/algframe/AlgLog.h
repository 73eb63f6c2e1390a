#pragma once
// Callback slots and log formatters of an algorithm library. Every library
// compiles AlgLog.cpp in: the symbols are hidden so that each shared library
// keeps its own three process-wide slots, even when several are loaded.

#include <cstdarg>

#define ALG_FRAME_LOCAL __attribute__((visibility("hidden")))

// Log sink (callback kind 2): source file, line, severity 0-3, module tag, text.
// Its result is not used.
typedef int (*ALGLogSink)(const char* file, int line, int severity, const char* module, const char* text);

namespace alg
{

constexpr int CALLBACK_KIND_COUNT = 3;
constexpr int CALLBACK_LOG_SINK = 2;
// Size of the formatting buffer, terminator included; longer messages are cut.
constexpr int LOG_BUFFER_SIZE = 1024;

// Stores function in slot kind (null empties it); false for a kind other than 0, 1, 2.
ALG_FRAME_LOCAL bool setCallback(int kind, void* function);
ALG_FRAME_LOCAL void* callback(int kind);

} // namespace alg

// Each formats only when a sink is installed, then calls it with its severity.
ALG_FRAME_LOCAL void LogSeverite0(const char* module, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
ALG_FRAME_LOCAL void LogSeverite1(const char* module, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
ALG_FRAME_LOCAL void LogSeverite2(const char* module, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
ALG_FRAME_LOCAL void LogSeverite3(const char* module, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
