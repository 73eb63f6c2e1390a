/*
 * Carries the scanner's commands over the system's still image service and keeps track of which
 * device each link object uses. EnumereDevices fills a module-wide device list; a link picks a
 * record from it, and Ouvre creates the device, reserves it within the process and locks it. The
 * monitor, control, status and read calls build a command block and go through Escape, which tries
 * to reopen a closed link and closes one whose device has gone. m_Garde protects a link's state,
 * while two separate mutexes protect the list and the set of reserved devices.
 */
#include "link/TQScsiEmbarque.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <stillimage/StillImage.h>

#include "link/CommandBlocks.h"
#include "platform/utf.h"
#include "runtime/Tracer.h"
#include "tq4400/ZScanTypes.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";
constexpr const char* ORIGINE_RE = "ScanScsiRe";
// What the exchange's error text always reads in the log.
constexpr const char* TEXTE_ERREUR = "temp";
constexpr std::uint32_t MODE_STATUS_ET_DONNEES = 3;
constexpr int BUS_AUTRE = 0;
constexpr int BUS_SCSI = 1;
constexpr int BUS_USB = 2;

// The device list of the last enumeration, shared by every link of the module.
std::mutex g_VerrouListe;
std::vector<SDeviceRecord> g_ListeDevices;

// The devices a link of this process is bound to, by their lock files. A second link to one of them would
// only wait for the first one's lock, or take it while the first is closed between two of its calls: it is
// refused at once.
std::mutex g_VerrouLies;
std::set<std::string> g_DevicesLies;

bool ReserveDevice(const std::string& verrou)
{
    std::lock_guard<std::mutex> garde(g_VerrouLies);
    // insert tells whether the name was new, so test and reservation are one step under the mutex
    // and two links cannot both get the device.
    return g_DevicesLies.insert(verrou).second;
}

void LibereDevice(const std::string& verrou)
{
    std::lock_guard<std::mutex> garde(g_VerrouLies);
    g_DevicesLies.erase(verrou);
}

int BusDepuisConfiguration(std::uint32_t configuration)
{
    if (configuration == 2)
        return BUS_SCSI;
    if (configuration == 4)
        return BUS_USB;
    return BUS_AUTRE;
}

const SScannerModel* ModeleCorrespondant(const SScannerModel* modeles, const std::string& fabricant,
                                         const std::string& description)
{
    // The table ends at the first entry whose szModele is null, and a null table matches nothing.
    for (const SScannerModel* m = modeles; m && m->szModele; ++m)
    {
        if (m->szFabricant && fabricant == m->szFabricant && description == m->szModele)
            return m;
    }
    return nullptr;
}

void TraceLigneEtoiles()
{
    TraceError(GetTracer(), ORIGINE_RE, __FILE__, __LINE__, "%s",
               "*************************************************************************");
}

} // namespace

CTQScsiEmbarque::CTQScsiEmbarque(int index)
{
    // Relies on the list left by an earlier EnumereDevices: if there is none, no record matches
    // and the link stays closed.
    Lie(false, index, {});
}

CTQScsiEmbarque::CTQScsiEmbarque(const char* nom)
{
    // Refreshes the shared list only, hence the null output arguments. A null or empty name then
    // means the first listed device that opens.
    EnumereDevices(g_ModelesTq4400, 0, nullptr, nullptr);
    Lie(true, 0, nom ? nom : "");
}

CTQScsiEmbarque::~CTQScsiEmbarque()
{
    std::lock_guard<std::recursive_mutex> garde(m_Garde);
    Ferme();
    m_pService.reset();
    if (!m_strDeviceLie.empty())
        LibereDevice(m_strDeviceLie);
}

// Tries the matching records in list order until one opens, so with an empty name a busy first
// device does not end the search. If none opens, m_Record keeps the last one tried, and a later
// Escape tries that one again.
void CTQScsiEmbarque::Lie(bool parNom, int index, const std::string& nom)
{
    const std::vector<SDeviceRecord> liste = Donne_ListeDevices();
    for (const SDeviceRecord& record : liste)
    {
        const bool retenu = parNom ? (nom.empty() || record.strNomLocal == nom) : record.nId == index;
        if (!retenu)
            continue;
        {
            // The lock must be released before Ouvre: m_Garde is recursive, so an outer hold would
            // survive the unlock in Ouvre and block other threads during the wait.
            std::lock_guard<std::recursive_mutex> garde(m_Garde);
            m_Record = record;
        }
        if (Ouvre())
            return;
    }
}

