#pragma once
// Log sink for tests of the algorithm libraries: records every line a library
// sends while the capture lives. Each library keeps its own callback slot, so
// the capture is given the function that fills that library's slot.

#include "algframe/ALGImage.h"
#include "algframe/AlgLog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace algtest
{

struct LoggedLine
{
    int severity;
    std::string module;
    std::string text;
};

// Puts a sink (an ALGLogSink, or null to clear) into one library's slot.
using SlotInstaller = void (*)(void* sink);

class LogCapture
{
  public:
    explicit LogCapture(SlotInstaller install);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedLine>& lines() const;
    bool contains(const std::string& text, int severity) const;
    bool containsPrefix(const std::string& prefix) const;
    void clear();
    void print() const;

  private:
    SlotInstaller m_install;
};

// Puts sink into the slot of the library whose flat interface has these three calls;
// the slot is process-wide, so a context on a one-pixel image serves to set it.
template <auto Create, auto SetCallback, auto Destroy> void InstallThroughInterface(void* sink)
{
    uint32_t pixel = 0;
    ALGImage image{};
    image.dwFlags = ALG_HAS_BASIC | ALG_HAS_BYTE_SIZE;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = image.nHeight = 1;
    image.pPixels = &pixel;
    image.nByteSize = sizeof pixel;
    auto handle = Create(&image);
    SetCallback(handle, alg::CALLBACK_LOG_SINK, sink);
    Destroy(handle);
}

// The capture of one library's log, named by its flat interface.
template <auto Create, auto SetCallback, auto Destroy> class InterfaceLogCapture : public LogCapture
{
  public:
    InterfaceLogCapture() : LogCapture(&InstallThroughInterface<Create, SetCallback, Destroy>) {}
};

} // namespace algtest
