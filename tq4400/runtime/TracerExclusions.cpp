/*
 * Origins are told apart by their key alone, so a word whose key is already listed is refused even
 * when its text differs.
 */
#include "runtime/TracerExclusions.h"

#include <algorithm>

CTracerExclusions::CTracerExclusions()
{
    m_Origines.reserve(PAS_ALLOCATION);
}

bool CTracerExclusions::Ajoute(std::unique_ptr<CTracerOrigine> origin)
{
    if (!origin || Contient(origin->Donne_Cle()))
        return false;
    // Equal keys were refused above, so this stops at the first larger key or the end: 5 against
    // 3, 8 stops at 8.
    const auto before =
        std::find_if(m_Origines.begin(), m_Origines.end(),
                     [&](const auto& listed) { return listed->Donne_Cle() >= origin->Donne_Cle(); });
    if (m_Origines.size() == m_Origines.capacity())
        m_Origines.reserve(m_Origines.capacity() + PAS_ALLOCATION);
    m_Origines.insert(before, std::move(origin));
    return true;
}

bool CTracerExclusions::Contient(std::uint64_t key) const
{
    return std::any_of(m_Origines.begin(), m_Origines.end(),
                       [key](const auto& listed) { return listed->Donne_Cle() == key; });
}
