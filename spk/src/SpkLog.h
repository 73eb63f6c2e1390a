#pragma once
// spk's log lines, all at severity 0: the remover under "IDR", the engine
// settings wrapper under "idr", each with its logging unit's file name.

#include "algframe/AlgLog.h"

#define IDR_LOG(...) LogSeverite0("IDR", "DefectRemoverBase.cpp", __LINE__, __VA_ARGS__)
#define MXR_LOG(...) LogSeverite0("idr", "MerixDr.cpp", __LINE__, __VA_ARGS__)