bool CTQScsiEmbarque::Ouvre()
{
    std::unique_lock<std::recursive_mutex> garde(m_Garde);
    if (m_bOuvert)
        return true;
    // The wait for the device's lock runs without the link's own lock, so that the other threads' calls are
    // not held behind it: while one thread opens the link, the others find it closed.
    if (m_bOuvertureEnCours)
        return false;
    m_bOuvertureEnCours = true;
    if (!m_pService)
        m_pService = stillimage::StillImage::Create();
    const stillimage::StillImage* service = m_pService.get();
    // The record and the bound name are copied under the lock, since the steps after the unlock
    // run without it and must not read members another thread may change.
    const SDeviceRecord record = m_Record;
    std::string lie = m_strDeviceLie;
    garde.unlock();
    std::unique_ptr<stillimage::StiDevice> device;
    bool ok = service &&
              service->CreateDevice(record.strNomInterne, MODE_STATUS_ET_DONNEES, device) == S_OK_ && device;
    // The first opening binds the link to its device for the link's life.
    bool nouveau = false;
    if (ok && lie.empty())
    {
        lie = device->LockPath();
        // nouveau is true only if this call made the reservation. A link that reopens already has
        // a name in lie, skips this block and keeps its earlier reservation.
        ok = nouveau = ReserveDevice(lie);
        if (!ok)
            TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s est déjà ouvert dans ce processus",
                         record.strNomLocal.c_str());
    }
    if (ok)
        ok = device->LockDevice(DELAI_VERROU_MS) == S_OK_;
    // Gives back a reservation just made when the device's lock could not be had, so that a later
    // attempt is not refused. A reservation from an earlier opening is kept.
    if (nouveau && !ok)
        LibereDevice(lie);
    garde.lock();
    m_bOuvertureEnCours = false;
    if (!ok)
    {
        Ferme();
        return false;
    }
    if (nouveau)
        m_strDeviceLie = lie;
    m_pDevice = std::move(device);
    m_bOuvert = true;
    return true;
}

void CTQScsiEmbarque::Ferme()
{
    // Ouvre and Escape call this while holding m_Garde, which works because the mutex is
    // recursive. The device is unlocked before its handle goes, and the reservation stays, so the
    // link can reopen the same device.
    std::lock_guard<std::recursive_mutex> garde(m_Garde);
    if (m_bOuvert && m_pDevice)
        m_pDevice->UnLockDevice();
    m_pDevice.reset();
    m_bOuvert = false;
}

bool CTQScsiEmbarque::EstOuvert() const
{
    return m_bOuvert;
}

CTQScsiEmbarque::HRESULT CTQScsiEmbarque::Escape(std::uint32_t fonction, const void* entree,
                                                 std::uint32_t tailleEntree, void* donnees,
                                                 std::uint32_t tailleDonnees, std::uint32_t* tailleReelle)
{
    // Ouvre is called before m_Garde is taken, so that its wait does not hold up other threads.
    // Its result is not needed: the state is tested again under the lock, as another thread may
    // have closed the link or still be opening it.
    if (!m_bOuvert)
        Ouvre();
    std::lock_guard<std::recursive_mutex> garde(m_Garde);
    if (!m_bOuvert || !m_pDevice)
        return E_LIEN_FERME;
    // The lock is held for the whole exchange, so exchanges on one link run one at a time.
    // 0x8007048F is an example of the lost device tested below: its facility bits give 7 and its
    // low half 0x048F.
    const HRESULT resultat =
        m_pDevice->Escape(fonction, entree, tailleEntree, donnees, tailleDonnees, tailleReelle);
    // Facility 7 (Win32), code 0x048F: the device was switched off or unplugged.
    if (((resultat >> 16) & 0x1FFF) == 7 && (resultat & 0xFFFF) == 0x048F)
        Ferme();
    return resultat;
}

bool CTQScsiEmbarque::EnvoieMonitor(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur,
                                    const void* donnees)
{
    if (longueur > 0 && !donnees)
        return false;
    auto bloc = CommandBlocks::Monitor(commande, valeur, longueur);
    std::uint32_t reel = 0;
    return Escape(CommandBlocks::ESCAPE_MONITOR, bloc.data(), bloc.size(), const_cast<void*>(donnees),
                  longueur, &reel) == S_OK_;
}

bool CTQScsiEmbarque::EnvoieControl(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                                    std::uint32_t longueur, const void* donnees)
{
    if (longueur > 0 && !donnees)
        return false;
    auto bloc = CommandBlocks::Commande(CommandBlocks::BLOC_CONTROL, commande, param1, param2, longueur);
    std::uint32_t reel = 0;
    return Escape(CommandBlocks::ESCAPE_CONTROL, bloc.data(), bloc.size(), const_cast<void*>(donnees),
                  longueur, &reel) == S_OK_;
}

