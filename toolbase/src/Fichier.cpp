/*
 * Holds one path and serves the file behind it: name parts, size, date, copy, rename, delete and
 * read-only state. The public constructors build the path through Init, with separators
 * normalised. Existence, size and date come from a single stat that MaJDonnees keeps, and the
 * getters go through it first. Copy and rename call Reinitialise before they test the source, so
 * that they decide on the disk's present state. Two helpers work on bare paths: one checks or
 * creates the folder part, the other computes a checksum of the last component.
 */
#include "toolbase/Fichier.h"

#include "toolbase/Repertoire.h"

#include "CopieFlux.h"
#include "MotifsFichiers.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Read-only clears the write bit for owner, group and others, while going back to writable gives
// it to the owner alone.
constexpr mode_t BITS_ECRITURE = S_IWUSR | S_IWGRP | S_IWOTH;

} // namespace

CFichier::CFichier(const std::string& path)
{
    Init(path, "");
}

CFichier::CFichier(CRepertoire& folder, const char* name)
{
    Init(folder.Donne_NomComplet(), name ? name : "");
}

CFichier::CFichier(CRepertoire& folder, const char* title, const char* extension)
{
    Init(folder.Donne_NomComplet(), std::string(title ? title : "") + "." + (extension ? extension : ""));
}

CFichier::~CFichier() = default;

// Takes the path exactly as given, without the normalising that Init does, and marks the file as
// existing without a stat.
std::unique_ptr<CFichier> CFichier::DepuisRecherche(const std::string& path)
{
    std::unique_ptr<CFichier> fichier(new CFichier());
    fichier->m_Chemin = path;
    fichier->m_bExiste = true;
    return fichier;
}

void CFichier::Init(const std::string& folder, const std::string& name)
{
    const std::string dossier = platform::normalise_separators(folder);
    const std::string nom = platform::normalise_separators(name);
    // An empty name or a lone "/" designates the folder itself. A name with a leading slash is
    // still placed under the folder: "/a" and "/b" give "/a/b", with no doubled slash when the
    // folder already ends in one.
    if (nom.empty() || nom == "/")
        m_Chemin = dossier;
    else if (nom[0] == '/')
        m_Chemin = (!dossier.empty() && dossier.back() == '/') ? dossier + nom.substr(1) : dossier + nom;
    else
        m_Chemin = motifs_fichiers::Joint(dossier, nom);
    // The cached folder object and file data belong to the previous path, so both are dropped with
    // it.
    m_pRepertoire.reset();
    m_bExiste = false;
    m_bFrais = false;
}

