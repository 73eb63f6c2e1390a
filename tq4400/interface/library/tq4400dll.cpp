// The shared library's one application object, built when a host loads the driver and destroyed when
// it unloads it. Only the shared library holds it: programs that link the driver's objects directly
// keep their own tracer.
#include "interface/Tq4400DllApp.h"

namespace
{
CTq4400DllApp g_Application(TQ4400_VERSION_FICHIER);
}
