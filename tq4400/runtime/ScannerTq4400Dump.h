#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A snapshot of one of the scanner's recording rings (the 64012-byte block of the dump
// commands: position, count, an extra word, then 16000 values), with the oldest value first.
class CScannerTq4400Dump
{
  public:
    static constexpr std::size_t TAILLE_ANNEAU = 16000;
    static constexpr std::size_t TAILLE_BLOC = 12 + 4 * TAILLE_ANNEAU;

    // A block shorter than the full size reads as zeros past its end. A position or count
    // beyond the ring gives an empty snapshot.
    CScannerTq4400Dump(const void* block, std::size_t size);
    virtual ~CScannerTq4400Dump() = default;

    std::uint32_t Donne_Taille() const { return m_nCompte; }
    // Value i, 0 the oldest; 0 outside 0 .. count - 1.
    std::uint32_t Donne_Valeur(std::size_t i) const { return i < m_nCompte ? m_Valeurs[i] : 0; }
    std::uint32_t Donne_Position() const { return m_nPosition; }
    std::uint32_t Donne_Extra() const { return m_nExtra; }

  private:
    std::uint32_t m_nPosition = 0;
    std::uint32_t m_nCompte = 0;
    std::uint32_t m_nExtra = 0;
    std::vector<std::uint32_t> m_Valeurs = std::vector<std::uint32_t>(TAILLE_ANNEAU, 0);
};