void CFichier::MaJDonnees()
{
    if (m_bFrais)
        return;
    // Set before the stat, so a missing file is remembered as well and is not looked up again at
    // each getter.
    m_bFrais = true;
    m_bExiste = false;
    struct stat info
    {
    };
    // stat follows links, so a link to a file counts as a file and a dangling one as absent. A
    // directory also counts as absent, with size 0 and a default date.
    if (::stat(m_Chemin.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
    {
        m_Taille = 0;
        m_DateChange = DateFichier{};
        return;
    }
    m_bExiste = true;
    m_Taille = static_cast<std::uint64_t>(info.st_size);
    m_DateChange = DateFichier(std::chrono::duration_cast<DateFichier::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

bool CFichier::EstValide()
{
    MaJDonnees();
    return m_bExiste;
}

std::uint64_t CFichier::Donne_Taille()
{
    MaJDonnees();
    return m_Taille;
}

CFichier::DateFichier CFichier::Donne_DateHeureChange()
{
    MaJDonnees();
    return m_DateChange;
}

std::string CFichier::Donne_NomFichier() const
{
    return motifs_fichiers::DernierComposant(m_Chemin);
}

std::string CFichier::Donne_NomExtension() const
{
    const std::string nom = Donne_NomFichier();
    const auto point = nom.rfind('.');
    // Without a dot the whole name is returned as the extension, and Donne_TitreFichier returns an
    // empty title. With several dots the last one splits: "a.tar.gz" gives "gz" here and "a.tar"
    // there.
    return point == std::string::npos ? nom : nom.substr(point + 1);
}

std::string CFichier::Donne_TitreFichier() const
{
    const std::string nom = Donne_NomFichier();
    const auto point = nom.rfind('.');
    return point == std::string::npos ? std::string() : nom.substr(0, point);
}

// Builds the folder on the first call and keeps ownership: the pointer dies with this object, or
// sooner when Init or ChangeExtension resets it. A path without a slash has no folder and gives
// null.
CRepertoire* CFichier::Donne_pRepertoire()
{
    if (!m_pRepertoire)
    {
        const auto pos = m_Chemin.rfind('/');
        if (pos == std::string::npos)
            return nullptr;
        // A file of the root folder keeps "/" as its folder.
        m_pRepertoire = std::make_unique<CRepertoire>(pos == 0 ? std::string("/") : m_Chemin.substr(0, pos));
    }
    return m_pRepertoire.get();
}

bool CFichier::EffaceFichier()
{
    MaJDonnees();
    // Nothing to delete counts as success. A directory is reported as absent by MaJDonnees, so it
    // also ends here, untouched.
    if (!m_bExiste)
        return true;
    Affecte_LectureSeule(false);
    return ::unlink(m_Chemin.c_str()) == 0;
}

bool CFichier::CopieFichier(CFichier& target)
{
    Reinitialise();
    MaJDonnees();
    if (!m_bExiste)
        return false;
    // An existing target gets its owner write bit back before the copy; an absent target or a link
    // is left alone.
    target.Affecte_LectureSeule(false);
    const int erreur = copie_flux::CopieFichier(m_Chemin, target.m_Chemin, nullptr, {});
    // The cause stays in errno for the caller that tells it.
    if (erreur != 0)
        errno = erreur;
    return erreur == 0;
}

bool CFichier::Rename(CFichier& target)
{
    Reinitialise();
    if (!EstValide())
        return false;
    // RENAME_NOREPLACE tests and renames in one step in the kernel, so a target created meanwhile
    // by another process is not overwritten.
    if (::renameat2(AT_FDCWD, m_Chemin.c_str(), AT_FDCWD, target.m_Chemin.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, because the lstat below can change errno and the choice between rename and
    // copy still depends on it.
    const int erreur = errno;
    if (erreur != EINVAL && erreur != ENOSYS && erreur != EXDEV)
        return false;
    // A file system without no-replace renames: test first, as closely as it allows.
    struct stat info
    {
    };
    // lstat rather than stat: a dangling link at the target still occupies the name and must block
    // the rename.
    if (::lstat(target.m_Chemin.c_str(), &info) == 0)
        return false;
    if (erreur != EXDEV)
        return ::rename(m_Chemin.c_str(), target.m_Chemin.c_str()) == 0;
    // Another file system: a file moves there as a copy, and the source goes
    // only once the copy holds all of it.
    if (copie_flux::CopieFichier(m_Chemin, target.m_Chemin, nullptr, {}) != 0)
        return false;
    struct stat source
    {
    };
    // The source is deleted only if both sizes agree. Otherwise the copy is removed and the source
    // stays where it was.
    if (::stat(m_Chemin.c_str(), &source) != 0 || ::stat(target.m_Chemin.c_str(), &info) != 0 ||
        source.st_size != info.st_size)
    {
        ::unlink(target.m_Chemin.c_str());
        return false;
    }
    ::unlink(m_Chemin.c_str());
    return true;
}

void CFichier::Affecte_LectureSeule(bool readOnly)
{
    MaJDonnees();
    if (!m_bExiste)
        return;
    struct stat info
    {
    };
    // A link's attribute is its own: the file it leads to, maybe out of the
    // tree, keeps its mode when the link is deleted or copied over.
    if (::lstat(m_Chemin.c_str(), &info) != 0 || S_ISLNK(info.st_mode))
        return;
    // For example 0666 becomes 0444 when read-only, then 0644 when writable again: group and
    // others do not recover their bit.
    const mode_t mode = readOnly ? (info.st_mode & ~BITS_ECRITURE) : (info.st_mode | S_IWUSR);
    if ((mode & 07777) != (info.st_mode & 07777))
        ::chmod(m_Chemin.c_str(), mode & 07777);
}

bool CFichier::ChangeExtension(const char* extension, bool rename)
{
    // With rename false only the path held here changes and the disk is left alone. The same holds
    // when the file does not exist.
    const std::string nouveauNom = Donne_TitreFichier() + "." + (extension ? extension : "");
    CRepertoire* dossier = Donne_pRepertoire();
    std::unique_ptr<CFichier> cible = dossier ? std::make_unique<CFichier>(*dossier, nouveauNom.c_str())
                                              : std::make_unique<CFichier>(nouveauNom);
    bool resultat = true;
    if (rename && EstValide())
        resultat = Rename(*cible);
    // After a failed rename the object still names the file that exists.
    if (resultat)
    {
        m_Chemin = cible->m_Chemin;
        m_pRepertoire.reset();
    }
    return resultat;
}

bool CFichier::VerifiePathRelatifVersFichier(const char* relativePath, bool create)
{
    if (!relativePath)
        return false;
    const std::string relatif = platform::normalise_separators(relativePath);
    const auto pos = relatif.rfind('/');
    // A bare file name has no folder part to check, so it is accepted.
    if (pos == std::string::npos)
        return true;
    std::string dossier;
    if (relatif[0] == '/')
    {
        dossier = pos == 0 ? "/" : relatif.substr(0, pos);
    }
    else
    {
        char courant[4096];
        if (!::getcwd(courant, sizeof courant))
            return false;
        CRepertoire base(courant);
        // A relative folder is resolved against the process's current directory, so the answer
        // depends on it at the time of the call.
        dossier = (base += relatif.substr(0, pos)).Donne_NomComplet();
    }
    CRepertoire repertoire(dossier);
    if (repertoire.EstValide())
        return true;
    return create && repertoire.CreeRepertoire();
}

std::uint32_t Calcul_CheckSum(const char* path, std::uint32_t seed)
{
    if (!path)
        return seed;
    std::uint32_t acc = seed;
    for (std::size_t i = std::strlen(path); i-- > 0;)
    {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c == '/' || c == '\\')
            break;
        // Each byte is XORed into one of four positions chosen by its index in the whole path, not
        // in the name. With seed 0, "ab" gives 0x6261 but "/ab" gives 0x626100.
        acc ^= static_cast<std::uint32_t>(c) << (8 * (i % 4));
    }
    return acc;
}
