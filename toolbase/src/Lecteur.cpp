/*
 * Answers questions about a volume known by its root path: its type, space, label, serial number
 * and whether it can be written to. Most queries look m_Nom up afresh through
 * CSystemeVolumes::Courant(), while the drive type is kept in m_Type after the first request.
 * Labelling and formatting first turn the mount point into a /dev/ device through Peripherique,
 * and give up when there is none.
 */
#include "toolbase/Lecteur.h"

#include "toolbase/SystemeVolumes.h"

#include "MotifsFichiers.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{

constexpr std::array<std::string_view, 2> TYPES_RAM = {"tmpfs", "ramfs"};
// Names are compared whole, so variants such as nfs and nfs4 each need an entry.
constexpr std::array<std::string_view, 12> TYPES_RESEAU = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "9p", "fuse.sshfs", "glusterfs", "davfs"};
constexpr std::array<std::string_view, 2> TYPES_OPTIQUES = {"iso9660", "udf"};
constexpr int NB_ESSAIS_NOM_TEMPORAIRE = 16;

template <std::size_t N> bool parmi(const std::array<std::string_view, N>& liste, const std::string& type)
{
    for (auto t : liste)
        if (type == t)
            return true;
    return false;
}

// The result points into the vector passed in, so callers must keep that vector alive while they
// use it. Null means nothing is mounted exactly at this point.
const CSystemeVolumes::SMontage* montagePour(const std::vector<CSystemeVolumes::SMontage>& montages,
                                             const std::string& point)
{
    // The last entry wins: a later mount hides an earlier one on the same point.
    const CSystemeVolumes::SMontage* trouve = nullptr;
    for (const auto& m : montages)
        if (m.point == point)
            trouve = &m;
    return trouve;
}

std::string nomTemporaire(const std::string& racine, unsigned essai)
{
    char nom[32];
    // Successive attempts give consecutive names, wrapping within 16 bits: a tick count ending in
    // FFFF gives TMPFFFF.tmp, then TMP0000.tmp.
    std::snprintf(nom, sizeof nom, "TMP%04X.tmp", (GetTickCount() + essai) & 0xFFFFu);
    // The root is emptied first so that the path starts with one slash, not two.
    std::string chemin = racine == "/" ? std::string() : racine;
    chemin += '/';
    chemin += nom;
    return chemin;
}

// The volume serial as Windows showed it: the first 8 hex digits of the UUID
// ("1234-ABCD" of a FAT volume reads 0x1234ABCD).
std::uint32_t numeroSerie(const std::string& uuid)
{
    std::uint32_t serie = 0;
    int chiffres = 0;
    for (char c : uuid)
    {
        if (chiffres == 8)
            break;
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        // Dashes and other characters that are not hex digits are skipped without counting towards
        // the eight.
        if (v < 0)
            continue;
        serie = (serie << 4) | static_cast<std::uint32_t>(v);
        ++chiffres;
    }
    return serie;
}

} // namespace

CLecteur::CLecteur(char letter)
{
    char nom[3] = {letter, ':', '\0'};
    m_Nom = nom;
}

CLecteur::CLecteur(const std::string& root) : m_Nom(platform::normalise_separators(root))
{
    // A trailing slash would stop the name from matching a mount point: "/mnt/usb/" is kept as
    // "/mnt/usb". The root "/" stays whole.
    if (m_Nom.size() > 1 && m_Nom.back() == '/')
        m_Nom.pop_back();
}

// The cached type is copied too, so a copy does not work it out again.
CLecteur::CLecteur(const CLecteur& other) : CPurify(other), m_Nom(other.m_Nom), m_Type(other.m_Type) {}

// The longest mount point holding the path wins. With "/home" and "/home/data" mounted,
// "/home/data/x" gives "/home/data"; if nothing longer matches, the answer is "/".
std::string CLecteur::PointMontagePour(const std::string& path)
{
    const std::string absolu = motifs_fichiers::CheminAbsolu(platform::normalise_separators(path));
    std::string meilleur = "/";
    for (const auto& m : CSystemeVolumes::Courant().Montages())
    {
        std::string point = m.point;
        while (point.size() > 1 && point.back() == '/')
            point.pop_back();
        if (point.size() > meilleur.size() && motifs_fichiers::EstDansArbre(point, absolu))
            meilleur = point;
    }
    return meilleur;
}

eTypeLecteur CLecteur::Donne_TypeLecteur()
{
    // -1 means not yet determined. Any other value is returned without looking at the mounts
    // again, eLecteurSansRacine included.
    if (m_Type != -1)
        return static_cast<eTypeLecteur>(m_Type);
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    const auto montages = systeme.Montages();
    const CSystemeVolumes::SMontage* m = montagePour(montages, m_Nom);
    // The order of the tests matters. Filesystem types that settle the answer come first, and the
    // device is queried only for /dev/ sources. Optical is tested before removable, so a drive
    // that is both is reported as eLecteurCDROM. With an empty mount list, "/" still counts as a
    // fixed drive.
    if (m_Nom.empty() || !systeme.EstRepertoire(m_Nom))
        m_Type = eLecteurSansRacine;
    else if (!m)
        m_Type = (m_Nom == "/" && montages.empty()) ? eLecteurFixe : eLecteurSansRacine;
    else if (parmi(TYPES_RAM, m->type))
        m_Type = eLecteurRAM;
    else if (parmi(TYPES_RESEAU, m->type))
        m_Type = eLecteurReseau;
    else if (parmi(TYPES_OPTIQUES, m->type) ||
             (m->source.rfind("/dev/", 0) == 0 && systeme.EstOptique(m->source)))
        m_Type = eLecteurCDROM;
    else if (m->source.rfind("/dev/", 0) == 0 && systeme.EstAmovible(m->source))
        m_Type = eLecteurAmovible;
    else
        m_Type = eLecteurFixe;
    return static_cast<eTypeLecteur>(m_Type);
}

