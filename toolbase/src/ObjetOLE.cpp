#include "toolbase/ObjetOLE.h"
#include "toolbase/ObjetOLEEx.h"

std::atomic<bool> CObjetOLE::m_bInitAFaire{true};

bool CObjetOLE::Ouvre(int)
{
    // Nothing of the system needs initialising per thread here: the context
    // is the process-wide flag the shortcut classes check.
    bool aFaire = true;
    m_bInitAFaire.compare_exchange_strong(aFaire, false);
    return true;
}

bool CObjetOLE::OuvreContexteOLE()
{
    return Ouvre(COINIT_APARTMENTTHREADED);
}

bool CObjetOLE::FermeContexteOLE()
{
    m_bInitAFaire = true;
    return true;
}

bool CObjetOLE::Donne_bContexteOuvert()
{
    return !m_bInitAFaire;
}

bool CObjetOLEEx::OuvreContexteOLE(tagCOINIT mode)
{
    return Ouvre(mode);
}
