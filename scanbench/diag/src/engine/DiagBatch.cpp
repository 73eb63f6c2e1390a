/*
 * Builds a batch from its type, adding the sub-tests of that type's table row; an out-of-range
 * type leaves the list empty.
 */
#include "diag/DiagBatch.h"

#include "diag/TablesDiagnostic.h"

CDiagBatch::CDiagBatch(int type, int modeArret, int reprise) : m_nModeArret(modeArret), m_nReprise(reprise)
{
    SetType(type);
}

void CDiagBatch::SetType(int type)
{
    m_nType = type;
    m_vSousTests.clear();
    if (type < 0 || type >= NB_BATCHES)
        return;
    for (int test : Batches()[static_cast<std::size_t>(type)].vSousTests)
        Add(test);
}
