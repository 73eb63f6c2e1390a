/*
 * Wraps an ini reader with a callback that traces each refused value as a warning, passing file,
 * key and text as arguments, never as the format.
 */
#include "runtime/LectureBornee.h"

#include "runtime/Tracer.h"

CIniBornee LectureBornee(CIni& ini, eIni mode)
{
    return CIniBornee(ini, mode,
                      [](const std::string& fichier, const char* cle, const std::string& texte)
                      {
                          TraceWarning(GetTracer(), "ScanTq4400", __FILE__, __LINE__,
                                       "%s: %s=%s is outside the range its use needs, default kept",
                                       fichier.c_str(), cle, texte.c_str());
                      });
}
