/*
 * Turns Intel HEX text into a list of binary records with absolute 32-bit addresses, which callers
 * then read by index. Loading reads a whole file into memory and hands it to the text decoder,
 * which resets the address state and decodes line by line until an end record. Base addresses and
 * the wrap offset carry over from one line to the next, so lines must be decoded in file order. A
 * decoding failure empties the list and leaves a message with the line number, so no partial image
 * remains.
 */
#include "link/FichierHex.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

constexpr int TYPE_DONNEES = 0x00;
constexpr int TYPE_FIN = 0x01;
constexpr int TYPE_SEGMENT = 0x02;
constexpr int TYPE_DEBUT_SEGMENT = 0x03;
constexpr int TYPE_LINEAIRE = 0x04;
constexpr int TYPE_DEBUT_LINEAIRE = 0x05;

// Returns -1 for a character that is no hex digit, which the caller tests before combining two
// digits.
int ValeurChiffre(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool CFichierHex::Charge(const char* chemin)
{
    m_Enregistrements.clear();
    if (!chemin)
        return Refuse(0, "no file name");
    // A folder opens as a stream on this system, and reading it throws.
    std::error_code erreur;
    // A missing path passes this test and is refused by the open below.
    if (std::filesystem::exists(chemin, erreur) && !std::filesystem::is_regular_file(chemin, erreur))
        return Refuse(0, "not a file");
    std::ifstream fichier(chemin, std::ios::binary);
    if (!fichier)
        return Refuse(0, "cannot open the file");
    const std::string texte{std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
    if (fichier.bad())
        return Refuse(0, "cannot read the file");
    return Decode(texte);
}

// Succeeds only if an end record is met; text after that record is not examined.
bool CFichierHex::Decode(const std::string& texte)
{
    m_Enregistrements.clear();
    m_strErreur.clear();
    m_nLongueurFinLigne = texte.find('\r') != std::string::npos ? 2 : 1;
    m_dwOffsetRebouclage = 0;
    m_dwBaseSegment = 0;
    m_dwBaseLineaire = 0;
    m_dwAdressePrecedente = 0;

    std::size_t position = 0;
    std::size_t numero = 0;
    bool finFichier = false;
    while (position < texte.size() && !finFichier)
    {
        std::size_t fin = texte.find_first_of("\r\n", position);
        if (fin == std::string::npos)
            fin = texte.size();
        ++numero;
        if (!DecodeLigne(texte.substr(position, fin - position), numero, finFichier))
        {
            m_Enregistrements.clear();
            return false;
        }
        // Accepts CR LF, LF or CR alone as one line end. A blank line before the end record
        // therefore reaches DecodeLigne empty and is refused.
        position = fin;
        if (position < texte.size() && texte[position] == '\r')
            ++position;
        if (position < texte.size() && texte[position] == '\n')
            ++position;
    }
    if (!finFichier)
    {
        m_Enregistrements.clear();
        return Refuse(numero, "no end-of-file record (file truncated?)");
    }
    return true;
}

bool CFichierHex::DecodeLigne(const std::string& ligne, std::size_t numero, bool& finFichier)
{
    if (ligne.empty() || ligne[0] != ':')
        return Refuse(numero, "line does not begin with ':'");
    const std::size_t nbChiffres = ligne.size() - 1;
    // Ten digits are the five bytes every record has: count, two address bytes, type and checksum.
    if (nbChiffres < 10 || nbChiffres % 2 != 0)
        return Refuse(numero, "bad record length");

    std::vector<std::uint8_t> octets(nbChiffres / 2);
    for (std::size_t i = 0; i < octets.size(); ++i)
    {
        const int haut = ValeurChiffre(ligne[1 + 2 * i]);
        const int bas = ValeurChiffre(ligne[2 + 2 * i]);
        if (haut < 0 || bas < 0)
            return Refuse(numero, "character that is not a hex digit");
        octets[i] = static_cast<std::uint8_t>(haut << 4 | bas);
    }
    const std::size_t n = octets[0];
    if (octets.size() != n + 5)
        return Refuse(numero, "byte count does not match the line");
    // The sum includes the checksum byte, so a good line totals 0 modulo 256: ":00000001FF" gives
    // 0x01 + 0xFF = 0x100.
    unsigned somme = 0;
    for (auto o : octets)
        somme += o;
    if ((somme & 0xFF) != 0)
        return Refuse(numero, "checksum mismatch");

    const std::uint32_t adresse = static_cast<std::uint32_t>(octets[1]) << 8 | octets[2];
    const int type = octets[3];
    const std::uint8_t* data = octets.data() + 4;
    std::uint32_t adresseResultat = 0;

    switch (type)
    {
    case TYPE_DONNEES:
        if (n > LONGUEUR_MAX_ENREGISTREMENT)
            return Refuse(numero, "data record longer than 247 bytes");
        if (n > 0)
        {
            adresseResultat = adresse + m_dwOffsetRebouclage + m_dwBaseSegment + m_dwBaseLineaire;
            // Addresses that go down inside a file continue in the next 64 KiB.
            if (adresseResultat < m_dwAdressePrecedente)
            {
                // After a record at 0xFFF0, one at 0x0000 becomes 0x10000. The offset stays for
                // later lines, so 0x0010 then gives 0x10010 without another step.
                m_dwOffsetRebouclage += 0x10000;
                adresseResultat += 0x10000;
            }
            m_Enregistrements.push_back({adresseResultat, std::vector<std::uint8_t>(data, data + n)});
        }
        break;
    case TYPE_FIN:
        finFichier = true;
        break;
    case TYPE_SEGMENT:
        if (n != 2)
            return Refuse(numero, "bad extended segment address record");
        // The value counts 16-byte paragraphs: 0x1234 gives base 0x12340.
        m_dwBaseSegment = (static_cast<std::uint32_t>(data[0]) << 8 | data[1]) * 16;
        break;
    case TYPE_LINEAIRE:
        if (n != 2)
            return Refuse(numero, "bad extended linear address record");
        m_dwBaseLineaire = (static_cast<std::uint32_t>(data[0]) << 8 | data[1]) * 0x10000;
        break;
    case TYPE_DEBUT_SEGMENT:
    case TYPE_DEBUT_LINEAIRE:
        break;
    default:
        return Refuse(numero, "unknown record type");
    }
    // Records without data store 0 here, so the first data record after a base change is never
    // taken for a wrap, even at a lower address.
    m_dwAdressePrecedente = adresseResultat;
    return true;
}

bool CFichierHex::Refuse(std::size_t numero, const char* raison)
{
    char texte[160];
    std::snprintf(texte, sizeof texte, "line %zu: %s", numero, raison);
    m_strErreur = texte;
    return false;
}

// Lends a pointer into this object's storage, valid only until the next load or decode. An index
// out of range leaves the output untouched.
bool CFichierHex::Donne_Enregistrement(std::size_t index, Enregistrement& enregistrement) const
{
    if (index >= m_Enregistrements.size())
        return false;
    const Record& r = m_Enregistrements[index];
    enregistrement.dwAdresse = r.adresse;
    enregistrement.dwLongueur = static_cast<std::uint32_t>(r.data.size());
    enregistrement.pData = r.data.data();
    return true;
}
