/*
 * Represents a folder by its path and creates, copies, moves, empties and deletes it. Copies and
 * deletions carry on after a failed entry and report it in the final result. DebutOperation must
 * run before a walk: it clears the skipped entries and fixes the root that Enumere uses to judge
 * links. Enumere takes a link only when it leads to a regular file inside that root, while
 * deletion removes links without following them. Entries left out are collected in
 * m_EntreesIgnorees, and a folder that cannot be read sets m_bDossierIllisible.
 */
#include "toolbase/Repertoire.h"

#include "MotifsFichiers.h"
#include "RepertoireEntree.h"

#include "platform/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Upper bounds on the names tried, so that a search in a crowded folder ends.
constexpr int NB_MAX_NOMS_NUMEROTES = 1000000;
constexpr int NB_NOMS_UNIQUES = 999;

// lstat sees the link itself, so a dangling link still counts as a name in use.
bool existeEntree(const std::string& chemin)
{
    struct stat info
    {
    };
    return ::lstat(chemin.c_str(), &info) == 0;
}

bool estLien(const std::string& chemin)
{
    std::string sansFin = chemin;
    // With a final '/' lstat would follow the link and describe the folder behind it.
    while (sansFin.size() > 1 && sansFin.back() == '/')
        sansFin.pop_back();
    struct stat info
    {
    };
    return ::lstat(sansFin.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Renames without replacing an existing target. The kernel makes the test and the rename in one
// step where RENAME_NOREPLACE is supported.
bool renommeSansEcraser(const std::string& source, const std::string& cible)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors can mean that the kernel or file system lacks the flag. Another error, such
    // as EEXIST, is a real refusal and must not reach the plain rename.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (existeEntree(cible))
        return false;
    return ::rename(source.c_str(), cible.c_str()) == 0;
}

// Closes the directory stream on each way out of a scope. get() is null when opendir failed, and
// copying is barred so that the stream is closed once.
class Dossier
{
  public:
    explicit Dossier(const std::string& chemin) : m_Dir(::opendir(chemin.c_str())) {}
    ~Dossier()
    {
        if (m_Dir)
            ::closedir(m_Dir);
    }
    Dossier(const Dossier&) = delete;
    Dossier& operator=(const Dossier&) = delete;
    DIR* get() const { return m_Dir; }

  private:
    DIR* m_Dir;
};

} // namespace

CRepertoire::CRepertoire(const std::string& path) : m_Chemin(platform::normalise_separators(path))
{
    // Needs m_Chemin already set. The mount point found then decides whether a final '/' belongs
    // to the name, as it does for "/", or is dropped.
    CreeLecteur();
    if (m_pLecteur && m_pLecteur->Donne_NomLecteur() != m_Chemin && m_Chemin.size() > 1 &&
        m_Chemin.back() == '/')
        m_Chemin.pop_back();
    if (m_pLecteur && m_pLecteur->Donne_NomLecteur() != m_Chemin)
    {
        struct stat info
        {
        };
        if (::stat(m_Chemin.c_str(), &info) == 0)
            m_DateChange = info.st_mtime;
    }
}

// The drive is cloned because each object owns its own. The files found and the entries skipped
// are not carried over.
CRepertoire::CRepertoire(const CRepertoire& other)
    : CPurify(other), m_Chemin(other.m_Chemin),
      m_pLecteur(other.m_pLecteur ? std::make_unique<CLecteur>(*other.m_pLecteur) : nullptr),
      m_bListeFichiers(other.m_bListeFichiers)
{
}

CRepertoire::~CRepertoire()
{
    VideTableau();
}

bool CRepertoire::CreeLecteur()
{
    m_pLecteur = std::make_unique<CLecteur>(CLecteur::PointMontagePour(m_Chemin));
    return true;
}

// Extends this object's path and returns a copy of it: "/a" with "b" gives "/a/b", and "/" with
// "b" gives "/b". An empty text or "/" adds nothing.
CRepertoire CRepertoire::operator+=(const std::string& subPath)
{
    const std::string sous = platform::normalise_separators(subPath);
    if (!sous.empty() && sous != "/")
    {
        if (sous[0] != '/' && !(m_Chemin.size() == 1 && m_Chemin[0] == '/'))
            m_Chemin += '/';
        m_Chemin += sous;
    }
    return *this;
}

