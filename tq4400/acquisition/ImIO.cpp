/*
 * Encodes 24-bit bitmaps to JPEG in memory with TurboJPEG and writes encoded buffers to disk.
 * BuildBufJPG sizes its buffer with TailleMaxJPG and holds a process-wide lock while it encodes;
 * SauveBuffer writes a temporary file and renames it once the data are on disk. SauveJpeg chains
 * the two, and failures come back as null or false after being logged.
 */
#include "acquisition/ImIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/NomsImages.h"
#include "toolbase/CauseFichier.h"

namespace
{

constexpr const char* ORIGINE = "CImIO";

// One encoding at a time in the whole process.
std::mutex& VerrouEncodeur()
{
    // Built on first use, which C++ makes thread-safe, so it does not depend on the order of
    // static initialisation.
    static std::mutex verrou;
    return verrou;
}

// Lets a unique_ptr own the TurboJPEG handle, so every return path destroys it.
struct LibereCompresseur
{
    void operator()(void* handle) const { tjDestroy(handle); }
};

// Returns false in all cases so that callers can log and fail in one statement.
bool EchecFichier(const std::string& chemin, int erreur)
{
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CFileStatus Status failed on %s (%s)",
               chemin.c_str(), cause_fichier::Texte(cause_fichier::DepuisErrno(erreur)));
    return false;
}

// write may take only part of the data, so the loop goes on from where it stopped: 65536 of 100000
// bytes written leaves 34464. An interrupted call is retried, any other error is handed back in
// erreur.
bool EcritTout(int fd, const std::uint8_t* donnees, std::size_t taille, int& erreur)
{
    while (taille > 0)
    {
        const ssize_t ecrits = ::write(fd, donnees, taille);
        if (ecrits < 0)
        {
            if (errno == EINTR)
                continue;
            erreur = errno;
            return false;
        }
        donnees += ecrits;
        taille -= static_cast<std::size_t>(ecrits);
    }
    return true;
}

} // namespace

std::size_t CImIO::TailleMaxJPG(int largeur, int hauteur)
{
    if (largeur <= 0 || hauteur <= 0)
        return 0;
    // The subsampling must be the one given to tjCompress2, or the bound would not cover its
    // output. tjBufSize reports an error as -1 cast to unsigned, turned here into 0.
    const unsigned long taille = tjBufSize(largeur, hauteur, TJSAMP_420);
    return taille == static_cast<unsigned long>(-1) ? 0 : static_cast<std::size_t>(taille);
}

CReserveBuffers::Buffer CImIO::BuildBufJPG(const CDib* dib, int qualite, int ordreCouleur,
                                           CReserveBuffers* reserve)
{
    if (!dib)
        return nullptr;
    std::lock_guard<std::mutex> verrou(VerrouEncodeur());

    const int largeur = static_cast<int>(dib->Width());
    const int hauteur = static_cast<int>(std::abs(dib->Height()));
    int formatPixel = -1;
    if (ordreCouleur == IMIO_COULEUR_BGR)
        formatPixel = TJPF_BGR;
    else if (ordreCouleur == IMIO_COULEUR_RGB)
        formatPixel = TJPF_RGB;

    // An unknown colour order has left formatPixel at -1 and is refused here with the unusable
    // bitmaps.
    if (formatPixel < 0 || dib->BitCount() != 24 || largeur <= 0 || hauteur <= 0 || !dib->GetBits())
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Can't write image\n");
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Error during the JPEG creation\n");
        return nullptr;
    }

    std::unique_ptr<void, LibereCompresseur> compresseur(tjInitCompress());
    if (!compresseur)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Can't initialize JPEG library\n");
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Error during the JPEG creation\n");
        return nullptr;
    }

    // Encoded straight into the buffer, sized for the codec's worst case, so a photo that compresses
    // badly is never lost to it. The file starts with the picture's top row: the last one in memory
    // of a bottom-up bitmap, the first of a top-down one.
    const std::size_t capacite = TailleMaxJPG(largeur, hauteur);
    CReserveBuffers::Buffer buffer;
    try
    {
        // The reserve takes a 32-bit size, so a larger bound is treated like a failed allocation
        // and shares its handler.
        if (capacite == 0 || capacite > UINT32_MAX)
            throw std::bad_alloc();
        buffer = CReserveBuffers::Prend(reserve, static_cast<std::uint32_t>(capacite));
    }
    catch (const std::bad_alloc&)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Error during the JPEG creation\n");
        return nullptr;
    }
    unsigned char* sortie = buffer->Donne_Donnees();
    unsigned long tailleSortie = static_cast<unsigned long>(capacite);
    // TJFLAG_NOREALLOC makes the codec write into this buffer and never replace it, which is why
    // the capacity must be the worst case. A positive height means a bottom-up bitmap.
    const int drapeaux = TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC | (dib->Height() > 0 ? TJFLAG_BOTTOMUP : 0);
    const int resultat =
        tjCompress2(compresseur.get(), dib->GetBits(), largeur, static_cast<int>(dib->Pitch()), hauteur,
                    formatPixel, &sortie, &tailleSortie, TJSAMP_420, std::clamp(qualite, 1, 100), drapeaux);
    if (resultat != 0 || sortie != buffer->Donne_Donnees() || tailleSortie == 0 || tailleSortie > capacite)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Can't write image\n");
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s\n", tjGetErrorStr2(compresseur.get()));
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Error during the JPEG creation\n");
        return nullptr;
    }
    // Passes on the encoded length, not the capacity reserved above.
    CReserveBuffers::Montre(buffer, static_cast<std::uint32_t>(tailleSortie));
    return buffer;
}

bool CImIO::SauveBuffer(const std::string& chemin, const CBufferOctets* buffer)
{
    if (!buffer || chemin.empty())
        return EchecFichier(chemin, ENOENT);

    // Same folder as the target, so the rename stays within one file system and replaces the file
    // in one step. mkstemp fills in the name in place, hence the writable data().
    std::string temporaire = chemin + noms_images::SUFFIXE_TEMPORAIRE;
    const int fd = ::mkstemp(temporaire.data());
    if (fd < 0)
        return EchecFichier(chemin, errno);

    int erreur = 0;
    bool ecrit = EcritTout(fd, buffer->Donne_Donnees(), buffer->Donne_Taille(), erreur);
    // The data must reach the disk before the rename, or a power cut could leave the final name on
    // an incomplete file.
    if (ecrit && ::fsync(fd) != 0)
    {
        erreur = errno;
        ecrit = false;
    }
    // Readable by others like any file the program creates.
    ::fchmod(fd, 0644);
    // The file is closed even after a failed write, but its error is kept only when nothing failed
    // earlier, so the log shows the first cause.
    if (::close(fd) != 0 && ecrit)
    {
        erreur = errno;
        ecrit = false;
    }
    if (ecrit && ::rename(temporaire.c_str(), chemin.c_str()) != 0)
    {
        erreur = errno;
        ecrit = false;
    }
    if (!ecrit)
    {
        ::unlink(temporaire.c_str());
        return EchecFichier(chemin, erreur);
    }
    return true;
}

bool CImIO::SauveJpeg(const std::string& chemin, const CDib* dib, int qualite, int ordreCouleur)
{
    const CReserveBuffers::Buffer buffer = BuildBufJPG(dib, qualite, ordreCouleur);
    return buffer && SauveBuffer(chemin, buffer.get());
}
