/*
 * Gathers the blocks of a strip pass end to end in one growing block of words. LitBloc asks Place
 * for room after the bytes already held, reads into it, and calls Ajoute once the read has
 * succeeded. Place may move the block, so pointers obtained earlier must not be kept across it.
 */
#include "acquisition/BandeBrute.h"

#include <algorithm>
#include <cstring>

#include "acquisition/DonneesPhoto.h"
#include "acquisition/PagesEnPlace.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "scanner/ScannerTq4400.h"
#include "tq4400/ZScanTypes.h"

namespace
{

// Rounds up to whole 4-byte words, with a minimum of one: 0 bytes give 1 word, 5 bytes give 2.
std::size_t Mots(std::size_t octets)
{
    return std::max<std::size_t>((octets + 3) / 4, 1);
}

} // namespace

void CBandeBrute::Prepare(std::size_t octets)
{
    // Emptied first, so that growing does not copy the previous pass.
    m_Octets = 0;
    if (octets > m_Capacite)
        Agrandit(octets);
}

void CBandeBrute::Agrandit(std::size_t octets)
{
    // Not cleared: only the bytes read are ever used.
    MotsPropres mots(AlloueMots(Mots(octets)));
    ++m_nAllocations;
    if (m_Octets)
        std::memcpy(mots.get(), m_pMots.get(), m_Octets);
    m_pMots = std::move(mots);
    m_Capacite = Mots(octets) * 4;
}

std::uint8_t* CBandeBrute::Place(std::uint32_t octets)
{
    const std::size_t voulu = m_Octets + octets;
    if (voulu > m_Capacite)
        // A pass longer than its window doubles its block, not a block at a time.
        Agrandit(std::max(voulu, 2 * m_Capacite));
    return reinterpret_cast<std::uint8_t*>(m_pMots.get()) + m_Octets;
}

void CBandeBrute::Ajoute(std::uint32_t octets)
{
    m_Octets = std::min(m_Octets + octets, m_Capacite);
}

void CBandeBrute::LitBloc(CScannerTq4400& scanner, ::EtatDonnees& etat)
{
    std::uint8_t* place = Place(etat.dwTailleTransfert);
    // The block's pages in place before the read fills them.
    MetPagesEnPlace(place, etat.dwTailleTransfert);
    const DWORD debut = GetTickCount();
    if (!scanner.GEN_Status_LectureDataScan(place, etat.dwTailleTransfert, CANAL_RGB))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    scanner.PostMessageClient(UM_BLOCK_READ, etat.dwTailleTransfert / 1024, GetTickCount() - debut);
    Ajoute(etat.dwTailleTransfert);
}

std::uint32_t* CBandeBrute::Cede()
{
    // Even an empty strip hands over a real block.
    if (!m_pMots)
        Agrandit(0);
    m_Octets = 0;
    m_Capacite = 0;
    return m_pMots.release();
}

void CBandeBrute::Libere()
{
    m_pMots.reset();
    m_Octets = 0;
    m_Capacite = 0;
}
