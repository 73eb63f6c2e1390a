/*
 * Keeps a text file of bounded length to which lines are added at the end or at the start. Each
 * addition reads the whole file, drops the oldest line when the limit is reached, and writes the
 * result to a neighbouring temporary file that is renamed over the original. System errors are
 * shown in a message box by Erreur, whose false result the caller returns directly.
 */
#include "toolbase/FileFIFO.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/system_text.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

bool litTout(int fd, std::string& contenu)
{
    char tampon[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n < 0)
        {
            // A signal can interrupt the call before any byte is read; that is a reason to retry,
            // not a failure.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        contenu.append(tampon, static_cast<std::size_t>(n));
    }
}

bool ecritTout(int fd, const std::string& texte)
{
    std::size_t fait = 0;
    while (fait < texte.size())
    {
        const ssize_t n = ::write(fd, texte.data() + fait, texte.size() - fait);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may accept only part of the text, so the loop resumes after the bytes already
        // taken.
        fait += static_cast<std::size_t>(n);
    }
    return true;
}

// Cuts at a byte count without splitting a UTF-8 character.
std::string coupe(const char* ligne, std::size_t maximum)
{
    std::string texte = ligne ? ligne : "";
    if (texte.size() <= maximum)
        return texte;
    std::size_t fin = maximum;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to its first byte.
    // Cutting "é" (C3 A9) at 1 gives an empty text rather than a lone C3.
    while (fin > 0 && (static_cast<unsigned char>(texte[fin]) & 0xC0) == 0x80)
        --fin;
    return texte.substr(0, fin);
}

} // namespace

// A null or empty separator becomes CR LF, since Ajoute needs a first character to search for.
CFileFIFO::CFileFIFO(const char* fileName, int maximum, const char* separator)
    : m_NomFichier(platform::normalise_separators(fileName ? fileName : "")),
      m_Separateur(separator && *separator ? separator : "\r\n"), m_Maximum(maximum)
{
}

bool CFileFIFO::Erreur(int erreur)
{
    platform::message_box(platform::system_text(erreur), "", MB_OK);
    return false;
}

bool CFileFIFO::Ajoute(const char* line)
{
    if (m_NomFichier.empty())
        return Erreur(ENOENT);
    std::string contenu;
    mode_t droits = 0644;
    {
        platform::UniqueFd fd(::open(m_NomFichier.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
        if (fd.get() < 0)
            return Erreur(errno);
        struct stat info
        {
        };
        // The rename replaces the file, so its permissions are carried over to the temporary file.
        if (::fstat(fd.get(), &info) == 0)
            droits = info.st_mode & 07777;
        if (!litTout(fd.get(), contenu))
            return Erreur(errno);
    }

    // A line ends at each occurrence of the separator's first character.
    std::vector<std::size_t> fins;
    for (std::size_t pos = contenu.find(m_Separateur[0]); pos != std::string::npos;)
    {
        fins.push_back(pos);
        const std::size_t suite = pos + m_Separateur.size();
        pos = suite < contenu.size() ? contenu.find(m_Separateur[0], suite) : std::string::npos;
    }
    // One line at most goes per call, so lowering the maximum does not shrink a longer file; it
    // merely stops growing.
    if (!fins.empty() && static_cast<long long>(fins.size()) >= m_Maximum)
    {
        // Newest first means the oldest line is last. With "A\r\nB\r\nC\r\n" the ends are 1, 4 and
        // 7, and the text is cut from 4 + 2 = 6, which leaves A and B.
        if (m_bAjouteDebut)
            contenu.erase(
                fins.size() >= 2 ? std::min(contenu.size(), fins[fins.size() - 2] + m_Separateur.size()) : 0);
        else
            contenu.erase(0, std::min(contenu.size(), fins[0] + m_Separateur.size()));
    }

    const std::string nouvelle = coupe(line, LONGUEUR_MAX_LIGNE);
    const std::string texte =
        m_bAjouteDebut ? nouvelle + m_Separateur + contenu : contenu + nouvelle + m_Separateur;

    // Written beside and renamed over: a full disk leaves the old lines in place.
    const std::string temporaire = m_NomFichier + ".tmp~";
    {
        platform::UniqueFd fd(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, droits));
        if (fd.get() < 0)
            return Erreur(errno);
        // The data must have reached the disk before the rename, and close can report a late write
        // error, so both results are tested.
        if (!ecritTout(fd.get(), texte) || ::fsync(fd.get()) != 0 || fd.close() != 0)
        {
            // Saved before unlink, which may change errno.
            const int erreur = errno;
            ::unlink(temporaire.c_str());
            return Erreur(erreur);
        }
    }
    if (::rename(temporaire.c_str(), m_NomFichier.c_str()) != 0)
    {
        const int erreur = errno;
        ::unlink(temporaire.c_str());
        return Erreur(erreur);
    }
    return true;
}
