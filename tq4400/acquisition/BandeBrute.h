#pragma once

#include <cstdint>
#include <memory>

#include "image/DescripteurImage.h"

class CScannerTq4400;
struct EtatDonnees;

// The raw words of a strip pass, each block read straight after the last into one block of their own:
// no buffer per block and no copy to join them. Sized at the pass's start for the window it reads; a
// pass that brings more grows it. Its words are never cleared: only what was read is ever used.
class CBandeBrute
{
  public:
    // Drops what was read and makes room for octets bytes.
    void Prepare(std::size_t octets);
    // Reads the block that is ready (etat.dwTailleTransfert bytes) after what was read; a block that
    // could not be read leaves a GS error in etat and adds nothing.
    void LitBloc(CScannerTq4400& scanner, ::EtatDonnees& etat);
    // Appends bytes as a block read would (what LitBloc writes through).
    std::uint8_t* Place(std::uint32_t octets);
    void Ajoute(std::uint32_t octets);

    // The whole words read.
    std::uint32_t Donne_NbMots() const { return static_cast<std::uint32_t>(m_Octets / 4); }
    std::uint32_t* Donne_Mots() const { return m_pMots.get(); }
    // The words handed over, in a block of at least one word that LibereMots frees; the strip is left empty.
    std::uint32_t* Cede();
    // Gives the block back.
    void Libere();
    // The blocks allocated since the strip was made.
    std::uint64_t Donne_NbAllocations() const { return m_nAllocations; }

  private:
    void Agrandit(std::size_t octets);

    MotsPropres m_pMots;
    std::size_t m_Capacite = 0; // bytes
    std::size_t m_Octets = 0;
    std::uint64_t m_nAllocations = 0;
};
