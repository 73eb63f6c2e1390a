// Boot-monitor commands and the firmware downloads built on them.
#include <cstring>
#include <vector>

#include "link/Attente.h"
#include "link/FichierHex.h"
#include "link/TQScsiEmbarque.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

// Control Peripherique_Monitor_LectureSignature asks a module for its signature, status
// Peripherique_Statut_Signature_Byte returns it.
constexpr int NB_ESSAIS_SIGNATURE = 200;

// Sets a download flag for the lifetime of the procedure, whatever path it leaves by.
class CDrapeauTelechargement
{
  public:
    // The guard keeps only a reference, so the atomic must outlive it; here it is a member of the
    // link that runs the download.
    explicit CDrapeauTelechargement(std::atomic<bool>& drapeau) : m_Drapeau(drapeau) { m_Drapeau = true; }
    // Stores false rather than the earlier value: with two guards on one flag, the first to go
    // would clear it while the other procedure still runs, so one procedure at a time may hold a
    // flag.
    ~CDrapeauTelechargement() { m_Drapeau = false; }
    CDrapeauTelechargement(const CDrapeauTelechargement&) = delete;
    CDrapeauTelechargement& operator=(const CDrapeauTelechargement&) = delete;

  private:
    std::atomic<bool>& m_Drapeau;
};

const char* CheminTrace(const char* chemin)
{
    return chemin ? chemin : "NULL";
}

std::uint8_t Numero(eCommande id)
{
    return Donne_Commande(id).numero;
}

} // namespace

// Common builder for the CPU, ACEX and Peripherique line commands: address and length as two
// big-endian 32-bit words, then the bytes. An oversized line, or a null pointer with a non-zero
// length, is refused before anything is sent.
bool CTQScsiEmbarque::EnvoieLigneProgramme(eCommande commande, std::uint8_t valeur, std::uint32_t adresse,
                                           std::uint32_t longueur, const void* donnees)
{
    // A program line carries at most 247 bytes: its length byte holds n + 8.
    if (longueur > CFichierHex::LONGUEUR_MAX_ENREGISTREMENT || (longueur > 0 && !donnees))
        return false;
    std::uint8_t ligne[8 + CFichierHex::LONGUEUR_MAX_ENREGISTREMENT];
    const std::uint32_t champs[2] = {adresse, longueur};
    // Most significant byte first, whatever the host's own order. Address 0x00012000 with 16 bytes
    // gives 00 01 20 00 00 00 00 10.
    for (int i = 0; i < 2; ++i)
    {
        ligne[4 * i + 0] = static_cast<std::uint8_t>(champs[i] >> 24);
        ligne[4 * i + 1] = static_cast<std::uint8_t>(champs[i] >> 16);
        ligne[4 * i + 2] = static_cast<std::uint8_t>(champs[i] >> 8);
        ligne[4 * i + 3] = static_cast<std::uint8_t>(champs[i]);
    }
    // memcpy must not get a null pointer even for zero bytes; an empty line may come with null
    // data and goes out as the 8-byte header alone.
    if (longueur > 0)
        std::memcpy(ligne + 8, donnees, longueur);
    // The header counts in the transfer length but not in the length field: 16 data bytes give a
    // field of 16 and a transfer of 24.
    return EnvoieMonitor(Numero(commande), valeur, longueur + 8, ligne);
}

bool CTQScsiEmbarque::CPU_Monitor_ProgramLine(std::uint32_t adresse, std::uint32_t longueur,
                                              const void* donnees)
{
    return EnvoieLigneProgramme(eCommande::CPU_Monitor_ProgramLine, 0, adresse, longueur, donnees);
}

bool CTQScsiEmbarque::CPU_Monitor_SDTR()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_SDTR()");
    return EnvoieMonitor(Numero(eCommande::CPU_Monitor_SDTR), 0, 0, nullptr);
}

// CPU_Monitor_Program sends neither this nor CPU_Monitor_Reset, so a caller that wants either
// after a download sends it itself.
bool CTQScsiEmbarque::CPU_Monitor_DoRam()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_DoRam()");
    return EnvoieMonitor(Numero(eCommande::CPU_Monitor_DoRam), 0, 0, nullptr);
}

bool CTQScsiEmbarque::CPU_Monitor_Reset()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_Reset()");
    return EnvoieMonitor(Numero(eCommande::CPU_Monitor_Reset), 0, 0, nullptr);
}