bool CTQScsiEmbarque::EnvoieStatus(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                                   std::uint32_t longueur, void* donnees)
{
    if (longueur > 0 && !donnees)
        return false;
    auto bloc = CommandBlocks::Commande(CommandBlocks::BLOC_STATUS, commande, param1, param2, longueur);
    std::uint32_t reel = 0;
    return Escape(CommandBlocks::ESCAPE_STATUS, bloc.data(), bloc.size(), donnees, longueur, &reel) == S_OK_;
}

bool CTQScsiEmbarque::EnvoieMonitorTrace(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur,
                                         const void* donnees, std::source_location lieu)
{
    const bool ok = EnvoieMonitor(commande, valeur, longueur, donnees);
    if (!ok)
    {
        // The log carries the place given in lieu, not this function's own file and line.
        const char* fichier = lieu.file_name();
        const int ligne = static_cast<int>(lieu.line());
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "%s", TEXTE_ERREUR);
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "[Monitor] result = %08x", ok);
    }
    return ok;
}

// A failed control exchange is reported as a failure like any other, so the command set can
// raise its communication error for it.
bool CTQScsiEmbarque::EnvoieControlTrace(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                                         std::uint32_t longueur, const void* donnees,
                                         std::source_location lieu)
{
    const bool ok = EnvoieControl(commande, param1, param2, longueur, donnees);
    if (!ok)
    {
        const char* fichier = lieu.file_name();
        const int ligne = static_cast<int>(lieu.line());
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "%s", TEXTE_ERREUR);
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "[Control] result = %08x", ok);
    }
    return ok;
}

bool CTQScsiEmbarque::EnvoieStatusTrace(std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                                        std::uint32_t longueur, void* donnees, std::source_location lieu)
{
    const bool ok = EnvoieStatus(commande, param1, param2, longueur, donnees);
    if (!ok)
    {
        const char* fichier = lieu.file_name();
        const int ligne = static_cast<int>(lieu.line());
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne,
                   "Status(cmd=%d, param1=%d, param2=%ld, length=%d, pData=%p)", commande, param1,
                   static_cast<long>(static_cast<std::int32_t>(param2)), static_cast<int>(longueur), donnees);
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "%s", TEXTE_ERREUR);
        TraceError(GetTracer(), ORIGINE_RE, fichier, ligne, "[Status] result = %08x", ok);
    }
    return ok;
}

bool CTQScsiEmbarque::LitDonnees(void* tampon, std::uint32_t longueurMax, std::uint8_t flags)
{
    if (longueurMax == 0 || !tampon)
        return false;
    auto bloc = CommandBlocks::Lecture(flags, 0);
    auto* octets = static_cast<std::uint8_t*>(tampon);
    std::uint32_t offset = 0;
    while (offset < longueurMax)
    {
        // A request longer than TAILLE_MAX_LECTURE is split: two and a half times that size takes
        // three reads, the last one half size. The length in the block is rewritten for each
        // piece, and the pieces after the first also carry LECTURE_SUITE.
        const std::uint32_t morceau = std::min(longueurMax - offset, TAILLE_MAX_LECTURE);
        CommandBlocks::EcritBigEndian32(&bloc[10], morceau);
        std::uint32_t reel = 0;
        const HRESULT resultat =
            Escape(CommandBlocks::ESCAPE_STATUS, bloc.data(), bloc.size(), octets + offset, morceau, &reel);
        if (resultat != S_OK_)
        {
            TraceLigneEtoiles();
            TraceError(GetTracer(), ORIGINE_RE, __FILE__, __LINE__, "%s",
                       "*                ERREUR USB/SCSI PENDANT LA LECTURE DES DATAS");
            TraceLigneEtoiles();
            TraceError(GetTracer(), ORIGINE_RE, __FILE__, __LINE__,
                       "pBuffer=%p MaxLen=%d Offset=%d (Size=%d)", tampon, static_cast<int>(longueurMax),
                       static_cast<int>(offset), static_cast<int>(morceau));
            TraceError(GetTracer(), ORIGINE_RE, __FILE__, __LINE__, "%s", TEXTE_ERREUR);
            TraceError(GetTracer(), ORIGINE_RE, __FILE__, __LINE__, "[Read10] result = %08x\n", resultat);
            TraceLigneEtoiles();
            return false;
        }
        offset += morceau;
        bloc[2] |= CommandBlocks::LECTURE_SUITE;
    }
    return true;
}

