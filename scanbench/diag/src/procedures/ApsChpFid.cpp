#include "diag/ApsChpFid.h"

bool CApsChpFid::Change(int champ, int premier, int second)
{
    m_nPremier = premier;
    m_nSecond = second;
    int& valeur = champ == CHAMP_PREMIER ? m_nPremier : m_nSecond;
    // A digit past the third is dropped, however many came in at once.
    while (valeur >= 1000)
        valeur /= 10;
    return valeur >= 100;
}