bool CTQScsiEmbarque::ACEX_Monitor_ProgramLine(std::uint32_t adresse, std::uint32_t longueur,
                                               const void* donnees)
{
    return EnvoieLigneProgramme(eCommande::ACEX_Monitor_ProgramLine, 0, adresse, longueur, donnees);
}

bool CTQScsiEmbarque::ACEX_Monitor_Boot()
{
    return EnvoieMonitor(Numero(eCommande::ACEX_Monitor_Boot), 0, 0, nullptr);
}

// The value byte is 1 for the first block of a series and 0 for the others;
// Peripherique_ChargeFichierHex sets it from the record index.
bool CTQScsiEmbarque::Peripherique_Monitor_EcritureBloc(bool premier, std::uint32_t adresse,
                                                        std::uint32_t longueur, const void* donnees)
{
    return EnvoieLigneProgramme(eCommande::Peripherique_Monitor_EcritureBloc, premier ? 1 : 0, adresse,
                                longueur, donnees);
}

bool CTQScsiEmbarque::Peripherique_Monitor_Programme(std::uint8_t valeur)
{
    return EnvoieMonitor(Numero(eCommande::Peripherique_Monitor_Programme), valeur, 0, nullptr);
}

bool CTQScsiEmbarque::Peripherique_Monitor_Verifie(std::uint8_t valeur)
{
    return EnvoieMonitor(Numero(eCommande::Peripherique_Monitor_Verifie), valeur, 0, nullptr);
}

bool CTQScsiEmbarque::Peripherique_Monitor_EcritureEEPROM(std::uint8_t valeur, std::uint8_t octet1,
                                                          std::uint8_t octet2)
{
    const std::uint8_t donnees[2] = {octet1, octet2};
    return EnvoieMonitor(Numero(eCommande::Peripherique_Monitor_EcritureEEPROM), valeur, sizeof donnees,
                         donnees);
}

// True means only that the send succeeded: no byte read comes back through this method.
bool CTQScsiEmbarque::Peripherique_Monitor_LectureEEPROM(std::uint8_t valeur, std::uint8_t octet1,
                                                         std::uint8_t octet2)
{
    const std::uint8_t donnees[2] = {octet1, octet2};
    return EnvoieMonitor(Numero(eCommande::Peripherique_Monitor_LectureEEPROM), valeur, sizeof donnees,
                         donnees);
}

// Takes the pointer before the length, the reverse of EnvoieMonitor, and does not bound the length
// itself.
bool CTQScsiEmbarque::Peripherique_Monitor_EnvoiDonnees(std::uint8_t valeur, const void* donnees,
                                                        std::uint32_t longueur)
{
    return EnvoieMonitor(Numero(eCommande::Peripherique_Monitor_EnvoiDonnees), valeur, longueur, donnees);
}

// Loads the whole file, sends SDTR, then packs neighbouring records into program lines. The first
// line that fails ends the download with false; lines sent before it are not undone, and a new
// call starts again from the first record.
bool CTQScsiEmbarque::CPU_Monitor_Program(const char* chemin)
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_Program(\"%s\") start",
              CheminTrace(chemin));
    CFichierHex fichier;
    if (!fichier.Charge(chemin))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HexLoader.Decode(\"%s\", true)",
                   CheminTrace(chemin));
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", fichier.Donne_Erreur().c_str());
        return false;
    }
    // Raised only once the file is loaded, so a file that cannot be read never marks a download;
    // every return below lowers it.
    CDrapeauTelechargement drapeau(m_bTelechargementCPU);
    CPU_Monitor_SDTR();

    // Contiguous records are merged into lines of at most 247 bytes; a record is never split.
    std::vector<std::uint8_t> ligne;
    std::size_t index = 0;
    const std::size_t nb = fichier.Donne_NbEnregistrements();
    while (index < nb)
    {
        CFichierHex::Enregistrement premier;
        if (!fichier.Donne_Enregistrement(index, premier))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HexLoader.GetHexLine(%i,%p) failed",
                       static_cast<int>(index), static_cast<void*>(&premier));
            return false;
        }
        ligne.assign(premier.pData, premier.pData + premier.dwLongueur);
        ++index;
        CFichierHex::Enregistrement suivant;
        // Merging stops at an address gap, at the size limit or at a record that cannot be
        // fetched; the outer loop then fetches that record again and, if it still fails, logs it.
        // With 16-byte records from 0x100 on, fifteen make a 240-byte line; the sixteenth would
        // make 256, so it opens the next line at 0x1F0.
        while (index < nb && fichier.Donne_Enregistrement(index, suivant) &&
               suivant.dwAdresse == premier.dwAdresse + ligne.size() &&
               ligne.size() + suivant.dwLongueur <= CFichierHex::LONGUEUR_MAX_ENREGISTREMENT)
        {
            ligne.insert(ligne.end(), suivant.pData, suivant.pData + suivant.dwLongueur);
            ++index;
        }
        if (!CPU_Monitor_ProgramLine(premier.dwAdresse, static_cast<std::uint32_t>(ligne.size()),
                                     ligne.data()))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_ProgramLine(%p,%ld,%p) failed",
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(premier.dwAdresse)),
                       static_cast<long>(ligne.size()), static_cast<void*>(ligne.data()));
            return false;
        }
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "CPU_Monitor_Program(\"%s\") succesfull",
              CheminTrace(chemin));
    return true;
}

