/*
 * Groups photos into blocks that the scanner acquires in one pass, and walks through them photo by
 * photo. New must set the limits first; Ajoute or AjoutePrescan then pass each photo to Place,
 * which tries the last block and opens another when PeutAjouter refuses. The order of adding
 * therefore shapes the blocks. A scan also links each block to a coder of the scan process, while
 * a prescan does not. Donne_PhotoCourante and Avance then follow two shared indexes, block and
 * photo.
 */
#include "acquisition/PhotoBloc.h"

#include <algorithm>

#include "acquisition/DonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "runtime/Tracer.h"
#include "scanner/VecteurDonneesCodeur.h"

namespace
{

constexpr const char* ORIGINE = "ScanBloc";
constexpr int MARGE_LARGE = 256;
constexpr int MARGE_ETROITE = 128;
constexpr int RESERVE_LIGNES = 512;

} // namespace

// The step count per line is kept at 1 or more because the line counts divide by it.
CPhotoBloc::CPhotoBloc(int maxPhotos, int pasParLigne, int maxLignes)
    : m_nMaxPhotos(maxPhotos), m_nPasParLigne(std::max(pasParLigne, 1)), m_nMaxLignes(maxLignes)
{
}

CDonneesPhoto* CPhotoBloc::Donne_Photo(int i) const
{
    return i >= 0 && i < Donne_NbPhotos() ? m_vPhotos[static_cast<std::size_t>(i)] : nullptr;
}

bool CPhotoBloc::Contient(const CDonneesPhoto* photo) const
{
    return std::find(m_vPhotos.begin(), m_vPhotos.end(), photo) != m_vPhotos.end();
}

// Margin in motor steps for each end of a window, halved when the block comes near its line limit.
// With a limit of 10000, 9487 lines get 256 and 9488 get 128.
int CPhotoBloc::Marge(std::int64_t lignes) const
{
    return lignes < m_nMaxLignes - RESERVE_LIGNES ? MARGE_LARGE : MARGE_ETROITE;
}

// An empty block takes any photo, even one longer than the line limit; otherwise Place would have
// nowhere to put it. Later photos are compared only with the last one added.
bool CPhotoBloc::PeutAjouter(const CDonneesPhoto* photo) const
{
    if (m_vPhotos.empty())
        return true;
    CTracer* tracer = GetTracer();
    if (Donne_NbPhotos() >= m_nMaxPhotos)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "      x Le bloc est plein");
        return false;
    }
    if (!SontCompatibles(m_vPhotos.back()->Donne_ParamPhoto(), photo->Donne_ParamPhoto()))
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                   "      x Les SParamPhotoScan ne sont pas compatibles");
        return false;
    }
    const int lignes = Donne_NbLignesAvec(photo);
    if (lignes > m_nMaxLignes)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "      x Trop dans lignes a acquerir (%d > %d)",
                   lignes, m_nMaxLignes);
        return false;
    }
    return true;
}

// Lines the block would need with this photo, margins included. With 4 steps per line and a large
// limit, a window of 1000 to 9000 is 2000 lines; widened to 744 to 9256 it gives 8512 / 4 = 2128.
// The 64-bit sums keep far apart positions from overflowing.
int CPhotoBloc::Donne_NbLignesAvec(const CDonneesPhoto* photo) const
{
    std::int64_t debut = photo->Donne_ParamPhoto().Fenetre[CANAL_RGB].dwDebut;
    std::int64_t fin = photo->Donne_ParamPhoto().Fenetre[CANAL_RGB].dwFin;
    for (const CDonneesPhoto* p : m_vPhotos)
    {
        debut = std::min<std::int64_t>(debut, p->Donne_ParamPhoto().Fenetre[CANAL_RGB].dwDebut);
        fin = std::max<std::int64_t>(fin, p->Donne_ParamPhoto().Fenetre[CANAL_RGB].dwFin);
    }
    const int marge = Marge((fin - debut) / m_nPasParLigne);
    debut = std::max<std::int64_t>(0, debut - marge);
    fin += marge;
    return static_cast<int>((fin - debut) / m_nPasParLigne);
}

std::pair<std::int32_t, std::int32_t> CPhotoBloc::Donne_Fenetre(int canal) const
{
    if (m_vPhotos.empty())
        return {0, 0};
    const int c = canal == CANAL_IR ? CANAL_IR : CANAL_RGB;
    std::int64_t debut = m_vPhotos.front()->Donne_ParamPhoto().Fenetre[c].dwDebut;
    std::int64_t fin = m_vPhotos.front()->Donne_ParamPhoto().Fenetre[c].dwFin;
    for (const CDonneesPhoto* p : m_vPhotos)
    {
        debut = std::min<std::int64_t>(debut, p->Donne_ParamPhoto().Fenetre[c].dwDebut);
        fin = std::max<std::int64_t>(fin, p->Donne_ParamPhoto().Fenetre[c].dwFin);
    }
    // An empty window stays as it is, with no margin. A start within the margin is cut at 0: 100
    // becomes 0, not -156.
    if (fin - debut > 0)
    {
        const int marge = Marge((fin - debut) / m_nPasParLigne);
        debut = std::max<std::int64_t>(0, debut - marge);
        fin += marge;
    }
    return {static_cast<std::int32_t>(debut), static_cast<std::int32_t>(fin)};
}

