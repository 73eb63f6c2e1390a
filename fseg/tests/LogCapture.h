#pragma once
// Captures what the cutter logs while the capture lives.

#include "fseg/FsegInterface.h"

#include "algtest/LogCapture.h"

namespace fsegtest
{

using algtest::LoggedLine;
using LogCapture = algtest::InterfaceLogCapture<FSEG_create_context, FSEG_set_callback, FSEG_destroy_context>;

} // namespace fsegtest
