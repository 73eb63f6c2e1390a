#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <vector>

#include "link/CommandTable.h"
#include "link/DeviceRecord.h"
#include "link/ScannerModel.h"

#include <tq4400/Tq4400Fwd.h>

namespace stillimage
{
class StillImage;
class StiDevice;
} // namespace stillimage

// The driver's only channel to the scanner: a still-image device, opened and locked, to which
// every command goes as a vendor escape call (0x1001 monitor, 0x1002 control, 0x1003 status and
// bulk reads, 0x1004 identity). A closed link reopens itself on the next escape, so a scanner
// that was switched off is found again as soon as it is back. One link at a time is bound to a device
// in the process: a second one stays closed.
class CTQScsiEmbarque
{
  public:
    using HRESULT = std::uint32_t;

    static constexpr HRESULT S_OK_ = 0;
    static constexpr HRESULT E_NON_CONNECTE = 0x8007048F; // device not connected
    static constexpr HRESULT E_LIEN_FERME = 0x8008048F;   // link closed, nothing sent
    static constexpr HRESULT E_AUCUN_SCANNER = 0x80000005;
    static constexpr std::uint32_t TAILLE_MAX_LECTURE = 0x10000;
    static constexpr std::uint32_t DELAI_VERROU_MS = 2000;

    // Binds to the record with this 1-based id of the last enumeration and opens it.
    explicit CTQScsiEmbarque(int index);
    // Enumerates, then binds to the first record of that local name that opens (any record for
    // an empty or null name).
    explicit CTQScsiEmbarque(const char* nom);
    virtual ~CTQScsiEmbarque();

    CTQScsiEmbarque(const CTQScsiEmbarque&) = delete;
    CTQScsiEmbarque& operator=(const CTQScsiEmbarque&) = delete;

    bool Ouvre();
    void Ferme();
    bool EstOuvert() const;

    HRESULT Escape(std::uint32_t fonction, const void* entree, std::uint32_t tailleEntree, void* donnees,
                   std::uint32_t tailleDonnees, std::uint32_t* tailleReelle);

    bool EnvoieMonitor(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur,
                       const void* donnees);
    bool EnvoieControl(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                       std::uint32_t longueur, const void* donnees);
    bool EnvoieStatus(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                      std::uint32_t longueur, void* donnees);

    // The same sends, logging a failure with the caller's source file and line.
    bool EnvoieMonitorTrace(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur,
                            const void* donnees, std::source_location lieu = std::source_location::current());
    bool EnvoieControlTrace(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                            std::uint32_t longueur, const void* donnees,
                            std::source_location lieu = std::source_location::current());
    bool EnvoieStatusTrace(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                           std::uint32_t longueur, void* donnees,
                           std::source_location lieu = std::source_location::current());

    // Chunked bulk read of exactly longueurMax bytes; true when all of it was read.
    bool LitDonnees(void* tampon, std::uint32_t longueurMax, std::uint8_t flags);

    // True when the scanner answered control command 0; refused during a firmware download.
    bool Ping();

    const char* Donne_Fabricant() const { return m_Record.strFabricant.c_str(); }
    const char* Donne_Description() const { return m_Record.strDescription.c_str(); }
    const char* Donne_Nom() const { return m_Record.strNomLocal.c_str(); }
    const SDeviceRecord& Donne_Record() const { return m_Record; }

    // Module-wide enumeration with a model table; fills up to capacite records when given.
    static HRESULT EnumereDevices(const SScannerModel* modeles, int capacite, ZSCANScannerInfo* infos,
                                  int* nbInfos);
    // Copy of the device list of the last enumeration.
    static std::vector<SDeviceRecord> Donne_ListeDevices();

    // Monitor commands of the boot monitor.
    bool CPU_Monitor_ProgramLine(std::uint32_t adresse, std::uint32_t longueur, const void* donnees);
    bool CPU_Monitor_SDTR();
    bool CPU_Monitor_DoRam();
    bool CPU_Monitor_Reset();
    bool ACEX_Monitor_ProgramLine(std::uint32_t adresse, std::uint32_t longueur, const void* donnees);
    bool ACEX_Monitor_Boot();
    bool Peripherique_Monitor_EcritureBloc(bool premier, std::uint32_t adresse, std::uint32_t longueur,
                                           const void* donnees);
    bool Peripherique_Monitor_Programme(std::uint8_t valeur);
    bool Peripherique_Monitor_Verifie(std::uint8_t valeur);
    bool Peripherique_Monitor_EcritureEEPROM(std::uint8_t valeur, std::uint8_t octet1, std::uint8_t octet2);
    bool Peripherique_Monitor_LectureEEPROM(std::uint8_t valeur, std::uint8_t octet1, std::uint8_t octet2);
    bool Peripherique_Monitor_EnvoiDonnees(std::uint8_t valeur, const void* donnees, std::uint32_t longueur);

    // Firmware downloads from Intel HEX files.
    bool CPU_Monitor_Program(const char* chemin);
    bool ACEX_Monitor_Program(const char* chemin);
    bool Peripherique_ChargeFichierHex(const char* chemin);
    bool Peripherique_Monitor_LectureSignature(std::uint8_t peripherique, std::uint8_t signature[3]);

    bool EstTelechargementCPU() const { return m_bTelechargementCPU; }
    bool EstTelechargementACEX() const { return m_bTelechargementACEX; }

  private:
    static void LitIdentite(const stillimage::StillImage& service, SDeviceRecord& record);
    void Lie(bool parNom, int index, const std::string& nom);
    bool EnvoieLigneProgramme(eCommande commande, std::uint8_t valeur, std::uint32_t adresse,
                              std::uint32_t longueur, const void* donnees);

    std::atomic<bool> m_bTelechargementCPU{false};
    std::atomic<bool> m_bTelechargementACEX{false};
    std::unique_ptr<stillimage::StillImage> m_pService;
    std::unique_ptr<stillimage::StiDevice> m_pDevice;
    std::atomic<bool> m_bOuvert{false};
    // A thread is waiting for the device's lock (under m_Garde).
    bool m_bOuvertureEnCours = false;
    // The lock file of the device this link is bound to in the process, from its first opening to its
    // destruction (under m_Garde).
    std::string m_strDeviceLie;
    mutable std::recursive_mutex m_Garde;
    SDeviceRecord m_Record;
};
