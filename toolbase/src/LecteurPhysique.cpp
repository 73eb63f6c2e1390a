/*
 * Opens a drive's device through CSystemeVolumes, locks it and sends it commands to eject, load,
 * dismount or query the medium. Two handles, each -1 while closed, are the shared state: m_Handle
 * carries commands and m_HandleVerrou holds the lock. Single commands go through CommandeSimple,
 * which opens the device when needed, sends through EnvoiCommandeDevice and closes what it opened
 * unless a lock is held. ChangeSupport keeps one handle open across lock, operation and unlock.
 * With m_bFiltre set, the device is not opened and Verouiller refuses.
 */
#include "toolbase/LecteurPhysique.h"

#include "platform/clock.h"

namespace
{

constexpr int NB_ESSAIS_OUVERTURE = 5;
constexpr DWORD PAUSE_VERROU_MS = 10;

} // namespace

CLecteurPhysique::CLecteurPhysique(const std::string& root, bool filter) : CLecteur(root)
{
    Init(filter);
}

CLecteurPhysique::CLecteurPhysique(const CLecteur& drive, bool filter) : CLecteur(drive)
{
    Init(filter);
}

// Takes over the drive name alone. Each object opens and closes its own handles, since a shared
// one would be closed twice by the two destructors.
CLecteurPhysique::CLecteurPhysique(const CLecteurPhysique& other, bool filter)
    : CLecteur(other.Donne_NomLecteur())
{
    Init(filter);
}

CLecteurPhysique::CLecteurPhysique(const CLecteurPhysique& other) : CLecteur(other.Donne_NomLecteur())
{
    Init(true);
}

CLecteurPhysique::~CLecteurPhysique()
{
    LibererHandle();
}

// Marks both handles closed without closing anything, so it belongs in constructors only; called
// later it would leak open handles.
void CLecteurPhysique::Init(bool filter)
{
    m_Handle = -1;
    m_HandleVerrou = -1;
    m_Delai = DELAI_PERSISTANCE_DEFAUT;
    m_bFiltre = filter;
}

void CLecteurPhysique::LibererHandle()
{
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    // As with a Windows volume handle, closing the device also ends its lock.
    if (m_HandleVerrou >= 0)
        systeme.Ferme(m_HandleVerrou);
    if (m_Handle >= 0)
        systeme.Ferme(m_Handle);
    // Back to -1 so that a second call, such as the destructor's after ChangeSupport, closes
    // nothing twice.
    m_HandleVerrou = -1;
    m_Handle = -1;
}

bool CLecteurPhysique::BranchementDevice()
{
    if (m_Handle >= 0)
        return true;
    // EstCommandeNecessaire answers false, so a filtered drive reports success here with m_Handle
    // still -1; callers must test the handle as well as the result.
    if (m_bFiltre && !EstCommandeNecessaire(0))
        return true;
    const std::string peripherique = Peripherique();
    if (peripherique.empty())
        return false;
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    for (int essai = 0; essai < NB_ESSAIS_OUVERTURE; ++essai)
    {
        const int h = systeme.Ouvre(peripherique, AccesSelonTypeLecteur(), false);
        if (h >= 0)
            m_Handle = h;
        // Ouvre returns a handle or a negated error code: -13 becomes 13, GestionErreurs answers
        // false and the loop tries again, five times in all without a pause.
        if (GestionErreurs(h < 0 ? -h : 0))
            break;
    }
    return m_Handle >= 0;
}

bool CLecteurPhysique::EnvoiCommandeDevice(eCommande code)
{
    if (m_Handle < 0 || !EstValide())
        return false;
    // Codes are shifted by one because 0 stands for opening the device.
    if (m_bFiltre && !EstCommandeNecessaire(static_cast<int>(code) + 1))
        return true;
    return GestionErreurs(CSystemeVolumes::Courant().Commande(m_Handle, code));
}

bool CLecteurPhysique::EstCommandeNecessaire(int code)
{
    if (code != 0)
        Donne_TypeLecteur();
    return false;
}