bool CRepertoire::EstValide() const
{
    // Names are case-sensitive here: only the mount point itself is the drive.
    if (m_pLecteur && m_Chemin == m_pLecteur->Donne_NomLecteur() && m_pLecteur->EstValide())
        return true;
    struct stat info
    {
    };
    return ::stat(m_Chemin.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives the path relative to base: "/a/b/c" with base "/a" gives "b/c". The same folder, or one
// outside base, gives an empty text.
std::string CRepertoire::ExtraitSousRepertoire(const CRepertoire& base) const
{
    const std::string& b = base.m_Chemin;
    if (m_Chemin.size() <= b.size() || m_Chemin.compare(0, b.size(), b) != 0)
        return "";
    // Only a whole component counts: /a/bc is not below /a/b.
    if (b.back() == '/')
        return m_Chemin.substr(b.size());
    if (m_Chemin[b.size()] != '/')
        return "";
    return m_Chemin.substr(b.size() + 1);
}

bool CRepertoire::RepertoireParent()
{
    const auto pos = m_Chemin.rfind('/');
    if (pos == std::string::npos || m_Chemin == "/")
        return false;
    // "/a/b" becomes "/a" and "/a" becomes "/". Only the text changes; whether the parent exists
    // is not checked.
    m_Chemin = pos == 0 ? std::string("/") : m_Chemin.substr(0, pos);
    return true;
}

std::string CRepertoire::Donne_NomSimple(bool keepSuffix) const
{
    std::string nom = motifs_fichiers::DernierComposant(m_Chemin);
    if (keepSuffix)
        return nom;
    if (nom.empty())
        nom = m_Chemin;
    // Cuts the suffix that Donne_NomUniqueDansRepertoire adds: "photo+3" gives "photo".
    const auto plus = nom.find('+');
    return plus == std::string::npos ? nom : nom.substr(0, plus);
}

bool CRepertoire::CreeRepertoire()
{
    if (EstValide())
        return true;
    // Works up on a copy until a parent exists, then creates the missing levels on the way back. A
    // path with no parent left ends the recursion.
    CRepertoire parent(*this);
    if (parent.RepertoireParent() && !parent.EstValide() && !parent.CreeRepertoire())
        return false;
    // Another process may create the folder between the test and mkdir, so EEXIST is a success if
    // a folder is there.
    return ::mkdir(m_Chemin.c_str(), 0777) == 0 || (errno == EEXIST && EstValide());
}

// Lists the matching files first, then copies them one by one. False means at least one failed,
// was protected or could not be listed.
bool CRepertoire::CopieFichiers(CRepertoire& target, const std::string& mask, bool recursive, bool overwrite)
{
    // A missing source is no empty one: nothing of it was copied.
    if (!EstValide() || !target.CreeRepertoire())
        return false;
    RechercheFichiers(mask, recursive, e_Tri_Aucun);
    // Files of a folder that could not be read were never listed, so not copied.
    const bool listeComplete = !m_bDossierIllisible;
    // A target folder inside this tree holds files still to copy: none of them
    // is written over, whatever overwrite says.
    std::set<motifs_fichiers::Identite> sources;
    // Identities are gathered for the whole list before the first copy, so a source whose turn
    // comes later is protected too. Device and inode also recognise a file reached by another
    // path.
    for (const auto& fichier : m_Fichiers)
    {
        motifs_fichiers::Identite id;
        if (motifs_fichiers::IdentiteFichier(fichier->Donne_NomComplet(), id))
            sources.insert(id);
    }
    bool resultat = listeComplete;
    for (const auto& fichier : m_Fichiers)
    {
        std::unique_ptr<CFichier> cible;
        if (recursive)
        {
            CRepertoire dossierCible(target);
            // Rebuilds the file's place under the target: copying /a to /t puts /a/b/f in /t/b.
            dossierCible += fichier->Donne_pRepertoire()->ExtraitSousRepertoire(*this);
            dossierCible.CreeRepertoire();
            cible = std::make_unique<CFichier>(dossierCible, fichier->Donne_NomFichier().c_str());
        }
        else
        {
            cible = std::make_unique<CFichier>(target, fichier->Donne_NomFichier().c_str());
        }
        // A file already there is what the caller asked to keep, so it does not count as a
        // failure.
        if (!overwrite && cible->EstValide())
            continue;
        motifs_fichiers::Identite idCible;
        if (motifs_fichiers::IdentiteFichier(cible->Donne_NomComplet(), idCible) && sources.count(idCible))
        {
            resultat = false;
            continue;
        }
        if (!fichier->CopieFichier(*cible))
            resultat = false;
    }
    return resultat;
}

bool CRepertoire::CopieRepertoire(CRepertoire& target, const std::string& mask, bool overwrite)
{
    // Comes first because the test below needs the m_RacineParcours it sets.
    DebutOperation();
    if (!EstValide())
        return false;
    // A target inside the tree would be walked while it grows.
    const std::string cible = motifs_fichiers::CheminAbsolu(target.m_Chemin);
    // The source folder itself counts as inside, so a copy onto itself is refused too.
    if (motifs_fichiers::EstDansArbre(m_RacineParcours, cible))
        return false;
    return CopieRepertoireRecursive(m_Chemin, target.m_Chemin, mask, overwrite) && !m_bDossierIllisible;
}

// Copies sub-folders first, then the files of this level. CopieFichiers creates the target folder,
// so folders without a matching file are created as well.
bool CRepertoire::CopieRepertoireRecursive(const std::string& source, const std::string& target,
                                           const std::string& mask, bool overwrite)
{
    bool resultat = true;
    // Lists with "*" because the mask applies to files only: "*.txt" must not stop the walk from
    // entering a folder named "docs".
    for (const SEntree& entree : Enumere(source, "*"))
    {
        if (entree.dossier && !CopieRepertoireRecursive(
                                  entree.chemin, motifs_fichiers::Joint(target, entree.nom), mask, overwrite))
            resultat = false;
    }
    CRepertoire dossierSource(source);
    // Keeps the root of the whole copy. Judged against this sub-folder alone, a link to a file
    // elsewhere in the tree would be refused.
    dossierSource.m_RacineImposee = m_RacineParcours;
    CRepertoire dossierCible(target);
    if (!dossierSource.CopieFichiers(dossierCible, mask, false, overwrite) ||
        dossierSource.m_bDossierIllisible)
        resultat = false;
    // This level is listed both here and by CopieFichiers, so the same entry can be reported twice
    // and is kept once.
    for (const auto& ignoree : dossierSource.m_EntreesIgnorees)
        if (std::find(m_EntreesIgnorees.begin(), m_EntreesIgnorees.end(), ignoree) == m_EntreesIgnorees.end())
            m_EntreesIgnorees.push_back(ignoree);
    return resultat;
}

bool CRepertoire::DeplaceRepertoire(CRepertoire& target)
{
    // A rename cannot cross file systems, and m_Chemin keeps the old path afterwards.
    return renommeSansEcraser(m_Chemin, target.m_Chemin);
}

bool CRepertoire::Rename(CRepertoire& target)
{
    if (m_Chemin == target.m_Chemin)
        return false;
    return renommeSansEcraser(m_Chemin, target.m_Chemin);
}

bool CRepertoire::EffaceRepertoire()
{
    if (!EstValide())
        return false;
    DebutOperation();
    // A folder reached through a link: the link goes, what it points to stays.
    if (estLien(m_Chemin))
        return ::unlink(m_Chemin.c_str()) == 0;
    return EffaceRepertoireRecursif(m_Chemin, true);
}

bool CRepertoire::EffaceContenuRepertoire()
{
    if (!EstValide())
        return false;
    DebutOperation();
    // Opening the path would follow the link and empty the folder it leads to, so the link is
    // recorded and left alone.
    if (estLien(m_Chemin))
    {
        m_EntreesIgnorees.push_back(m_Chemin);
        return false;
    }
    return EffaceRepertoireRecursif(m_Chemin, false);
}

// Deletes what the folder holds and, with removeFolder, the folder itself. A failure is remembered
// and the remaining entries are still tried.
bool CRepertoire::EffaceRepertoireRecursif(const std::string& path, bool removeFolder)
{
    bool resultat = true;
    {
        Dossier dossier(path);
        if (!dossier.get())
            return false;
        // All names are read before the first deletion, so that removing entries does not disturb
        // readdir.
        std::vector<std::pair<std::string, bool>> entrees;
        while (const dirent* e = ::readdir(dossier.get()))
        {
            const std::string nom = e->d_name;
            if (nom == "." || nom == "..")
                continue;
            const std::string chemin = motifs_fichiers::Joint(path, nom);
            struct stat info
            {
            };
            // lstat: a link is removed as a link, never followed.
            const bool estDossier = ::lstat(chemin.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            entrees.emplace_back(chemin, estDossier);
        }
        for (const auto& [chemin, estDossier] : entrees)
        {
            if (estDossier)
            {
                // A sub-folder left non-empty is a failure of this walk too.
                if (!EffaceRepertoireRecursif(chemin, true))
                    resultat = false;
            }
            else
            {
                struct stat info
                {
                };
                // Regular files go through CFichier; links, sockets and other kinds are unlinked
                // directly.
                if (::lstat(chemin.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    CFichier fichier(chemin);
                    if (!fichier.EffaceFichier())
                        resultat = false;
                }
                else if (::unlink(chemin.c_str()) != 0)
                {
                    resultat = false;
                }
            }
        }
    }
    // The inner block has closed the directory by now. rmdir takes only an empty folder, so an
    // entry left behind makes it fail.
    if (removeFolder && ::rmdir(path.c_str()) != 0)
        resultat = false;
    return resultat;
}

// Tries the numbers from 0: "img%03d.png" gives "img000.png", then "img001.png", until a name is
// free. The name is not reserved, so another process may still take it.
std::string CRepertoire::RechercheProchainFichierLibre(const char* format)
{
    // A name of this folder only: a pattern naming another folder is refused.
    if (!format || std::strpbrk(format, "/\\"))
        return "";
    std::string nom;
    for (int n = 0; n < NB_MAX_NOMS_NUMEROTES; ++n)
    {
        // A pattern without a usable number would give the same name on each turn, so the search
        // stops at once.
        if (!motifs_fichiers::FormateIndex(format, n, nom))
            return "";
        CFichier fichier(*this, nom.c_str());
        if (!existeEntree(fichier.Donne_NomComplet()))
            return fichier.Donne_NomFichier();
    }
    return "";
}

// Tries name+0 to name+998 and returns the first one free; name+999 is the fallback and is
// returned without a test.
std::string CRepertoire::Donne_NomUniqueDansRepertoire(const std::string& name)
{
    for (int i = 0; i < NB_NOMS_UNIQUES; ++i)
    {
        const std::string candidat = name + "+" + std::to_string(i);
        if (!existeEntree(motifs_fichiers::Joint(m_Chemin, candidat)))
            return candidat;
    }
    return name + "+" + std::to_string(NB_NOMS_UNIQUES);
}

void CRepertoire::DebutOperation()
{
    m_EntreesIgnorees.clear();
    m_bDossierIllisible = false;
    // A folder handled as part of a larger copy takes the root imposed by that copy instead of its
    // own path.
    m_RacineParcours = m_RacineImposee.empty() ? motifs_fichiers::CheminAbsolu(m_Chemin) : m_RacineImposee;
    char reel[PATH_MAX];
    // Link targets are compared in resolved form, so the root must be resolved too, or a root
    // reached through a link would seem to contain none of them. If that fails, the unresolved
    // path serves.
    m_RacineReelle = ::realpath(m_RacineParcours.c_str(), reel) ? std::string(reel) : m_RacineParcours;
}

// Lists one level in the order readdir gives it. The mask applies to folders as well as files.
std::vector<CRepertoire::SEntree> CRepertoire::Enumere(const std::string& path, const std::string& mask)
{
    std::vector<SEntree> entrees;
    Dossier dossier(path);
    // Nothing may come between opening the folder and this test, as the branch reads the errno
    // left by opendir.
    if (!dossier.get())
    {
        // A folder that exists but cannot be read hides its files: say so.
        if (errno != ENOENT && errno != ENOTDIR)
        {
            m_EntreesIgnorees.push_back(path);
            m_bDossierIllisible = true;
        }
        return entrees;
    }
    while (const dirent* e = ::readdir(dossier.get()))
    {
        const std::string nom = e->d_name;
        if (nom == "." || nom == ".." || !motifs_fichiers::CorrespondMotif(mask, nom))
            continue;
        const std::string chemin = motifs_fichiers::Joint(path, nom);
        struct stat info
        {
        };
        // The entry may have vanished since readdir returned it, so it is passed over without
        // being recorded.
        if (::lstat(chemin.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
        {
            entrees.push_back({nom, chemin, true});
            continue;
        }
        if (S_ISLNK(info.st_mode))
        {
            struct stat cible
            {
            };
            char reel[PATH_MAX];
            // Folders behind links, loops, dangling links and files out of the tree are not taken.
            if (::stat(chemin.c_str(), &cible) != 0 || !S_ISREG(cible.st_mode) ||
                !::realpath(chemin.c_str(), reel) || !motifs_fichiers::EstDansArbre(m_RacineReelle, reel))
            {
                m_EntreesIgnorees.push_back(chemin);
                continue;
            }
            // Listed under the link's own path and as a file: in a tree /a, a link to /a/b/f is
            // taken and one to /etc/hosts is not.
            entrees.push_back({nom, chemin, false});
            continue;
        }
        // Pipes, sockets and devices are not files to copy, and opening a pipe could block.
        if (!S_ISREG(info.st_mode))
        {
            m_EntreesIgnorees.push_back(chemin);
            continue;
        }
        entrees.push_back({nom, chemin, false});
    }
    return entrees;
}
