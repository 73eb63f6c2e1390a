/*
 * Puts a burn report back to its blank state; the step code is cleared only when etape is true.
 */
#include "discwriter/InfosGravure.h"

void CInfosGravure::Reset(bool etape)
{
    m_bErreur = false;
    if (etape)
        m_CodeEtape = ETAPE_AUCUNE;
    m_CodeStatus = STATUS_AUCUN;
    m_GraviteErreur = GRAVITE_AUCUNE;
    m_Avancement = 0;
    m_bDialogueNecessaire = false;
    m_eComportement = COMPORTEMENT_CONTINUE;
    m_MessageErreur.clear();
    m_MessageAvancement.clear();
}
