/*
 * Appends one text, optionally dated, to a log file and closes it again. An oversized file is
 * deleted first, then the text is written under an exclusive lock; failures are silent and the
 * text is lost. The path must lead to an existing folder, since open creates only the file.
 */
#include "toolbase/LogFichier.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr std::uint64_t OCTETS_PAR_MO = 1048576u;
constexpr std::uint64_t TAILLE_LIMITE_ABSOLUE = 4ull * 1024 * 1024 * 1024;

// The station's default date and time form, fixed here so logs do not follow
// whatever locale the machine runs with.
std::string dateHeureLocale()
{
    const std::tm t = platform::local_time();
    char buffer[80];
    // tm_mon counts from 0 and tm_year from 1900, so 2 and 124 print as 03 and 2024.
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

std::string construireLigne(const char* text, bool bDate)
{
    std::string brut;
    if (bDate)
        brut = dateHeureLocale() + " ";
    brut += text ? text : "";
    // The text gets a final line feed if it has none, and each feed then gets a carriage return:
    // a\nb is written as a\r\nb\r\n.
    if (brut.empty() || brut.back() != '\n')
        brut += '\n';
    std::string ligne;
    ligne.reserve(brut.size() + 8);
    for (char c : brut)
    {
        if (c == '\n')
            ligne += '\r';
        ligne += c;
    }
    return ligne;
}

void supprimerSiTropGros(const std::string& chemin, int nTailleMaxMo)
{
    struct stat info
    {
    };
    if (::stat(chemin.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const auto taille = static_cast<std::uint64_t>(info.st_size);
    // Whole megabytes are compared: with a limit of 5, a file of 5.9 is kept and one of 6 is
    // removed. The signed comparison makes a negative limit remove even an empty file.
    const auto mo = taille / OCTETS_PAR_MO;
    if (taille >= TAILLE_LIMITE_ABSOLUE ||
        static_cast<std::int64_t>(mo) > static_cast<std::int64_t>(nTailleMaxMo))
        ::unlink(chemin.c_str());
}

bool ecrireTout(int fd, const std::string& ligne)
{
    const char* p = ligne.data();
    std::size_t reste = ligne.size();
    while (reste > 0)
    {
        // write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, reste);
        if (n < 0)
            return false;
        p += n;
        reste -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

void LogFichier(const char* file, const char* text, bool bDate, int nTailleMaxMo)
{
    if (!file || !*file)
        return;
    try
    {
        const std::string chemin = platform::normalise_separators(file);
        // Built before open, so that an exception here cannot leave a descriptor open.
        const std::string ligne = construireLigne(text, bDate);
        supprimerSiTropGros(chemin, nTailleMaxMo);
        const int fd = ::open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // Concurrent writers wait their turn instead of losing their line.
        if (::flock(fd, LOCK_EX) == 0)
        {
            ecrireTout(fd, ligne);
            ::flock(fd, LOCK_UN);
        }
        ::close(fd);
    }
    catch (...)
    {
        // A log line is never worth an exception in the caller.
    }
}

void LogFichier(const std::string& file, const std::string& text, bool bDate, int nTailleMaxMo)
{
    // Passing c_str ends the text at its first null character.
    LogFichier(file.c_str(), text.c_str(), bDate, nTailleMaxMo);
}
