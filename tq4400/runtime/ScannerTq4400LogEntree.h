#pragma once

#include <cstdint>
#include <string>

#include "runtime/ScannerTq4400LogTables.h"

// A view of one entry of the scanner's firmware log, with its ring index.
class CScannerTq4400LogEntree
{
  public:
    // Reads the entry's 64 bytes; a null entry reads as an empty slot.
    CScannerTq4400LogEntree(int ringIndex, const std::uint8_t* entry);
    virtual ~CScannerTq4400LogEntree() = default;

    bool EstAffichable(std::uint32_t categories) const;
    std::string TexteComplet() const;
    std::string TexteCourt() const;
    std::string Message() const;

    std::string Donne_CheminSource() const;
    int Donne_Ligne() const { return m_nLigne; }
    int Donne_Type() const { return m_nType; }
    int Donne_Module() const { return m_nModule; }
    std::uint32_t Donne_Categories() const { return m_nCategories; }

  private:
    std::string Debut() const;
    std::string NomModule() const;
    std::string TagType() const;

    std::uint8_t m_Octets[scanner_log::TAILLE_ENTREE] = {};
    int m_nIndex;
    std::uint32_t m_nTemps = 0;
    int m_nFin = 0;
    int m_nType = 0;
    int m_nModule = 0;
    int m_nLigne = 0;
    std::uint32_t m_nCategories = 0;
    std::uint32_t m_nValeur1 = 0;
    std::uint32_t m_nValeur2 = 0;
};
