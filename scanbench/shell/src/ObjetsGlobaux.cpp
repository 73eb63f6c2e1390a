/*
 * Holds objects shared by the whole process. CCorrectionsImage copies its settings in and out
 * under a mutex, and CObjetsGlobaux owns the tracer buffers and an array of points made on first
 * use.
 */
#include "shell/ObjetsGlobaux.h"

#include "runtime/TracerString.h"

#include <stdexcept>

CCorrectionsImage::SCopie CCorrectionsImage::Donne() const
{
    // The copy is made under the lock, so the caller gets a consistent set and no reference to
    // guarded data.
    std::lock_guard verrou(m_Verrou);
    return m_Valeurs;
}

void CCorrectionsImage::Affecte(const SCopie& copie)
{
    std::lock_guard verrou(m_Verrou);
    m_Valeurs = copie;
}

void CCorrectionsImage::Affecte_Drapeaux(bool couleurApresAE, bool netteteApresAE)
{
    std::lock_guard verrou(m_Verrou);
    m_Valeurs.bCouleurApresAE = couleurApresAE;
    m_Valeurs.bNetteteApresAE = netteteApresAE;
}

void CCorrectionsImage::Affecte(const CCorrectCoul& correction, const CSharpness& nettete)
{
    std::lock_guard verrou(m_Verrou);
    m_Valeurs.correction = correction;
    m_Valeurs.nettete = nettete;
}

// Changes one field under the lock. Doing it with Donne then Affecte could overwrite what another
// thread set in between.
void CCorrectionsImage::Affecte_Correction(const CCorrectCoul& correction)
{
    std::lock_guard verrou(m_Verrou);
    m_Valeurs.correction = correction;
}

void CCorrectionsImage::Affecte_Nettete(const CSharpness& nettete)
{
    std::lock_guard verrou(m_Verrou);
    m_Valeurs.nettete = nettete;
}

CObjetsGlobaux& CObjetsGlobaux::Instance()
{
    static CObjetsGlobaux objets;
    return objets;
}

CObjetsGlobaux::CObjetsGlobaux()
{
    for (auto& tampon : m_Tampons)
        tampon = std::make_unique<CTracerString>();
}

CObjetsGlobaux::~CObjetsGlobaux() = default;

std::span<SPointRecalage> CObjetsGlobaux::PointsRecalage()
{
    // Threads arriving together wait for one single allocation. The span does not own the points,
    // which live as long as this object.
    std::call_once(m_PointsCrees,
                   [this] { m_pPoints = std::make_unique<SPointRecalage[]>(NB_POINTS_RECALAGE); });
    return {m_pPoints.get(), NB_POINTS_RECALAGE};
}

CTracerString& CObjetsGlobaux::TamponConfiguration(std::size_t index)
{
    if (index >= m_Tampons.size())
        throw std::out_of_range("configuration buffer");
    return *m_Tampons[index];
}
