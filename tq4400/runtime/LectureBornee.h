#pragma once

#include "toolbase/IniBornee.h"

// The driver's files are edited by hand: a numeric key outside the range its use needs is refused
// with a warning in the trace naming the file and the key, and its default kept.
CIniBornee LectureBornee(CIni& ini, eIni mode = eIniLecture);
