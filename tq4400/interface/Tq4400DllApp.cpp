/*
 * Gives the driver library its trace log for as long as the application object lives. Construction
 * creates the tracer, installs it as the current one and writes a banner with the version;
 * destruction writes a closing line, flushes, and only then destroys the tracer.
 */
#include "interface/Tq4400DllApp.h"

#include "runtime/Tracer.h"

namespace
{
constexpr const char* ORIGINE = "";
}

CTq4400DllApp::CTq4400DllApp(std::string version) : m_strVersion(std::move(version))
{
    m_pTracer = std::make_unique<CTracer>(BASE_LOG, FICHIER_PARAMETRES, false, false, NB_FICHIERS_GARDES,
                                          TAILLE_MAX_FICHIER);
    SetTracer(m_pTracer.get());
    CTracer* tracer = m_pTracer.get();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "La DLL tq4400 a été chargée");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "###############################################################");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "#     TQ4400 scanner driver library (libtq4400)               #");
    // The text comes from the member because the parameter was moved from in the initialiser list.
    // A version shorter than 20 characters is padded on the left.
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "#     Version %20s                            #",
              m_strVersion.c_str());
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "###############################################################");
    m_pTracer->Flush();
}

CTq4400DllApp::~CTq4400DllApp()
{
    TraceInfo(m_pTracer.get(), ORIGINE, __FILE__, __LINE__, "La DLL tq4400 a été déchargée");
    m_pTracer->Flush();
    // The tracer stops being the module's current one as it goes.
    m_pTracer.reset();
}
