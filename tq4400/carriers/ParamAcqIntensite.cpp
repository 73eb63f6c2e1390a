/*
 * Fills the five intensity settings from one section of the constants file, each with its default
 * and range, then traces a warning and the values held when NB_IGNORE is below 30.
 */
#include "carriers/ParamAcqIntensite.h"

#include "runtime/LectureBornee.h"
#include "runtime/Tracer.h"
#include "toolbase/IniLecture.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int NB_IGNORE_MIN = 30;
constexpr int ECHANTILLONS_MAX = 65535;

} // namespace

void ParamAcqIntensite::Lecture_INI(const char* fichierConstantes, const char* section)
{
    CIniLecture ini(fichierConstantes, section);
    CIniBornee bornee = LectureBornee(ini);
    bornee.Echange(NB_ECH_DEPART, 100, 0, ECHANTILLONS_MAX, "NB_ECH_DEPART");
    bornee.Echange(NB_GLISS, 5, 0, ECHANTILLONS_MAX, "NB_GLISS");
    bornee.Echange(NB_IGNORE, 75, 0, ECHANTILLONS_MAX, "NB_IGNORE");
    bornee.Echange(OVER_TORQUE_FORWARD, 46, 0, 65535, "OVER_TORQUE_FORWARD");
    bornee.Echange(OVER_TORQUE_REWIND, 46, 0, 65535, "OVER_TORQUE_REWIND");
    // The traces below are for low values only: the default 75 returns here, as does 30 itself,
    // while 29 is reported but kept unchanged, so the caller gets no other sign of it.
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
