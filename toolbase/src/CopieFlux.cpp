#include "CopieFlux.h"

#include "platform/durable_file.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace copie_flux
{

namespace
{

constexpr std::size_t TAILLE_BLOC = 1u << 20;

bool ecrireTout(int fd, const char* p, std::size_t n, off_t position)
{
    while (n > 0)
    {
        const ssize_t e = ::pwrite(fd, p, n, position);
        if (e < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += e;
        n -= static_cast<std::size_t>(e);
        position += e;
    }
    return true;
}

bool annule(const std::atomic<bool>* annuler)
{
    return annuler && annuler->load();
}

// Copies [debut, fin) of the source; false with errno set. The source is read through the reads a test may
// replace (platform's ReadSteps). One that ends inside the zone shrank while being copied: EIO, as a whole
// read that ends short of the file's size is.
bool copieZone(int in, int out, off_t debut, off_t fin, std::vector<char>& tampon, std::uint64_t taille,
               const std::atomic<bool>* annuler, const Progression& progression)
{
    if (::lseek(in, debut, SEEK_SET) != debut)
        return false;
    off_t position = debut;
    while (position < fin)
    {
        if (annule(annuler))
        {
            errno = ECANCELED;
            return false;
        }
        const auto voulu = static_cast<std::size_t>(std::min<off_t>(fin - position, off_t(tampon.size())));
        errno = 0;
        const ssize_t lu = platform::current_read_steps().read(in, tampon.data(), voulu);
        if (lu < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == 0)
                errno = EIO;
            return false;
        }
        if (lu == 0)
        {
            errno = EIO; // the source ends before its size
            return false;
        }
        if (!ecrireTout(out, tampon.data(), static_cast<std::size_t>(lu), position))
            return false;
        position += lu;
        // The end of the file is reported once, after the last hole.
        if (progression && static_cast<std::uint64_t>(position) < taille &&
            !progression(false, static_cast<std::uint64_t>(position), taille))
        {
            errno = ECANCELED;
            return false;
        }
    }
    return true;
}

int copieContenu(int in, int out, std::uint64_t taille, const std::atomic<bool>* annuler,
                 const Progression& progression)
{
    std::vector<char> tampon(TAILLE_BLOC);
    const auto fin = static_cast<off_t>(taille);
    off_t position = 0;
    while (position < fin)
    {
        off_t donnees = ::lseek(in, position, SEEK_DATA);
        if (donnees < 0)
        {
            if (errno == ENXIO)
                break;          // only a hole remains
            donnees = position; // no hole support: copy everything
        }
        off_t trou = ::lseek(in, donnees, SEEK_HOLE);
        if (trou <= donnees || trou > fin)
            trou = fin;
        if (!copieZone(in, out, donnees, trou, tampon, taille, annuler, progression))
            return errno ? errno : EIO;
        position = trou;
    }
    // A source that shrank past the last data, or grew, is no longer the file whose size was copied.
    struct stat apres
    {
    };
    if (::fstat(in, &apres) != 0)
        return errno;
    if (static_cast<std::uint64_t>(apres.st_size) != taille)
        return EIO;
    if (::ftruncate(out, fin) != 0)
        return errno;
    // On the disk before the copy takes the target's name and says it is whole.
    if (::fsync(out) != 0)
        return errno;
    if (progression && !progression(false, taille, taille))
        return ECANCELED;
    return 0;
}

} // namespace

int CopieFichier(const std::string& source, const std::string& cible, const std::atomic<bool>* annuler,
                 const Progression& progression)
{
    // Non-blocking: opening a pipe would otherwise wait for a writer forever.
    platform::UniqueFd in(platform::current_read_steps().open(source));
    if (in.get() < 0)
        return errno;
    struct stat infoSource
    {
    };
    if (::fstat(in.get(), &infoSource) != 0)
        return errno;
    if (S_ISDIR(infoSource.st_mode))
        return EISDIR;
    if (!S_ISREG(infoSource.st_mode))
        return EINVAL;
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
    struct stat infoCible
    {
    };
    // Truncating the target would destroy the source when both are one file.
    if (::stat(cible.c_str(), &infoCible) == 0)
    {
        if (infoCible.st_dev == infoSource.st_dev && infoCible.st_ino == infoSource.st_ino)
            return EINVAL;
        if (S_ISDIR(infoCible.st_mode))
            return EISDIR;
    }
    const auto taille = static_cast<std::uint64_t>(infoSource.st_size);
    if (progression && !progression(true, 0, taille))
        return ECANCELED;
    if (annule(annuler))
        return ECANCELED;
    // Written beside the target and renamed over it: a failed or cancelled copy
    // leaves an existing target as it was.
    // A short name of its own in the target's folder, so a target whose name is
    // as long as the file system allows still has room for it.
    const auto separateur = cible.rfind('/');
    std::string temporaire =
        (separateur == std::string::npos ? std::string() : cible.substr(0, separateur + 1)) + ".tq~XXXXXX";
    platform::UniqueFd out(::mkostemp(temporaire.data(), O_CLOEXEC));
    if (out.get() < 0)
        return errno;
    int erreur = 0;
    if (::fchmod(out.get(), infoSource.st_mode & 0777) != 0)
        erreur = errno;
    if (erreur == 0)
        erreur = copieContenu(in.get(), out.get(), taille, annuler, progression);
    if (out.close() != 0 && erreur == 0)
        erreur = errno;
    if (erreur == 0 && ::rename(temporaire.c_str(), cible.c_str()) != 0)
        erreur = errno;
    if (erreur != 0)
    {
        ::unlink(temporaire.c_str());
        return erreur;
    }
    // The new name reaches the disk too where the file system flushes folders; the file itself already has.
    platform::sync_folder(separateur == std::string::npos ? std::string(".")
                                                          : cible.substr(0, separateur + 1));
    return 0;
}

} // namespace copie_flux
