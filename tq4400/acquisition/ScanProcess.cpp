/*
 * Works out where photos lie in their block's data, turns the bytes read into a percentage for the
 * scanner, and keeps a table of encoder records that photos join by index. Record ids are
 * positions in the table, so a removed record leaves an empty slot until the table is cleared. The
 * encoder table has a lock; the offsets, the byte counters and the list of SumG users have none.
 * The offsets must be dimensioned before one is set, and a read's size announced before its bytes
 * are counted.
 */
#include "acquisition/ScanProcess.h"

#include <algorithm>
#include <cmath>

#include "runtime/Tracer.h"
#include "scanner/LutIndirecte.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurDonneesCodeur.h"
#include "scanner/VecteurSumG.h"

namespace
{

constexpr const char* ORIGINE = "ScanSProc";

} // namespace

CCodeurBloc::CCodeurBloc(std::unique_ptr<CVecteurDonneesCodeur> vecteur) : m_pVecteur(std::move(vecteur)) {}

CCodeurBloc::~CCodeurBloc() = default;

void CCodeurBloc::AjoutePhoto(int index)
{
    // A repeated index is ignored, so one RetirePhoto is enough to take the photo off the list.
    if (std::find(m_vPhotos.begin(), m_vPhotos.end(), index) == m_vPhotos.end())
        m_vPhotos.push_back(index);
}

bool CCodeurBloc::RetirePhoto(int index)
{
    const auto trouve = std::find(m_vPhotos.begin(), m_vPhotos.end(), index);
    if (trouve == m_vPhotos.end())
        return false;
    m_vPhotos.erase(trouve);
    return true;
}

CScanProcess::CScanProcess(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_pSumG(scanner ? std::make_unique<CVecteurSumG>(scanner) : nullptr),
      m_pLut(std::make_unique<CLutIndirecte>())
{
}

CScanProcess::~CScanProcess()
{
    // The kept strip is a raw pointer that no member frees by itself, hence the call to
    // Reinitialise below.
    m_pLut.reset();
    Reinitialise();
    m_pSumG.reset();
}

void CScanProcess::Reinitialise()
{
    if (m_ImageConservee.pPixels)
    {
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Destruction du buffer pre-préscan");
        LibereMots(m_ImageConservee.pPixels);
    }
    m_ImageConservee = SDescripteurImage{};
}

void CScanProcess::Affecte_ImageConservee(const SDescripteurImage& image)
{
    // Setting a descriptor with the same pixels again changes its other fields without freeing the
    // block still in use.
    if (m_ImageConservee.pPixels && m_ImageConservee.pPixels != image.pPixels)
        LibereMots(m_ImageConservee.pPixels);
    m_ImageConservee = image;
}

void CScanProcess::DimensionneLBA(int nb)
{
    m_vLba.assign(static_cast<std::size_t>(std::max(nb, 0)), SLba{});
}

void CScanProcess::Affecte_LBA(int index, std::int32_t rgb, std::int32_t ir, std::int32_t ligne,
                               std::int32_t max)
{
    // The line is stored both as current and as initial offset, so the starting value survives a
    // later DecaleLBA. An index outside the table, negative included, throws std::out_of_range.
    m_vLba.at(static_cast<std::size_t>(index)) = SLba{rgb, ir, ligne, ligne, max};
}

void CScanProcess::Calcule_LBA(int index, std::int32_t blocDebut, std::int32_t blocFin, std::int32_t refDebut,
                               std::int32_t refFin, std::int32_t photoDebut, std::int32_t photoFin,
                               int pixelsParLigne, int direction, int pasParLigne)
{
    const int pas = std::max(pasParLigne, 1);
    // Direction 1 measures from the block's end, the others from its start. With blocDebut 1000,
    // photoDebut 1200 and a step of 4, d is 50 lines; at 2000 pixels per line that is 400000
    // colour bytes and 100000 infrared bytes.
    std::int32_t d = direction == 1 ? blocFin - photoFin : photoDebut - blocDebut;
    d /= pas;
    const auto maximum = static_cast<std::int32_t>(static_cast<std::uint32_t>(refFin - refDebut) /
                                                   static_cast<std::uint32_t>(pas));
    Affecte_LBA(index, d * 4 * pixelsParLigne, d * pixelsParLigne, d, maximum);
}

int CScanProcess::DecaleLBA(int premier, int decalage, int pixelsParLigne)
{
    if (decalage == 0 || premier < 0 || premier >= static_cast<int>(m_vLba.size()))
        return 0;
    auto borne = [decalage](const SLba& lba)
    {
        if (lba.nOffsetLigne + decalage < 0)
            return -lba.nOffsetLigne;
        if (lba.nOffsetLigne + decalage > lba.nOffsetLigneMax)
            return lba.nOffsetLigneMax - lba.nOffsetLigne;
        return decalage;
    };
    const int applique = borne(m_vLba[static_cast<std::size_t>(premier)]);
    // Each record is bounded on its own, so later photos may move by another amount than the one
    // returned. The three offsets move together to keep naming the same line.
    for (std::size_t i = static_cast<std::size_t>(premier); i < m_vLba.size(); ++i)
    {
        SLba& lba = m_vLba[i];
        const SLba avant = lba;
        const int e = borne(lba);
        lba.nOffsetRGB += 4 * pixelsParLigne * e;
        lba.nOffsetIR += pixelsParLigne * e;
        lba.nOffsetLigne += e;
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "décale LBA[%d] = RGB:%d->%d IR:%d->%d L:%d->%d",
                   static_cast<int>(i), avant.nOffsetRGB, lba.nOffsetRGB, avant.nOffsetIR, lba.nOffsetIR,
                   avant.nOffsetLigne, lba.nOffsetLigne);
    }
    return applique;
}

