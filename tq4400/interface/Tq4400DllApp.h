#pragma once

#include <memory>
#include <string>

#include "toolbase/Purify.h"

class CTracer;

// The driver library's application object: alive from the library's load to its unload, it owns the
// library's trace log and makes it the tracer every line of the driver goes through.
class CTq4400DllApp : public CPurify
{
  public:
    // Settings of the library's tracer; relative paths lie under the data root.
    static constexpr const char* BASE_LOG = "Logs/Tq4400dll";
    static constexpr const char* FICHIER_PARAMETRES = "Tq4400/Parametres/TracerDll.ini";
    static constexpr int NB_FICHIERS_GARDES = 20;
    static constexpr int TAILLE_MAX_FICHIER = 0x400000;

    // version: the library's file version, as the build stamped it.
    explicit CTq4400DllApp(std::string version);
    ~CTq4400DllApp() override;

    CTq4400DllApp(const CTq4400DllApp&) = delete;
    CTq4400DllApp& operator=(const CTq4400DllApp&) = delete;

    const std::string& Donne_VersionFichier() const { return m_strVersion; }
    CTracer* Donne_Tracer() const { return m_pTracer.get(); }

  private:
    std::string m_strVersion;
    std::unique_ptr<CTracer> m_pTracer;
};
