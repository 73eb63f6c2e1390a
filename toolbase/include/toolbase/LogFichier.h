#pragma once

#include <string>

// Appends one line (CR LF ended) to a text file, behind the local date and time
// when bDate is set. A file over nTailleMaxMo MiB is deleted first. File errors
// are swallowed: a line that cannot be written is dropped.
void LogFichier(const char* file, const char* text, bool bDate, int nTailleMaxMo);
void LogFichier(const std::string& file, const std::string& text, bool bDate, int nTailleMaxMo);
