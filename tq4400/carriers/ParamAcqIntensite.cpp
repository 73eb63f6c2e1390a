#include "carriers/ParamAcqIntensite.h"

#include "runtime/Tracer.h"
#include "toolbase/IniLecture.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int NB_IGNORE_MIN = 30;

} // namespace

void ParamAcqIntensite::Lecture_INI(const char* fichierConstantes, const char* section)
{
    CIniLecture ini(fichierConstantes, section);
    ini.Echange(NB_ECH_DEPART, 100, "NB_ECH_DEPART");
    ini.Echange(NB_GLISS, 5, "NB_GLISS");
    ini.Echange(NB_IGNORE, 75, "NB_IGNORE");
    ini.Echange(OVER_TORQUE_FORWARD, 46, "OVER_TORQUE_FORWARD");
    ini.Echange(OVER_TORQUE_REWIND, 46, "OVER_TORQUE_REWIND");
    if (NB_IGNORE >= NB_IGNORE_MIN)
        return;
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "[%s] : NbIgnore < 30 : il risque d'y avoir des blocages pendant le scan", section);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "NbEchDepart = %d NbGliss = %d NbIgnore = %d",
               NB_ECH_DEPART, NB_GLISS, NB_IGNORE);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "OvertorqueFwd = %d OvertorqueRwd = %d",
               OVER_TORQUE_FORWARD, OVER_TORQUE_REWIND);
}
