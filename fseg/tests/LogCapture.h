#pragma once
// Captures what the cutter logs while the capture lives.

#include "algtest/LogCapture.h"

namespace fsegtest
{

using algtest::LoggedLine;

void InstallCutterLogSink(void* sink);

class LogCapture : public algtest::LogCapture
{
  public:
    LogCapture() : algtest::LogCapture(&InstallCutterLogSink) {}
};

} // namespace fsegtest
