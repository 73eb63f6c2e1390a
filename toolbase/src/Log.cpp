/*
 * Writes formatted text to log files that stay open or are closed after each write, according to
 * their flags. Nouveau puts logs in one mutex-guarded list that owns them; the static methods find
 * a log there by id and pass the call on. Text goes through formate and then Ecrit, which opens
 * the file when needed and lets one writer in at a time. The enabled state, the prefix and the
 * debug switch have a mutex each, so their setters need not wait while Ecrit retries an open.
 */
#include "toolbase/Log.h"

#include "toolbase/Fichier.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

namespace
{

constexpr DWORD PAUSE_OUVERTURE_MS = 10;

struct SListeLogs
{
    std::mutex verrou;
    std::vector<std::unique_ptr<CLog>> logs;
};

SListeLogs& liste()
{
    // Built on first use, so logs can be created even while other static objects are being
    // initialised.
    static SListeLogs l;
    return l;
}

std::string formate(const char* format, va_list arguments)
{
    if (!format)
        return "";
    std::vector<char> tampon(CLog::LONGUEUR_MAX_LIGNE + 1);
    const int n = std::vsnprintf(tampon.data(), tampon.size(), format, arguments);
    if (n < 0)
        return "";
    // vsnprintf returns the full length even when it cuts the text; a result 10 over the limit
    // must be brought back to what the buffer holds.
    return std::string(tampon.data(),
                       std::min<std::size_t>(static_cast<std::size_t>(n), CLog::LONGUEUR_MAX_LIGNE));
}

} // namespace

CLog::CLog(const char* file, std::uint32_t flags)
    : m_NomFichier(platform::normalise_separators(file ? file : "")), m_Flags(flags),
      m_bOutputDebug((flags & FLAG_SORTIE_DEBUG) != 0)
{
    CFichier::VerifiePathRelatifVersFichier(m_NomFichier.c_str(), true);
    if (m_Flags & FLAG_CREE_VIDE)
    {
        // Mode wb empties the file; Ecrit reopens in append mode, so later text is added after it.
        m_pFichier.reset(std::fopen(m_NomFichier.c_str(), "wb"));
        if (m_Flags & FLAG_FERME_APRES_LIGNE)
            m_pFichier.reset();
    }
}

CLog::~CLog() = default;

void CLog::AjouteChaine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string texte = formate(format, arguments);
    va_end(arguments);
    Ecrit(texte);
}

void CLog::Ecrit(const std::string& texte)
{
    std::lock_guard<std::mutex> ecriture(m_OccupeEcriture);
    {
        std::lock_guard<std::mutex> valide(m_OccupeValide);
        if (!m_bValide)
            return;
    }
    const std::uint64_t debut = GetTickCount64();
    while (!m_pFichier)
    {
        m_pFichier.reset(std::fopen(m_NomFichier.c_str(), "ab"));
        if (m_pFichier)
            break;
        // Past DELAI_OUVERTURE_MS the text is dropped. Other writers of this log wait meanwhile,
        // as m_OccupeEcriture stays held.
        if (GetTickCount64() - debut > DELAI_OUVERTURE_MS)
            return;
        Sleep(PAUSE_OUVERTURE_MS);
    }
    if (!(m_Flags & FLAG_SANS_PREFIXE))
    {
        std::lock_guard<std::mutex> prefixe(m_OccupePrefixe);
        if (m_bPrefixe)
            std::fprintf(m_pFichier.get(), "%s : ", m_Prefixe.c_str());
    }
    std::fwrite(texte.data(), 1, texte.size(), m_pFichier.get());
    std::fflush(m_pFichier.get());
    // The copy to stderr needs both the creation flag and the switch, and carries no prefix.
    if (m_Flags & FLAG_SORTIE_DEBUG)
    {
        std::lock_guard<std::mutex> debug(m_OccupeDebug);
        if (m_bOutputDebug)
        {
            std::fwrite(texte.data(), 1, texte.size(), stderr);
            std::fflush(stderr);
        }
    }
    if (m_Flags & FLAG_FERME_APRES_LIGNE)
        m_pFichier.reset();
}

void CLog::Affecte_bValide(bool valid)
{
    std::lock_guard<std::mutex> verrou(m_OccupeValide);
    m_bValide = valid;
}

void CLog::Affecte_szPrefixe(const char* prefix)
{
    std::lock_guard<std::mutex> verrou(m_OccupePrefixe);
    m_bPrefixe = prefix != nullptr;
    m_Prefixe = prefix ? prefix : "";
}

void CLog::Affecte_bOutputDebug(bool output)
{
    std::lock_guard<std::mutex> verrou(m_OccupeDebug);
    m_bOutputDebug = output;
}

CLog* CLog::Nouveau(std::uint32_t id, const char* file, std::uint32_t flags)
{
    auto log = std::make_unique<CLog>(file, flags);
    log->Affecte_Id(id);
    CLog* pointeur = log.get();
    // Taken after the log is built, so file work in the constructor does not hold up the list.
    std::lock_guard<std::mutex> verrou(liste().verrou);
    liste().logs.push_back(std::move(log));
    return pointeur;
}

// Returns the first log with this id if several share it. The pointer is used after the mutex is
// released, so Destruction must not run while another thread still works with a log.
CLog* CLog::Trouve(std::uint32_t id)
{
    std::lock_guard<std::mutex> verrou(liste().verrou);
    for (const auto& log : liste().logs)
        if (log->m_Id == id)
            return log.get();
    return nullptr;
}

void CLog::AjouteChaine(std::uint32_t id, const char* format, ...)
{
    CLog* log = Trouve(id);
    if (!log)
        return;
    va_list arguments;
    va_start(arguments, format);
    const std::string texte = formate(format, arguments);
    va_end(arguments);
    log->Ecrit(texte);
}

void CLog::Affecte_bValide(std::uint32_t id, bool valid)
{
    if (CLog* log = Trouve(id))
        log->Affecte_bValide(valid);
}

void CLog::Affecte_szPrefixe(std::uint32_t id, const char* prefix)
{
    if (CLog* log = Trouve(id))
        log->Affecte_szPrefixe(prefix);
}

void CLog::Affecte_bOutputDebug(std::uint32_t id, bool output)
{
    if (CLog* log = Trouve(id))
        log->Affecte_bOutputDebug(output);
}

void CLog::Destruction()
{
    std::vector<std::unique_ptr<CLog>> anciens;
    {
        std::lock_guard<std::mutex> verrou(liste().verrou);
        // The logs are destroyed when anciens goes out of scope, after the mutex is released.
        anciens.swap(liste().logs);
    }
}
