/*
 * Adds lines headed by a date to the file kept by CFileFIFO. The date is the one given, or the
 * current local time when the pointer is null; an invalid date is replaced by a fixed text. Date,
 * following text and message are then joined and handed to the base class.
 */
#include "toolbase/FileFIFO_Date.h"

#include "platform/clock.h"

#include <ctime>

CFileFIFO_Date::CFileFIFO_Date(const char* fileName, int maximum, const char* dateFormat,
                               const char* afterDate, const char* separator)
    : CFileFIFO(fileName, maximum, separator), m_FormatDate(dateFormat ? dateFormat : ""),
      m_ApresDate(afterDate ? afterDate : "")
{
}

bool CFileFIFO_Date::Ajoute(const char* text, const CDateHeure* when)
{
    std::string date;
    if (when && !when->EstValide())
    {
        date = TEXTE_DATE_INVALIDE;
    }
    else
    {
        std::tm t{};
        if (when)
        {
            // std::tm counts years from 1900 and months from 0.
            t.tm_year = when->Donne_Annee() - 1900;
            t.tm_mon = when->Donne_Mois() - 1;
            t.tm_mday = when->Donne_Jour();
            t.tm_hour = when->Donne_Heure();
            t.tm_min = when->Donne_Minute();
            t.tm_sec = when->Donne_Seconde();
            t.tm_isdst = -1;
            // mktime also normalises the fields it is given, so it works on a copy and the time
            // written stays the one received.
            std::tm copie = t;
            // Fills the day of the week and of the year for formats that print them.
            if (std::mktime(&copie) != -1)
            {
                t.tm_wday = copie.tm_wday;
                t.tm_yday = copie.tm_yday;
            }
        }
        else
        {
            t = platform::local_time();
        }
        char tampon[512];
        // strftime returns 0 when the result does not fit, which leaves the date empty, as an
        // empty format does.
        const std::size_t n =
            m_FormatDate.empty() ? 0 : std::strftime(tampon, sizeof tampon, m_FormatDate.c_str(), &t);
        date.assign(tampon, n);
    }
    const std::string ligne = date + m_ApresDate + (text ? text : "");
    return CFileFIFO::Ajoute(ligne.c_str());
}
