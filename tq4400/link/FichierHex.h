#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <toolbase/Purify.h>

// Intel HEX firmware file decoded into address-ordered data records, in file order.
// A file is accepted only when every line is a well-formed record (hex digits, length,
// checksum), no data record is longer than one monitor program line can carry, and the
// end-of-file record is present: a download never starts from a damaged file.
class CFichierHex : public CPurify
{
  public:
    // Most data bytes one monitor program line can carry (its length byte holds n + 8).
    static constexpr std::size_t LONGUEUR_MAX_ENREGISTREMENT = 247;

    struct Enregistrement
    {
        std::uint32_t dwAdresse = 0;
        std::uint32_t dwLongueur = 0;
        const std::uint8_t* pData = nullptr;
    };

    CFichierHex() = default;
    ~CFichierHex() override = default;

    // Reads and decodes a whole file; false when it cannot be read or is not valid.
    bool Charge(const char* chemin);
    // Decodes HEX text already in memory.
    bool Decode(const std::string& texte);

    bool Donne_Enregistrement(std::size_t index, Enregistrement& enregistrement) const;
    std::size_t Donne_NbEnregistrements() const { return m_Enregistrements.size(); }
    // 2 when the file uses carriage returns, else 1.
    int Donne_LongueurFinLigne() const { return m_nLongueurFinLigne; }
    // Why the last decode failed, for logs ("" after a success).
    const std::string& Donne_Erreur() const { return m_strErreur; }

  private:
    struct Record
    {
        std::uint32_t adresse;
        std::vector<std::uint8_t> data;
    };

    bool DecodeLigne(const std::string& ligne, std::size_t numero, bool& finFichier);
    bool Refuse(std::size_t numero, const char* raison);

    std::vector<Record> m_Enregistrements;
    int m_nLongueurFinLigne = 1;
    std::uint32_t m_dwOffsetRebouclage = 0;
    std::uint32_t m_dwBaseSegment = 0;
    std::uint32_t m_dwBaseLineaire = 0;
    std::uint32_t m_dwAdressePrecedente = 0;
    std::string m_strErreur;
};