bool CLecteur::EstValide()
{
    const eTypeLecteur type = Donne_TypeLecteur();
    return type != eLecteurInconnu && type != eLecteurSansRacine;
}

bool CLecteur::Donne_EspaceLibre(std::uint64_t& bytes)
{
    // Cleared first so that a failed query leaves 0; Donne_EspaceTotal instead leaves bytes
    // unchanged on failure.
    bytes = 0;
    CSystemeVolumes::SEspace espace;
    if (!CSystemeVolumes::Courant().Espace(m_Nom, espace))
        return false;
    bytes = espace.libre;
    return true;
}

bool CLecteur::Donne_EspaceTotal(std::uint64_t& bytes)
{
    CSystemeVolumes::SEspace espace;
    if (!CSystemeVolumes::Courant().Espace(m_Nom, espace))
        return false;
    bytes = espace.total;
    return true;
}

bool CLecteur::Donne_InfoSupportExhaustif(SInfosSupport* info)
{
    // The medium may have been changed if the drive is removable or its type is unknown, so it is
    // touched before the mounts are read.
    if (m_Type == -1 || m_Type == eLecteurAmovible)
        TestFichierPourRefreshTOC();
    CSystemeVolumes& systeme = CSystemeVolumes::Courant();
    const auto montages = systeme.Montages();
    const CSystemeVolumes::SMontage* m = montagePour(montages, m_Nom);
    CSystemeVolumes::SEspace espace;
    if (!m || !systeme.Espace(m_Nom, espace))
        return false;
    // Filled locally and copied out only at the end, so a failure leaves the caller's structure
    // alone. A null info is accepted and just tells whether the volume can be read.
    SInfosSupport lu;
    lu.m_LongueurMaxComposant = espace.longueurMaxNom;
    lu.m_FlagsSystemeFichiers = espace.flags;
    lu.m_NomSystemeFichiers = m->type;
    CSystemeVolumes::SEtiquette etiquette;
    // The label is optional: without one the call still succeeds, and the filesystem name remains
    // that of the mount. A type found with the label takes precedence.
    if (m->source.rfind("/dev/", 0) == 0 && systeme.Etiquette(m->source, etiquette))
    {
        lu.m_NomVolume = etiquette.label;
        lu.m_NumeroSerie = numeroSerie(etiquette.uuid);
        if (!etiquette.type.empty())
            lu.m_NomSystemeFichiers = etiquette.type;
    }
    if (info)
        *info = lu;
    return true;
}

bool CLecteur::Donne_InfoSupport(std::uint32_t* serial)
{
    SInfosSupport info;
    const bool ok = Donne_InfoSupportExhaustif(&info);
    // The serial is set to 0 on failure, so the caller never keeps a stale one.
    if (serial)
        *serial = ok ? info.m_NumeroSerie : 0;
    return ok;
}

bool CLecteur::Affecte_NomVolume(const std::string& label)
{
    std::string type;
    const std::string peripherique = Peripherique(&type);
    // Volumes with no /dev/ source, such as network mounts, give an empty device and are refused
    // before any label is written.
    return !peripherique.empty() && CSystemeVolumes::Courant().AffecteEtiquette(peripherique, type, label);
}

bool CLecteur::FormateLecteur()
{
    std::string type;
    const std::string peripherique = Peripherique(&type);
    // Checked before the question, so the user is not asked to confirm a format that cannot start.
    if (peripherique.empty() || !EstValide())
        return false;
    // The user names nothing: the exact device of this mount is shown and must be confirmed.
    char texte[1024];
    std::snprintf(texte, sizeof texte,
                  "Format the device %s (mounted on %s, %s)?\nEverything on it will be lost.",
                  peripherique.c_str(), m_Nom.c_str(), type.c_str());
    if (platform::message_box(texte, "FormateLecteur", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    return CSystemeVolumes::Courant().Formate(peripherique, type);
}

// A mount flagged read-only settles the matter at once. Otherwise the test creates a real file,
// because a volume mounted for writing can still refuse this user; the file is removed straight
// away.
bool CLecteur::EstLectureSeule()
{
    CSystemeVolumes::SEspace espace;
    if (CSystemeVolumes::Courant().Espace(m_Nom, espace) && (espace.flags & ST_RDONLY))
        return true;
    for (int essai = 0; essai < NB_ESSAIS_NOM_TEMPORAIRE; ++essai)
    {
        const std::string nom = nomTemporaire(m_Nom, static_cast<unsigned>(essai));
        // O_EXCL makes the call fail on an existing file, so the unlink below removes only a file
        // created here.
        const int fd = ::open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            ::fsync(fd);
            ::close(fd);
            ::unlink(nom.c_str());
            return false;
        }
        // Only a name already taken is worth another attempt. Other errors, such as EACCES, count
        // as read-only, and so do sixteen collisions in a row.
        if (errno != EEXIST)
            return true;
    }
    return true;
}

void CLecteur::TestFichierPourRefreshTOC()
{
    // Touching the medium makes a changed one show; the answer itself is not needed.
    ::access(nomTemporaire(m_Nom, 0).c_str(), F_OK);
}

std::string CLecteur::Peripherique(std::string* type) const
{
    const auto montages = CSystemeVolumes::Courant().Montages();
    const CSystemeVolumes::SMontage* m = montagePour(montages, m_Nom);
    // Only sources under /dev/ are returned; for anything else the result is empty and type is not
    // written.
    if (!m || m->source.rfind("/dev/", 0) != 0)
        return "";
    if (type)
        *type = m->type;
    return m->source;
}
