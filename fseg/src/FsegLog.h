#pragma once
// The cutter logs under the module tag "ScanCut".

#include "algframe/AlgLog.h"

#define FSEG_LOG0(...) LogSeverite0("ScanCut", __FILE__, __LINE__, __VA_ARGS__)
#define FSEG_LOG2(...) LogSeverite2("ScanCut", __FILE__, __LINE__, __VA_ARGS__)