// Same course as CPU_Monitor_Program, but with no SDTR and no merging: each record goes out as its
// own line, and the first failure stops the loop.
bool CTQScsiEmbarque::ACEX_Monitor_Program(const char* chemin)
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "ACEX_Monitor_Program(\"%s\") start",
              CheminTrace(chemin));
    CFichierHex fichier;
    if (!fichier.Charge(chemin))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HexLoader.Decode(%s,true) failed",
                   CheminTrace(chemin));
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", fichier.Donne_Erreur().c_str());
        return false;
    }
    CDrapeauTelechargement drapeau(m_bTelechargementACEX);
    for (std::size_t index = 0; index < fichier.Donne_NbEnregistrements(); ++index)
    {
        CFichierHex::Enregistrement record;
        if (!fichier.Donne_Enregistrement(index, record))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HexLoader.GetHexLine(%i,%p) failed",
                       static_cast<int>(index), static_cast<void*>(&record));
            return false;
        }
        if (!ACEX_Monitor_ProgramLine(record.dwAdresse, record.dwLongueur, record.pData))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "ACEX_Monitor_ProgramLine(%p,%ld,%p) failed",
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(record.dwAdresse)),
                       static_cast<long>(record.dwLongueur), static_cast<const void*>(record.pData));
            return false;
        }
    }
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "ACEX_Monitor_Program(\"%s\") succesfull",
              CheminTrace(chemin));
    return true;
}

// Sends each record as one block, without setting a download flag. False covers a file that did
// not load as well as a record or send that failed, and blocks already sent stay sent.
bool CTQScsiEmbarque::Peripherique_ChargeFichierHex(const char* chemin)
{
    CFichierHex fichier;
    if (!fichier.Charge(chemin))
        return false;
    for (std::size_t index = 0; index < fichier.Donne_NbEnregistrements(); ++index)
    {
        CFichierHex::Enregistrement record;
        if (!fichier.Donne_Enregistrement(index, record) ||
            !Peripherique_Monitor_EcritureBloc(index == 0, record.dwAdresse, record.dwLongueur, record.pData))
            return false;
    }
    return true;
}

// Requests the signature once, then polls for it. With 200 tries of 100 ms each, the pauses add up
// to 20.3 s at worst, besides the exchanges themselves, and the call does not return meanwhile.
bool CTQScsiEmbarque::Peripherique_Monitor_LectureSignature(std::uint8_t peripherique,
                                                            std::uint8_t signature[3])
{
    if (!signature)
        return false;
    if (!EnvoieControl(Numero(eCommande::Peripherique_Monitor_LectureSignature), peripherique, 0, 0, nullptr))
        return false;
    // A zero first byte is the loop's sign that no signature has come yet, so the buffer must be
    // cleared or old contents would end the polling before the first read.
    std::memset(signature, 0, 3);
    AttenteMs(100);
    for (int essai = 0; essai < NB_ESSAIS_SIGNATURE && signature[0] == 0; ++essai)
    {
        AttenteMs(100);
        // Asks for all three bytes each time, though only the first decides whether to go on. A
        // failed exchange ends the polling at once, without the closing pause.
        if (!EnvoieStatus(Numero(eCommande::Peripherique_Statut_Signature_Byte), 0, 0, 3, signature))
            return false;
    }
    AttenteMs(200);
    return true;
}
