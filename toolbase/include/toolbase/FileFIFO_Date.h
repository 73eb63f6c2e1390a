#pragma once

#include "toolbase/DateHeure.h"
#include "toolbase/FileFIFO.h"

#include <string>

// A bounded line file whose lines start with a formatted date and a fixed text.
class CFileFIFO_Date : public CFileFIFO
{
  public:
    static constexpr const char* TEXTE_DATE_INVALIDE = "Invalid DateTime";

    // dateFormat: a strftime format.
    CFileFIFO_Date(const char* fileName, int maximum, const char* dateFormat, const char* afterDate,
                   const char* separator = nullptr);

    // when: the date to print; null for the local time of the call.
    bool Ajoute(const char* text, const CDateHeure* when = nullptr);

  private:
    std::string m_FormatDate;
    std::string m_ApresDate;
};
