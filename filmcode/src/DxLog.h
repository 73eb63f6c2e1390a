#pragma once
// The decoder logs with an empty module tag.

#include "algframe/AlgLog.h"

#define DX_LOG0(...) LogSeverite0("", __FILE__, __LINE__, __VA_ARGS__)
#define DX_LOG1(...) LogSeverite1("", __FILE__, __LINE__, __VA_ARGS__)
#define DX_LOG2(...) LogSeverite2("", __FILE__, __LINE__, __VA_ARGS__)
