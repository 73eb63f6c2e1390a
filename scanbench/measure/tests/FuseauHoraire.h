#pragma once

#include "testsupport/ScopedEnv.h"

#include <ctime>
#include <optional>

// A fixed local time zone for a scope: central European, with its summer time.
class FuseauHoraireFixe
{
  public:
    FuseauHoraireFixe() : m_Tz(std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3") { tzset(); }
    ~FuseauHoraireFixe()
    {
        m_Tz.reset();
        tzset();
    }
    FuseauHoraireFixe(const FuseauHoraireFixe&) = delete;
    FuseauHoraireFixe& operator=(const FuseauHoraireFixe&) = delete;

  private:
    std::optional<testsupport::ScopedEnv> m_Tz;
};
