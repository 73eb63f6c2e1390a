#pragma once

#include <cstdint>
#include <memory>

#include "toolbase/Purify.h"

// A plain byte buffer (length and data) for CCD lines and acquisition data. It either owns a
// block it allocated or points at outside data, which it never frees.
class CBufferOctets : public CPurify
{
  public:
    explicit CBufferOctets(std::uint32_t longueur = 0);
    ~CBufferOctets() override;

    CBufferOctets(const CBufferOctets&) = delete;
    CBufferOctets& operator=(const CBufferOctets&) = delete;

    // An earlier block of its own is freed first, so a second allocation leaks nothing.
    void Alloue(std::uint32_t longueur);
    // Points at outside data: no copy, and the buffer never frees it.
    void Affecte(std::uint32_t longueur, std::uint8_t* donnees);
    // owned false forgets the data without freeing it (the caller keeps it).
    void Libere(bool owned);

    std::uint32_t Donne_Taille() const { return m_Longueur; }
    std::uint8_t* Donne_Donnees() const { return m_pDonnees; }
    // The same answers for a buffer that may be absent: 0 and null.
    static std::uint32_t Donne_Taille(const CBufferOctets* buffer) { return buffer ? buffer->m_Longueur : 0; }
    static std::uint8_t* Donne_Donnees(const CBufferOctets* buffer)
    {
        return buffer ? buffer->m_pDonnees : nullptr;
    }

  private:
    std::uint32_t m_Longueur = 0;
    std::uint8_t* m_pDonnees = nullptr;
    std::unique_ptr<std::uint8_t[]> m_pBloc; // the block allocated here, when m_pDonnees is it
};
