#pragma once

#include <string>
#include <vector>

struct SDeviceRecord;

// What the scanner choice dialog lists: the free scanners (chosen from) and
// those another program holds, refreshed from the link's device list.
class CListeScanners
{
  public:
    // Enumerates once (the dialog's construction).
    CListeScanners();

    // Enumerates the scanners (waits for each device another program holds:
    // call it off the GUI thread in a running dialog).
    static std::vector<SDeviceRecord> Enumere();

    // Enumerates again and rebuilds both lists; the selection becomes the
    // first free scanner whose display text begins with the remembered one
    // (case ignored), item 0 when nothing was selected, -1 when none matches.
    void Rafraichit();
    // Rebuilds from a device list already read (what Rafraichit does after enumerating).
    void Remplit(const std::vector<SDeviceRecord>& devices);

    int Donne_NbScanners() const { return static_cast<int>(m_vNomsLibres.size() + m_vNomsOccupes.size()); }
    const std::vector<std::string>& Donne_TextesLibres() const { return m_vTextesLibres; }
    const std::vector<std::string>& Donne_TextesOccupes() const { return m_vTextesOccupes; }

    int Donne_Selection() const { return m_nSelection; }
    // -1 clears it; an index out of the list is taken as -1.
    void Selectionne(int index);
    bool EstChoixPossible() const { return m_nSelection >= 0; }

    // After OK: the chosen scanner's device name and display text.
    std::string Donne_NomScanner() const;
    std::string Donne_TexteScanner() const;

    // "%s [%s]": device name and bus ("SCSI-%d", "USB", "Firewire", "LocalLAN", "DistantLAN", "Unknown").
    static std::string TexteAffichage(const SDeviceRecord& device);

  private:
    void Recompte(const std::vector<SDeviceRecord>& devices);

    std::vector<std::string> m_vNomsLibres;
    std::vector<std::string> m_vTextesLibres;
    std::vector<std::string> m_vNomsOccupes;
    std::vector<std::string> m_vTextesOccupes;
    int m_nSelection = -1;
};
