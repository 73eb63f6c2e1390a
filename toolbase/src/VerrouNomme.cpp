/*
 * Implements a per-user named lock with two flock files in a private folder. Prend claims the main
 * file without waiting, then locks the second one, which EstTenuParQuelquun probes with a shared
 * lock. Both descriptors stay open while the name is held, and Libere undoes them in reverse
 * order. The files themselves stay on disk, since deleting one would let two claimants lock
 * different files under the same name.
 */
#include "VerrouNomme.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr std::size_t LONGUEUR_MAX_NOM = 200;

// A folder we may trust: a real directory (not a link), ours, closed to others.
bool dossierSur(const std::filesystem::path& dossier)
{
    struct stat info
    {
    };
    if (::lstat(dossier.c_str(), &info) != 0)
        return false;
    // Mask 077 refuses a folder that gives the group or others any permission. lstat looks at a
    // link itself, so a link fails the directory test.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// Opens (creating) a lock file without following a planted link.
int ouvrir(const std::filesystem::path& chemin)
{
    if (chemin.empty())
        return -1;
    return ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Lookers hold their shared lock only for an instant, so this wait is short.
bool verrouillerAttente(int fd, int operation)
{
    while (::flock(fd, operation) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

} // namespace

VerrouNomme::VerrouNomme(const std::string& nom) : m_Nom(nom) {}

VerrouNomme::~VerrouNomme()
{
    Libere();
}

bool VerrouNomme::Prend()
{
    if (m_fd >= 0)
        return true;
    const int fd = ouvrir(Fichier(m_Nom));
    if (fd < 0)
        return false;
    // flock belongs to the open file, not to the process, so a second object in this same process
    // is refused as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    const int fdTenu = ouvrir(FichierTenu(m_Nom));
    // Waiting is acceptable here: the main lock is already held, so no other claimant competes for
    // this file, just short looks.
    if (fdTenu < 0 || !verrouillerAttente(fdTenu, LOCK_EX))
    {
        // Undo the main lock as well, so a failed claim leaves the name free and the members at
        // -1.
        if (fdTenu >= 0)
            ::close(fdTenu);
        ::flock(fd, LOCK_UN);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_fdTenu = fdTenu;
    return true;
}

void VerrouNomme::Libere()
{
    if (m_fd < 0)
        return;
    ::flock(m_fdTenu, LOCK_UN);
    ::close(m_fdTenu);
    m_fdTenu = -1;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool VerrouNomme::EstTenuParQuelquun(const std::string& nom)
{
    // Looking creates the file when it is absent. A file that cannot be opened counts as not held.
    const int fd = ouvrir(FichierTenu(nom));
    if (fd < 0)
        return false;
    // Shared: lookers never stand in each other's way.
    const bool libre = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    if (libre)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return !libre;
}

std::filesystem::path VerrouNomme::DossierExecution()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg && dossierSur(xdg))
        return xdg;
    const std::filesystem::path dossier = "/tmp/tq4400-" + std::to_string(::getuid());
    // EEXIST is accepted because an earlier run may have made the folder; its owner and mode are
    // checked again below.
    if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return dossierSur(dossier) ? dossier : std::filesystem::path();
}

std::filesystem::path VerrouNomme::Fichier(const std::string& nom)
{
    const auto dossier = DossierExecution();
    if (dossier.empty())
        return {};
    std::string sur = "tq4400-";
    for (unsigned char c : nom)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-')
        {
            sur += static_cast<char>(c);
        }
        else
        {
            // A percent sign, two hex digits and the terminator: '/' becomes %2F. The percent sign
            // is escaped too, as %25, so an escape cannot be confused with a literal name.
            char echappe[4];
            std::snprintf(echappe, sizeof echappe, "%%%02X", c);
            sur += echappe;
        }
    }
    // File names stop at 255 bytes: a long name keeps its start and a digest of the whole.
    if (sur.size() > LONGUEUR_MAX_NOM)
    {
        // FNV-1a over the unescaped name, so long names sharing the same start still get different
        // files, barring a hash collision.
        std::uint64_t empreinte = 1469598103934665603ull;
        for (unsigned char c : nom)
            empreinte = (empreinte ^ c) * 1099511628211ull;
        char hexa[24];
        std::snprintf(hexa, sizeof hexa, "~%016llx", static_cast<unsigned long long>(empreinte));
        // The 17 characters given up are '~' and 16 hex digits, which brings the result back to
        // exactly 200 before the extension.
        sur = sur.substr(0, LONGUEUR_MAX_NOM - 17) + hexa;
    }
    return dossier / (sur + ".lock");
}

std::filesystem::path VerrouNomme::FichierTenu(const std::string& nom)
{
    auto chemin = Fichier(nom);
    // Just the final ".lock" is replaced, so dots inside the name survive: "a.b.lock" becomes
    // "a.b.tenu".
    if (!chemin.empty())
        chemin.replace_extension(".tenu");
    return chemin;
}
