#pragma once
// Captures what the barcode decoder logs while the capture lives.

#include "filmcode/DxInterface.h"

#include "algtest/LogCapture.h"

namespace dxtest
{

using algtest::LoggedLine;
using LogCapture = algtest::InterfaceLogCapture<DX_create_context, DX_set_callback, DX_destroy_context>;

} // namespace dxtest
