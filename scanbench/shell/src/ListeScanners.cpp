/*
 * Keeps the enumerated scanners split into accessible and occupied ones, each side held as two
 * parallel vectors, names and display texts, under one index. The selection is an index into the
 * accessible side, or -1. A refresh enumerates again, rebuilds the vectors and looks for the
 * former selection by its text, since positions may have moved.
 */
#include "shell/ListeScanners.h"

#include "link/DeviceRecord.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "link/TQScsiEmbarque.h"

#include <algorithm>
#include <cctype>

namespace
{

bool CommencePar(const std::string& texte, const std::string& debut)
{
    if (texte.size() < debut.size())
        return false;
    return std::equal(debut.begin(), debut.end(), texte.begin(),
                      [](char a, char b) {
                          // Compares without regard to case; the casts matter because tolower is
                          // undefined for negative char values.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

std::string TexteBus(int bus)
{
    switch (bus)
    {
    case 1:
        return "SCSI-0"; // the link keeps no SCSI target number
    case 2:
        return "USB";
    case 3:
        return "Firewire";
    case 4:
        return "LocalLAN";
    case 5:
        return "DistantLAN";
    default:
        return "Unknown";
    }
}

} // namespace

std::vector<SDeviceRecord> CListeScanners::Enumere()
{
    int nb = 0;
    CScannerTq4400BasNiveau::EnumereScanners(0, nullptr, &nb);
    return CTQScsiEmbarque::Donne_ListeDevices();
}

CListeScanners::CListeScanners()
{
    Recompte(Enumere());
}

std::string CListeScanners::TexteAffichage(const SDeviceRecord& device)
{
    // A device named "Scan1" on bus 2 reads "Scan1 [USB]".
    return device.strNomLocal + " [" + TexteBus(device.nBus) + "]";
}

void CListeScanners::Recompte(const std::vector<SDeviceRecord>& devices)
{
    m_vNomsLibres.clear();
    m_vTextesLibres.clear();
    m_vNomsOccupes.clear();
    m_vTextesOccupes.clear();
    for (const SDeviceRecord& device : devices)
    {
        // One flag picks both vectors, so a name and its text get the same index.
        auto& noms = device.bAccessible ? m_vNomsLibres : m_vNomsOccupes;
        auto& textes = device.bAccessible ? m_vTextesLibres : m_vTextesOccupes;
        noms.push_back(device.strNomLocal);
        textes.push_back(TexteAffichage(device));
    }
}

void CListeScanners::Rafraichit()
{
    Remplit(Enumere());
}

void CListeScanners::Remplit(const std::vector<SDeviceRecord>& devices)
{
    const bool avaitSelection = m_nSelection >= 0;
    // Copied before Recompte, which clears the vector it comes from.
    const std::string memorise =
        avaitSelection ? m_vTextesLibres[static_cast<std::size_t>(m_nSelection)] : "";
    Recompte(devices);
    if (!avaitSelection)
    {
        // With no former selection the first accessible scanner is taken; an empty list leaves -1.
        Selectionne(0);
        return;
    }
    // A text that merely begins with the former one also matches. When none does, the selection
    // becomes -1 rather than another scanner, and the next refresh takes the first.
    const auto trouve = std::find_if(m_vTextesLibres.begin(), m_vTextesLibres.end(),
                                     [&](const std::string& texte) { return CommencePar(texte, memorise); });
    Selectionne(trouve == m_vTextesLibres.end() ? -1 : static_cast<int>(trouve - m_vTextesLibres.begin()));
}

void CListeScanners::Selectionne(int index)
{
    // An index out of range becomes -1; the getters rely on this and do not check the upper bound.
    m_nSelection = (index >= 0 && index < static_cast<int>(m_vTextesLibres.size())) ? index : -1;
}

std::string CListeScanners::Donne_NomScanner() const
{
    return m_nSelection >= 0 ? m_vNomsLibres[static_cast<std::size_t>(m_nSelection)] : std::string();
}

std::string CListeScanners::Donne_TexteScanner() const
{
    return m_nSelection >= 0 ? m_vTextesLibres[static_cast<std::size_t>(m_nSelection)] : std::string();
}
