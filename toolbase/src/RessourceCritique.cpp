/*
 * Guards a named resource with a VerrouNomme, which is kept in m_Verrou only once it has been
 * taken and is let go by LibererRessource or the destructor.
 */
#include "toolbase/RessourceCritique.h"

#include "VerrouNomme.h"

#include "platform/clock.h"

CRessourceCritique::CRessourceCritique(const char* name) : m_Nom(name ? name : "")
{
    if (m_Nom.size() > TAILLE_MAX_NOM)
        m_Nom.resize(TAILLE_MAX_NOM);
}

CRessourceCritique::~CRessourceCritique()
{
    LibererRessource();
}

bool CRessourceCritique::EstRessourceDisponible()
{
    return !EstProcessLance(m_Nom.c_str());
}

bool CRessourceCritique::OccupperRessource()
{
    if (m_Verrou && m_Verrou->EstTenu())
        return false;
    auto verrou = std::make_shared<VerrouNomme>(m_Nom);
    if (!verrou->Prend())
        return false;
    m_Verrou = std::move(verrou);
    return true;
}

void CRessourceCritique::LibererRessource()
{
    m_Verrou.reset();
}

bool CRessourceCritique::AttendrePourOccupperRessource(unsigned long pause, unsigned long timeout)
{
    const DWORD debut = GetTickCount();
    while (!(EstRessourceDisponible() && OccupperRessource()))
    {
        Sleep(static_cast<DWORD>(pause));
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32.
        // The test follows a failed try and a pause, so even a timeout of 0 tries once.
        if (timeout != INFINITE && static_cast<DWORD>(GetTickCount() - debut) >= timeout)
            return false;
    }
    return true;
}
