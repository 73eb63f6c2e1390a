#pragma once

#include "toolbase/Purify.h"

#include <array>
#include <cstdint>
#include <mutex>

// Base of the error catalogues: message numbers map to 32-bit error codes
// (severity 31-28, module 27-20, type 19-16, number 15-0); the texts are the
// current string catalogue's entries of the same numbers.
class CTableauCodeErreur : public CPurify
{
  public:
    static constexpr unsigned NB_INDEX = 65536;

    CTableauCodeErreur() = default;
    CTableauCodeErreur(const CTableauCodeErreur& source);
    CTableauCodeErreur& operator=(const CTableauCodeErreur& source);
    ~CTableauCodeErreur() override = default;

    std::uint32_t Donne_CodeErreur(unsigned index) const;
    unsigned Donne_Gravite(unsigned index) const;
    unsigned Donne_Module(unsigned index) const;
    unsigned Donne_Type(unsigned index) const;
    unsigned Donne_Numero(unsigned index) const;
    // First index holding code; 0 when none does.
    unsigned Donne_Libelle(std::uint32_t code) const;

    // "#%08x: %s" of the index's code and its catalogue text formatted with the
    // arguments. The text belongs to the calling thread and stays valid until
    // its next call.
    const char* Donne_Message(unsigned index, ...);

  protected:
    // Filled by derived catalogues; all 0 otherwise.
    static inline std::array<std::uint32_t, NB_INDEX> m_Index{};

  private:
    std::mutex m_Verrou;
};
