/*
 * Keeps a test's end time consistent between two ways of entering it: a day with a time of day, or
 * a duration in hours and minutes. Each handler computes m_FinTest from the fields just edited,
 * then ShowTarget rewrites all the fields from it. The duration handlers do nothing until
 * Initialise has run.
 */
#include "measure/EnduranceDialogState.h"

#include "platform/clock.h"

#include <chrono>

namespace
{

constexpr std::time_t SECONDES_PAR_HEURE = 3600;
constexpr std::time_t SECONDES_PAR_MINUTE = 60;

std::time_t Maintenant()
{
    return std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
}

std::tm Local(std::time_t moment)
{
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

CEnduranceDialogState::SJour JourDe(const std::tm& local)
{
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CEnduranceDialogState::SHeure HeureDe(const std::tm& local)
{
    return {local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace

void CEnduranceDialogState::Initialise()
{
    const std::tm maintenant = Local(Maintenant());
    m_Jour = JourDe(maintenant);
    m_HeureDuJour = HeureDe(maintenant);
    m_Heures = 0;
    m_Minutes = 0;
    m_FinTest = 0;
    m_Initialise = true;
}

void CEnduranceDialogState::OnJourOuHeureChoisi()
{
    TargetFromPickers();
    ShowTarget();
}

void CEnduranceDialogState::OnHeuresQuittees()
{
    if (!m_Initialise)
        return;
    // New hours restart the duration at a whole number of hours.
    m_Minutes = 0;
    FinDansDuree();
    ShowTarget();
}

void CEnduranceDialogState::OnMinutesQuittees()
{
    if (!m_Initialise)
        return;
    FinDansDuree();
    ShowTarget();
}

void CEnduranceDialogState::FinDansDuree()
{
    m_FinTest = Maintenant() + m_Heures * SECONDES_PAR_HEURE + m_Minutes * SECONDES_PAR_MINUTE;
}

void CEnduranceDialogState::TargetFromPickers()
{
    // The hour and minute read on the local clock of that day, also on the
    // days the clocks change.
    std::tm cible{};
    // std::tm counts years from 1900 and months from 0; JourDe applies the opposite shifts. The
    // picker's seconds are left at 0.
    cible.tm_year = m_Jour.annee - 1900;
    cible.tm_mon = m_Jour.mois - 1;
    cible.tm_mday = m_Jour.jour;
    cible.tm_hour = m_HeureDuJour.heure;
    cible.tm_min = m_HeureDuJour.minute;
    // A negative flag lets mktime decide whether daylight saving applies on that day.
    cible.tm_isdst = -1;
    const std::time_t moment = std::mktime(&cible);
    const std::time_t maintenant = Maintenant();
    // An end already past becomes now.
    m_FinTest = moment < maintenant ? maintenant : moment;
}

void CEnduranceDialogState::ShowTarget()
{
    const std::tm fin = Local(m_FinTest);
    m_Jour = JourDe(fin);
    m_HeureDuJour = HeureDe(fin);
    const std::time_t maintenant = Maintenant();
    std::time_t reste = m_FinTest - maintenant;
    if (reste < 0)
    {
        // The day and time of day keep the end as it was asked.
        reste = 0;
        m_FinTest = maintenant;
    }
    // Incomplete minutes are dropped: 5459 seconds show as 1 hour 30 minutes.
    m_Heures = static_cast<int>(reste / SECONDES_PAR_HEURE);
    m_Minutes = static_cast<int>(reste % SECONDES_PAR_HEURE / SECONDES_PAR_MINUTE);
}
