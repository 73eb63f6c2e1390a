#pragma once

#include "toolbase/Ini.h"

// A CIni that only reads: mode read, and missing keys are never written back.
class CIniLecture : public CIni
{
  public:
    CIniLecture();
    explicit CIniLecture(const char* file);
    CIniLecture(const char* file, const char* section);
};
