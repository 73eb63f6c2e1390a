/*
 * Builds the film carriers and moves their configuration between the INI files and memory. The
 * base class turns a type number into a table index and a name, owns the parameter block and has
 * it load or save itself. The APS and Diapo carriers run that base step first, then exchange a few
 * keys of their own in the same section of the settings file. In the other direction, the
 * parameter block calls DemandeCalibration when a window moves, and the request goes on to the
 * services object.
 */
#include "carriers/PasseVue.h"

#include "carriers/ServicesPasseVue.h"
#include "carriers/TablePasseVue.h"
#include "runtime/LectureBornee.h"
#include "runtime/Tracer.h"
#include "toolbase/Ini.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_SPECIAL = "ScanDiapo";

} // namespace

CPasseVue::CPasseVue(IServicesPasseVue* services, int type)
    : m_pServices(services), m_pParametres(std::make_unique<CParamPasseVue>(this)),
      m_Type(type >= 0 && type < NB_TYPES_PASSE_VUE ? type : -1), m_Index(m_Type < 0 ? 0 : m_Type),
      m_Nom(m_Type < 0 ? "???" : DescriptionPasseVue(m_Type).nom)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Creating Gate Object %s", m_Nom.c_str());
}

// Defaulted here, where CParamPasseVue is a complete type, as destroying it through m_pParametres
// requires.
CPasseVue::~CPasseVue() = default;

void CPasseVue::Lecture_INI(const char* fichierParametres, const char* fichierConstantes)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Loading config for Gate %s", m_Nom.c_str());
    m_pParametres->Lecture_INI(fichierParametres, fichierConstantes, m_Index, true);
}

void CPasseVue::Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Saving config for Gate %s", m_Nom.c_str());
    // The constants file is passed only because loading and saving share one method; with false
    // that method returns before using it.
    m_pParametres->Lecture_INI(fichierParametres, fichierConstantes, m_Index, false);
}

int CPasseVue::Donne_PresenceFilm([[maybe_unused]] bool& present)
{
    // The flag is left untouched, so a caller has to check the result before looking at `present`.
    return GS_ERREUR_COMMUNICATION;
}

// Reached once for each resolution whose window is moved, so one offset change leads to four
// requests. Without a services object the request is dropped.
void CPasseVue::DemandeCalibration()
{
    if (m_pServices)
        m_pServices->ForceCalibration(true);
}

// Turns a one-bit mask into a resolution index: 2, 4 and 8 give 1, 2 and 3. Mask 1 takes the
// default branch, as do 0 and combined bits such as 6, and all of them give 0.
int CPasseVue::IndexResolutionPasseVue(int masque)
{
    switch (masque)
    {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    default:
        return 0;
    }
}

// The number given to the base constructor is the carrier's row in the description table (0 here,
// 1 for APS, 3 for Diapo), so it must follow the order of that table.
CPasseVue135::CPasseVue135(IServicesPasseVue* services) : CPasseVue(services, 0)
{
    m_bPassageDXPossible = true;
}

CPasseVue120::CPasseVue120(IServicesPasseVue* services) : CPasseVue(services, TYPE_PASSE_VUE_120) {}

CPasseVueAPS::CPasseVueAPS(IServicesPasseVue* services) : CPasseVue(services, 1)
{
    m_bPassageDXPossible = true;
}

void CPasseVueAPS::Lecture_INI(const char* fichierParametres, const char* fichierConstantes)
{
    CPasseVue::Lecture_INI(fichierParametres, fichierConstantes);
    TraceDebug(GetTracer(), ORIGINE_SPECIAL, __FILE__, __LINE__, "Reading special config for APS");
    EchangeAPS(fichierParametres, true);
}

void CPasseVueAPS::Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes)
{
    CPasseVue::Sauvegarde_INI(fichierParametres, fichierConstantes);
    TraceDebug(GetTracer(), ORIGINE_SPECIAL, __FILE__, __LINE__, "Writing special config for APS");
    EchangeAPS(fichierParametres, false);
}

// Opens the section again with its own CIni, in the direction already used by the base class.
// m_Type can index the table directly because the constructor passes a fixed type.
void CPasseVueAPS::EchangeAPS(const char* fichierParametres, bool lecture)
{
    const eIni mode = lecture ? eIniLecture : eIniEcriture;
    CIni ini(fichierParametres, DescriptionPasseVue(m_Type).sectionReglages, mode);
    CIniBornee bornee = LectureBornee(ini, mode);
    ini.Echange(m_bLowTraction, true, "LOW_TRACTION");
    bornee.Echange(m_DeltaLedCcd, 102, -65535, 65535, "DELTA_LED_CCD");
    bornee.Echange(m_OffsetDeltaLedCcd, 0, -65535, 65535, "OFFSET_DELTA_LED_CCD");
}

CPasseVueDiapo::CPasseVueDiapo(IServicesPasseVue* services) : CPasseVue(services, 3) {}

void CPasseVueDiapo::Lecture_INI(const char* fichierParametres, const char* fichierConstantes)
{
    CPasseVue::Lecture_INI(fichierParametres, fichierConstantes);
    TraceDebug(GetTracer(), ORIGINE_SPECIAL, __FILE__, __LINE__, "Reading special config for DIAPO");
    EchangeDiapo(fichierParametres, true);
}

void CPasseVueDiapo::Sauvegarde_INI(const char* fichierParametres, const char* fichierConstantes)
{
    CPasseVue::Sauvegarde_INI(fichierParametres, fichierConstantes);
    TraceDebug(GetTracer(), ORIGINE_SPECIAL, __FILE__, __LINE__, "Writing special config for DIAPO");
    EchangeDiapo(fichierParametres, false);
}

void CPasseVueDiapo::EchangeDiapo(const char* fichierParametres, bool lecture)
{
    constexpr int POSITION_CALIBRATION = 5000;
    constexpr int POSITION_AUTOFOCUS = POSITION_AUTOFOCUS_DEFAUT;
    const eIni mode = lecture ? eIniLecture : eIniEcriture;
    CIni ini(fichierParametres, DescriptionPasseVue(m_Type).sectionReglages, mode);
    constexpr int POSITION_MAX = 1000000;
    CIniBornee bornee = LectureBornee(ini, mode);
    bornee.Echange(m_PositionCalibration, POSITION_CALIBRATION, 0, POSITION_MAX, "CAL_PRESCAN_POSITION");
    bornee.Echange(m_PositionAutofocus, POSITION_AUTOFOCUS, 0, POSITION_MAX, "AUTOFOCUS_POSITION");
    // An inertia of 0 is kept as it is, unlike a position of 0, which is replaced below.
    bornee.Echange(m_InertieAutofocus, 10.0f, 0.0f, 1000.0f, "AUTOFOCUS_INERTIA");
    // Zero is within the range but does not stay as a position: 0 in the file becomes 5000 here,
    // while 1 stays 1. The autofocus position gets the same treatment with its own default.
    if (m_PositionCalibration == 0)
        m_PositionCalibration = POSITION_CALIBRATION;
    if (m_PositionAutofocus == 0)
        m_PositionAutofocus = POSITION_AUTOFOCUS;
}