bool CTQScsiEmbarque::Ping()
{
    // During either download no exchange is made and the result is false, so false here does not
    // prove that the device is gone.
    if (m_bTelechargementCPU || m_bTelechargementACEX)
        return false;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "Ping()");
    return EnvoieControlTrace(Donne_Commande(eCommande::Ping).numero, 0, 0, 0, nullptr);
}

std::vector<SDeviceRecord> CTQScsiEmbarque::Donne_ListeDevices()
{
    std::lock_guard<std::mutex> verrou(g_VerrouListe);
    return g_ListeDevices;
}

void CTQScsiEmbarque::LitIdentite(const stillimage::StillImage& service, SDeviceRecord& record)
{
    std::unique_ptr<stillimage::StiDevice> device;
    bool ok = service.CreateDevice(record.strNomInterne, MODE_STATUS_ET_DONNEES, device) == S_OK_ && device;
    // Kept apart from ok because the identity request can fail after the lock was obtained, and
    // the lock must still be released.
    bool verrouille = false;
    if (ok)
        ok = verrouille = device->LockDevice(DELAI_VERROU_MS) == S_OK_;
    // Only SCSI devices are asked for their identity; on another bus a successful lock is enough
    // to mark the record accessible.
    if (ok && record.nBus == BUS_SCSI)
    {
        std::uint32_t reel = 0;
        ok = device->Escape(CommandBlocks::ESCAPE_IDENTITE, nullptr, 0, record.identite,
                            SDeviceRecord::TAILLE_IDENTITE, &reel) == S_OK_;
    }
    if (ok)
        record.bAccessible = true;
    if (verrouille)
        device->UnLockDevice();
}

CTQScsiEmbarque::HRESULT CTQScsiEmbarque::EnumereDevices(const SScannerModel* modeles, int capacite,
                                                         ZSCANScannerInfo* infos, int* nbInfos)
{
    std::unique_ptr<stillimage::StillImage> service = stillimage::StillImage::Create();
    std::vector<stillimage::StiDeviceInfo> devices;
    if (service && service->GetDeviceList(devices) == S_OK_)
    {
        std::vector<SDeviceRecord> liste;
        for (const auto& device : devices)
        {
            SDeviceRecord record;
            record.strFabricant = platform::utf16_to_utf8(device.vendorDescription);
            record.strDescription = platform::utf16_to_utf8(device.deviceDescription);
            // Filtering comes first, so devices that are not in the table are neither opened nor
            // locked.
            if (!ModeleCorrespondant(modeles, record.strFabricant, record.strDescription))
                continue;
            record.strNomLocal = platform::utf16_to_utf8(device.localName);
            record.strNomInterne = device.internalName.substr(0, SDeviceRecord::LONGUEUR_MAX_NOM_INTERNE);
            record.nBus = BusDepuisConfiguration(device.hardwareConfiguration);
            // Numbers start at 1 and count only the devices kept: the third device reported by the
            // service gets 2 if one before it was skipped.
            record.nId = static_cast<int>(liste.size()) + 1;
            LitIdentite(*service, record);
            liste.push_back(std::move(record));
        }
        // The list is built without the mutex, as LitIdentite can wait for a device, and is then
        // swapped in whole. This guard must end before Donne_ListeDevices is called, which takes
        // the same non-recursive mutex.
        std::lock_guard<std::mutex> verrou(g_VerrouListe);
        g_ListeDevices = std::move(liste);
    }

    // If the service gave no list, the one from the previous enumeration is still there and is
    // reported.
    const std::vector<SDeviceRecord> liste = Donne_ListeDevices();
    if (liste.empty())
        return E_AUCUN_SCANNER;
    if (nbInfos)
        *nbInfos = 0;
    int compte = 0;
    for (const SDeviceRecord& record : liste)
    {
        if (!infos || compte >= capacite)
            break;
        ZSCANScannerInfo& info = infos[compte];
        std::memset(info.szName, 0, sizeof info.szName);
        std::strncpy(info.szName, record.strNomLocal.c_str(), sizeof info.szName - 1);
        info.nBus = record.nBus;
        info.bReachable = record.bAccessible ? 1 : 0;
        info.nId = record.nId;
        ++compte;
    }
    // This counts the entries filled, not the devices known: five devices with a capacity of 3
    // give 3, and a null infos gives 0.
    if (nbInfos)
        *nbInfos = compte;
    return S_OK_;
}