bool CLecteurPhysique::AccesSelonTypeLecteur()
{
    const eTypeLecteur type = Donne_TypeLecteur();
    return type != eLecteurAmovible && type != eLecteurCDROM;
}

bool CLecteurPhysique::GestionErreurs(int erreur)
{
    return erreur == 0;
}

bool CLecteurPhysique::CommandeSimple(eCommande code)
{
    if (!EstValide())
        return false;
    bool ouvertIci = false;
    if (m_Handle < 0)
    {
        if (!BranchementDevice())
            return false;
        ouvertIci = m_Handle >= 0;
    }
    const bool resultat = EnvoiCommandeDevice(code);
    // LibererHandle closes the lock handle too, so while a lock is held the device stays open.
    if (ouvertIci && m_HandleVerrou < 0)
        LibererHandle();
    return resultat;
}

bool CLecteurPhysique::Ejecter()
{
    return CommandeSimple(eCommande::EjecteSupport);
}

bool CLecteurPhysique::Mount()
{
    return CommandeSimple(eCommande::ChargeSupport);
}

bool CLecteurPhysique::Dismount()
{
    return CommandeSimple(eCommande::Demonte);
}

bool CLecteurPhysique::PreventMediaRemoval()
{
    return CommandeSimple(eCommande::AutoriseRetrait);
}

bool CLecteurPhysique::PartitionInfos()
{
    return CommandeSimple(eCommande::InfosPartition);
}

bool CLecteurPhysique::Verouiller()
{
    if (!EstValide() || m_bFiltre)
        return false;
    if (m_HandleVerrou >= 0)
        return true;
    const std::string peripherique = Peripherique();
    if (peripherique.empty())
        return false;
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    const std::uint64_t debut = GetTickCount64();
    for (;;)
    {
        const int h = systeme.Ouvre(peripherique, AccesSelonTypeLecteur(), true);
        if (h >= 0)
        {
            m_HandleVerrou = h;
            return true;
        }
        // The limit is tested after a failed try, so at least one attempt is made. With m_Delai at
        // 25, tries fall near 0, 10, 20 and 30 ms, and the last one gives up.
        if (m_Delai != DELAI_SANS_LIMITE && GetTickCount64() - debut > m_Delai)
            return false;
        Sleep(PAUSE_VERROU_MS);
    }
}

bool CLecteurPhysique::DeVerouiller()
{
    if (!EstValide() || m_bFiltre || m_HandleVerrou < 0)
        return false;
    CSystemeVolumes::Courant().Ferme(m_HandleVerrou);
    m_HandleVerrou = -1;
    return true;
}

bool CLecteurPhysique::EstMediaPresent()
{
    if (!EstValide())
        return false;
    bool ouvertIci = false;
    if (m_Handle < 0)
    {
        if (!BranchementDevice())
            return false;
        ouvertIci = m_Handle >= 0;
    }
    const bool verrou = Verouiller();
    const bool present = EnvoiCommandeDevice(eCommande::VerifieSupport);
    const bool deverrou = DeVerouiller();
    if (ouvertIci)
        LibererHandle();
    return verrou && present && deverrou;
}

bool CLecteurPhysique::Charger()
{
    return ChangeSupport(&CLecteurPhysique::Mount);
}

bool CLecteurPhysique::Decharger()
{
    return ChangeSupport(&CLecteurPhysique::Dismount);
}

// Mounting and dismounting run under the drive's lock, which is given back only on success.
bool CLecteurPhysique::ChangeSupport(bool (CLecteurPhysique::*operation)())
{
    if (!BranchementDevice())
        return false;
    bool ok = Verouiller() && (this->*operation)();
    PreventMediaRemoval();
    if (ok)
        ok = DeVerouiller();
    // Closes the lock handle as well, so a failed operation does not leave the drive locked.
    LibererHandle();
    return ok;
}

bool CLecteurPhysique::RefreshTOC()
{
    // Stored one by one so that a failed step does not keep the next from running; && between the
    // calls would stop at the first failure.
    const bool decharge = Decharger();
    const bool charge = Charger();
    const bool partition = PartitionInfos();
    return decharge && charge && partition;
}