CPhotoBlocManager::CPhotoBlocManager()
{
    // With zero limits each added photo gets its own block, since a block holding one photo is
    // already full.
    New(0, 0, 0, nullptr, -1);
}

CPhotoBlocManager::~CPhotoBlocManager() = default;

void CPhotoBlocManager::New(int maxPhotos, int pasParLigne, int maxLignes, CScanProcess* scanProcess,
                            int typePasseVue)
{
    // Blocks belong to the manager, so pointers obtained from Donne_Bloc are invalid after this.
    m_vBlocs.clear();
    m_nMaxPhotos = maxPhotos;
    m_nPasParLigne = pasParLigne;
    m_nMaxLignes = maxLignes;
    m_pScanProcess = scanProcess;
    m_nTypePasseVue = typePasseVue;
    m_nPhotoCourante = 0;
    m_nBlocCourant = 0;
    m_nIdCodeur = -1;
    if (scanProcess)
        scanProcess->VideCodeurs();
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPhotoBlocManager::New(%d,%d,%d)", maxPhotos,
               pasParLigne, maxLignes);
}

void CPhotoBlocManager::Ajoute(CDonneesPhoto* photo)
{
    if (photo)
        Place(photo, true);
}

void CPhotoBlocManager::AjoutePrescan(CDonneesPhoto* photo)
{
    if (photo)
        Place(photo, false);
}

void CPhotoBlocManager::Place(CDonneesPhoto* photo, bool scan)
{
    CTracer* tracer = GetTracer();
    const char* genre = scan ? "" : "Prescan ";
    if (m_vBlocs.empty() || !m_vBlocs.back()->PeutAjouter(photo))
    {
        if (scan)
        {
            // Without a scan process the coder numbers are counted here: New leaves -1, so the
            // first block gets 0.
            m_nIdCodeur =
                m_pScanProcess
                    ? m_pScanProcess->AjouteCodeur(std::make_unique<CVecteurDonneesCodeur>(m_nTypePasseVue))
                    : m_nIdCodeur + 1;
        }
        m_vBlocs.push_back(std::make_unique<CPhotoBloc>(m_nMaxPhotos, m_nPasParLigne, m_nMaxLignes));
        if (scan)
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Création nouveau bloc [%p/%d] - IdCodeur=%d",
                       static_cast<void*>(m_vBlocs.back().get()), Count() - 1, m_nIdCodeur);
        else
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Création nouveau bloc Prescan [%p/%d]",
                       static_cast<void*>(m_vBlocs.back().get()), Count() - 1);
    }
    if (scan && m_pScanProcess)
        m_pScanProcess->AjoutePhotoCodeur(m_nIdCodeur, photo->Donne_Index());
    m_vBlocs.back()->Ajoute(photo);
    if (scan)
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                   "      Ajout dans bloc [%p/%d] photo %p (%d) - IdCodeur=%d",
                   static_cast<void*>(m_vBlocs.back().get()), Count() - 1, static_cast<void*>(photo),
                   photo->Donne_Index(), m_nIdCodeur);
    else
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "      Ajout dans bloc %s[%p/%d] photo %p (%d)",
                   genre, static_cast<void*>(m_vBlocs.back().get()), Count() - 1, static_cast<void*>(photo),
                   photo->Donne_Index());
}

CPhotoBloc* CPhotoBlocManager::Donne_Bloc(int i) const
{
    return i >= 0 && i < Count() ? m_vBlocs[static_cast<std::size_t>(i)].get() : nullptr;
}

CDonneesPhoto* CPhotoBlocManager::Donne_PhotoCourante() const
{
    const CPhotoBloc* bloc = Donne_BlocCourant();
    return bloc ? bloc->Donne_Photo(m_nPhotoCourante) : nullptr;
}

// Steps through blocks of 2 and 1 photos as (0,0), (0,1), (1,0), then (2,0), where Donne_Bloc
// gives null for the block index.
void CPhotoBlocManager::Avance()
{
    const CPhotoBloc* bloc = Donne_BlocCourant();
    if (bloc && m_nPhotoCourante + 1 < bloc->Donne_NbPhotos())
    {
        ++m_nPhotoCourante;
        return;
    }
    ++m_nBlocCourant;
    m_nPhotoCourante = 0;
}

CPhotoBloc* CPhotoBlocManager::Donne_BlocContenant(const CDonneesPhoto* photo) const
{
    for (const auto& bloc : m_vBlocs)
        if (bloc->Contient(photo))
            return bloc.get();
    return nullptr;
}
