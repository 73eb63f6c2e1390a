#pragma once
// Captures what the barcode decoder logs while the capture lives.

#include "algtest/LogCapture.h"

namespace dxtest
{

using algtest::LoggedLine;

void InstallDecoderLogSink(void* sink);

class LogCapture : public algtest::LogCapture
{
  public:
    LogCapture() : algtest::LogCapture(&InstallDecoderLogSink) {}
};

} // namespace dxtest