void CScanProcess::Affecte_TailleALire(std::int32_t octets)
{
    m_nTotalALire = octets;
    m_nLu = 0;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Taille Data A Lire = %d", octets);
}

int CScanProcess::Donne_Pourcentage() const
{
    // Nothing announced gives no progress rather than a division by zero.
    if (m_nTotalALire <= 0)
        return 0;
    // Rounded to the nearest: 995 bytes of 1000 give 99.5, shown as 100 before the data is
    // complete.
    return static_cast<int>(
        std::lround(static_cast<float>(m_nLu) * 100.0f / static_cast<float>(m_nTotalALire)));
}

void CScanProcess::AjouteLu(std::int32_t octets)
{
    // Added in 64 bits and cut to the announced total, so surplus bytes neither overflow nor pass
    // 100%: 900 + 200 of 1000 counts as 1000.
    m_nLu = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(m_nLu) + octets, std::max(m_nTotalALire, 0)));
    if (m_pScanner)
        m_pScanner->Affecte_Progression(Donne_Pourcentage());
}

int CScanProcess::AjouteCodeur(std::unique_ptr<CVecteurDonneesCodeur> vecteur)
{
    auto codeur = std::make_unique<CCodeurBloc>(std::move(vecteur));
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    m_vCodeurs.push_back(std::move(codeur));
    return static_cast<int>(m_vCodeurs.size()) - 1;
}

void CScanProcess::AjoutePhotoCodeur(int id, int index)
{
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    if (CCodeurBloc* codeur = CodeurSansVerrou(id))
        codeur->AjoutePhoto(index);
}

// The records are swapped out under the lock and destroyed after it. Pointers obtained earlier
// from Donne_Codeur are invalid from then on.
void CScanProcess::VideCodeurs()
{
    std::vector<std::unique_ptr<CCodeurBloc>> anciens;
    {
        std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
        anciens.swap(m_vCodeurs);
    }
}

void CScanProcess::RetirePhotoCodeurs(int index)
{
    // Declared before the lock so that the record it ends up holding is destroyed after unlocking.
    // A record that never listed the photo stays, even if its list is empty.
    std::unique_ptr<CCodeurBloc> vide;
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    for (auto& codeur : m_vCodeurs)
        if (codeur && codeur->RetirePhoto(index) && codeur->Donne_Photos().empty())
            vide = std::move(codeur);
}

int CScanProcess::Donne_NbCodeurs() const
{
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    // Counts empty slots too, so it bounds the ids rather than counting live records.
    return static_cast<int>(m_vCodeurs.size());
}

CCodeurBloc* CScanProcess::Donne_Codeur(int id) const
{
    // The lock covers the lookup, not the use: the pointer is good only while the record stays in
    // the table.
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    return CodeurSansVerrou(id);
}

// The caller must hold m_VerrouCodeurs, which is not recursive. An unknown id and an emptied slot
// both give null.
CCodeurBloc* CScanProcess::CodeurSansVerrou(int id) const
{
    return id >= 0 && id < static_cast<int>(m_vCodeurs.size())
               ? m_vCodeurs[static_cast<std::size_t>(id)].get()
               : nullptr;
}

CCodeurBloc* CScanProcess::Donne_CodeurDePhoto(int index) const
{
    std::lock_guard<std::mutex> verrou(m_VerrouCodeurs);
    for (const auto& codeur : m_vCodeurs)
    {
        if (!codeur || !codeur->Donne_Vecteur())
            continue;
        const auto& photos = codeur->Donne_Photos();
        if (std::find(photos.begin(), photos.end(), index) != photos.end())
            return codeur.get();
    }
    return nullptr;
}

void CScanProcess::EnregistreUtilisateurSumG(int utilisateur)
{
    if (std::find(m_vUtilisateursSumG.begin(), m_vUtilisateursSumG.end(), utilisateur) ==
        m_vUtilisateursSumG.end())
        m_vUtilisateursSumG.push_back(utilisateur);
}

void CScanProcess::DesenregistreUtilisateurSumG(int utilisateur)
{
    std::erase(m_vUtilisateursSumG, utilisateur);
    // Registering a user later does not build the vector again. Removing an unknown user while the
    // list is empty also frees it.
    if (m_vUtilisateursSumG.empty())
        m_pSumG.reset();
}
