#include "runtime/Tracer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/thread.h"
#include "runtime/TracerEntry.h"
#include "runtime/TracerExclusions.h"
#include "runtime/TracerQueue.h"
#include "runtime/TracerTextes.h"
#include "runtime/TracerThread.h"
#include "toolbase/CauseFichier.h"
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

namespace fs = std::filesystem;

namespace
{

constexpr const char* ORIGINE = "Tracer";
constexpr const char* SECTION = "Tracer";
constexpr int INDEX_MAX = 99999;
constexpr int LONGUEUR_SEPARATEUR = 87;

std::atomic<CTracer*> g_pTracerCourant{nullptr};
// Widest "file(line):" prefix of the module, to align the header columns.
std::atomic<int> g_nLargeurPrefixe{0};

std::tm HeureLocale()
{
    return platform::local_time();
}

// Relative names are taken under the data root, whatever their separators.
std::string CheminSousRacine(const std::string& name)
{
    const std::string normalised = platform::normalise_separators(name);
    fs::path path(normalised);
    if (path.is_absolute())
        return path.lexically_normal().string();
    return (platform::data_root() / path).lexically_normal().string();
}

std::string NomProgramme()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty())
        return "tq4400";
    return exe.stem().string();
}

void TraceNiveauV(int level, CTracer* tracer, const char* origin, const char* file, int line,
                  const char* format, va_list args)
{
    if (!tracer)
        return;
    if (level != TRACE_CONFIG && tracer->EstLxVersion())
        return;
    tracer->AjouteEntree(level, origin, file, line, format, args);
}

} // namespace

CTracer* GetTracer()
{
    return g_pTracerCourant.load();
}

CTracer* SetTracer(CTracer* tracer)
{
    g_pTracerCourant.store(tracer);
    return tracer;
}

#define TQ_TRACE_NIVEAU(name, level)                                                                         \
    void name(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)      \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        TraceNiveauV(level, tracer, origin, file, line, format, args);                                       \
        va_end(args);                                                                                        \
    }

TQ_TRACE_NIVEAU(TraceConfig, TRACE_CONFIG)
TQ_TRACE_NIVEAU(TraceInfo, TRACE_INFO)
TQ_TRACE_NIVEAU(TraceDebug, TRACE_DEBUG)
TQ_TRACE_NIVEAU(TraceWarning, TRACE_WARNING)
TQ_TRACE_NIVEAU(TraceError, TRACE_ERROR)
TQ_TRACE_NIVEAU(TraceAbort, TRACE_ABORT)

#undef TQ_TRACE_NIVEAU

void TraceNiveau(int level, CTracer* tracer, const char* origin, const char* file, int line,
                 const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceNiveauV(level, tracer, origin, file, line, format, args);
    va_end(args);
}

CTracer::CTracer(const char* baseName, const char* settingsFile, bool writerThread, bool reserved,
                 int filesKept, int maxFileSize)
    : m_strBase(baseName ? baseName : ""), m_strFichierIni(settingsFile ? settingsFile : ""),
      m_bThread(writerThread), m_bReserve(reserved), m_nFichiersGardes(std::max(filesKept, 2)),
      m_nTailleMax(maxFileSize)
{
    std::lock_guard lock(m_Verrou);
    // Entries raised while the first file is chosen (a failed deletion) need a ring already.
    m_pQueue = std::make_unique<CTracerQueue>(CTracerQueue::CAPACITE_MAX);
    OuvreFichier();
    if (m_bShowDebug)
    {
        auto ring = std::make_unique<CTracerQueue>(1);
        while (auto entry = m_pQueue->Retire())
            if (auto oldest = ring->Ajoute(std::move(entry)))
                Ecrit(std::move(oldest), false);
        m_pQueue = std::move(ring);
    }
    if (m_bThread)
        m_pThread = std::make_unique<CTracerThread>(this);
    EcritSeparateur();
    TraceConfiguration();
    m_pExclusions = std::make_unique<CTracerExclusions>();
    LitExclusions();
    Flush();
}

CTracer::~CTracer()
{
    TraceInfo(this, ORIGINE, __FILE__, __LINE__, "CTracer::~Tracer()");
    // The writer thread flushes under our lock: stop it before taking the lock.
    m_pThread.reset();

    std::lock_guard lock(m_Verrou);
    // No longer offered to other threads from here on.
    CTracer* self = this;
    g_pTracerCourant.compare_exchange_strong(self, nullptr);
    while (auto entry = m_pQueue->Retire())
        Ecrit(std::move(entry), false);
    Flush();
    m_pQueue.reset();
    m_pExclusions.reset();
    FermeFichier();
}

void CTracer::TraceConfiguration()
{
    auto montre = [](bool on) { return on ? "shows" : "hides"; };
    auto inclut = [](bool on) { return on ? "includes" : "omits"; };
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer::CTracer()");
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer file uses unbuffered output (setvbuf(_IONBF))");
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "Software is %san LX version", m_bLxVersion ? "" : "not ");
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer max file size = %dKo", m_nTailleMax / 1024);
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Config'", montre(m_bShowConfig));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Debug'", montre(m_bShowDebug));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Info'", montre(m_bShowInfo));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Warning'", montre(m_bShowWarning));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Error'", montre(m_bShowError));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s events 'Abort'", montre(m_bShowAbort));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Date", inclut(m_bHeaderDate));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Time", inclut(m_bHeaderTime));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Type", inclut(m_bHeaderType));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Origin", inclut(m_bHeaderOrigin));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s ThreadId", inclut(m_bHeaderThread));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Line num", inclut(m_bHeaderLine));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Filename", inclut(m_bHeaderFilename));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s FullPath", inclut(m_bHeaderPath));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer %s Visual Trace",
                m_bOutputVisual ? "writes" : "ignores");
}

std::string CTracer::Donne_NomFichierIni() const
{
    // The settings path is joined with a separator, never glued to the folder name.
    if (!m_strFichierIni.empty())
        return CheminSousRacine(m_strFichierIni);
    return platform::join_path(platform::data_root().string(), "Tracer.ini");
}

void CTracer::Lecture_INI()
{
    const std::string file = Donne_NomFichierIni();
    CIniLecture ini(file.c_str(), SECTION);
    bool lxVersion = false;
    ini.Echange(lxVersion, false, "LX_Version");
    m_bLxVersion = lxVersion;
    ini.Echange(m_bOutputVisual, false, "Output_Visual");
    ini.Echange(m_bShowDebug, false, "Show_Debug");
    ini.Echange(m_bShowInfo, true, "Show_Info");
    ini.Echange(m_bShowWarning, true, "Show_Warning");
    ini.Echange(m_bHeaderDate, true, "Header_Date");
    ini.Echange(m_bHeaderTime, true, "Header_Time");
    ini.Echange(m_bHeaderType, true, "Header_Type");
    ini.Echange(m_bHeaderOrigin, true, "Header_Origin");
    ini.Echange(m_bHeaderThread, false, "Header_Thread");
    ini.Echange(m_bHeaderLine, true, "Header_Line");
    ini.Echange(m_bHeaderFilename, true, "Header_Filename");
    ini.Echange(m_bHeaderPath, false, "Header_Path");
    std::string exclusions;
    ini.Echange(exclusions, "", "Exclude_Origine");
    m_TexteExclusions.Affecte(exclusions.c_str());
}

void CTracer::Sauvegarde_INI()
{
    const std::string file = Donne_NomFichierIni();
    std::error_code error;
    fs::create_directories(fs::path(file).parent_path(), error);
    CIni ini(file.c_str(), SECTION, eIniEcriture);
    // A key that already holds its value is left alone: every write replaces
    // the whole file, and a rotation must not keep the callers waiting.
    auto ecrit = [&ini](const char* key, const std::string& value)
    {
        std::string stored;
        ini.Donne(stored, key, "@@@@@");
        if (stored != value)
            ini.Affecte(value.c_str(), key);
    };
    auto booleen = [](bool value) { return std::string(value ? "1" : "0"); };
    ecrit("LX_Version", booleen(m_bLxVersion));
    ecrit("Show_Debug", booleen(m_bShowDebug));
    ecrit("Show_Info", booleen(m_bShowInfo));
    ecrit("Show_Warning", booleen(m_bShowWarning));
    ecrit("Output_Visual", booleen(m_bOutputVisual));
    ecrit("Header_Date", booleen(m_bHeaderDate));
    ecrit("Header_Time", booleen(m_bHeaderTime));
    ecrit("Header_Type", booleen(m_bHeaderType));
    ecrit("Header_Origin", booleen(m_bHeaderOrigin));
    ecrit("Header_Thread", booleen(m_bHeaderThread));
    ecrit("Header_Line", booleen(m_bHeaderLine));
    ecrit("Header_Path", booleen(m_bHeaderPath));
    ecrit("Header_Filename", booleen(m_bHeaderFilename));
    ecrit("Exclude_Origine", m_TexteExclusions.Texte());
}

std::string CTracer::ResoutBase() const
{
    return CheminSousRacine(m_strBase.empty() ? NomProgramme() : m_strBase);
}

bool CTracer::SupprimePlusAncien(int allowed)
{
    const fs::path base(ResoutBase());
    const fs::path folder = base.parent_path();
    const std::string prefix = base.filename().string() + "_";

    std::vector<fs::path> logs;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (it->is_directory(kind) || name.size() < prefix.size() + 4 ||
            name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        logs.push_back(it->path());
    }
    if (static_cast<int>(logs.size()) <= allowed)
        return false;

    std::sort(logs.begin(), logs.end());
    const fs::path* oldest = nullptr;
    fs::file_time_type oldestTime{};
    for (const fs::path& log : logs)
    {
        std::error_code timeError;
        const fs::file_time_type time = fs::last_write_time(log, timeError);
        if (timeError)
            continue;
        if (!oldest || time < oldestTime)
        {
            oldest = &log;
            oldestTime = time;
        }
    }
    if (!oldest)
        return false;
    if (::unlink(oldest->c_str()) != 0)
    {
        TraceError(this, ORIGINE, __FILE__, __LINE__, "CFile::Remove failed on %s (%s)", oldest->c_str(),
                   cause_fichier::Texte(cause_fichier::DepuisErrno(errno)));
        return false;
    }
    return true;
}

void CTracer::OuvreFichier()
{
    std::lock_guard lock(m_Verrou);
    Lecture_INI();
    Sauvegarde_INI();
    m_bShowConfig = true;
    m_bShowError = true;
    m_bShowAbort = true;

    while (SupprimePlusAncien(m_nFichiersGardes - 1))
    {
    }

    const std::string base = ResoutBase();
    const std::tm today = HeureLocale();
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &today);
    std::string name;
    for (int index = 0; index < INDEX_MAX; ++index)
    {
        CTracerString formatted("%s_%s_%05d.log", base.c_str(), date, index);
        name = formatted.Texte();
        std::error_code error;
        if (!fs::exists(name, error))
            break;
    }

    FermeFichier();
    std::error_code error;
    fs::create_directories(fs::path(name).parent_path(), error);
    m_strNomFichier = name;
    m_pFichier = std::fopen(name.c_str(), "ab");
    if (m_pFichier)
        std::setvbuf(m_pFichier, nullptr, _IONBF, 0);
}

void CTracer::FermeFichier()
{
    if (m_pFichier)
    {
        std::fclose(m_pFichier);
        m_pFichier = nullptr;
    }
}

std::string CTracer::Donne_NomFichier() const
{
    std::lock_guard lock(m_Verrou);
    return m_strNomFichier;
}

std::size_t CTracer::Donne_LongueurTampon() const
{
    std::lock_guard lock(m_Verrou);
    return m_Tampon.Longueur();
}

void CTracer::EcritSeparateur()
{
    std::lock_guard lock(m_Verrou);
    if (m_bLxVersion)
        return;
    const std::string line = std::string(LONGUEUR_SEPARATEUR, '=') + "\n";
    m_Tampon.AjouteTexte(line.data(), line.size());
}

void CTracer::LitExclusions()
{
    const std::string text = m_TexteExclusions.Texte();
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            AjouteExclusion(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void CTracer::AjouteExclusion(const char* word)
{
    auto origin = std::make_unique<CTracerOrigine>(word);
    if (m_pExclusions->Contient(origin->Donne_Cle()))
        return;
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer will exclude '%s' Debug events'", word);
    m_pExclusions->Ajoute(std::move(origin));
}

bool CTracer::EstEnTete(int part) const
{
    switch (part)
    {
    case ENTETE_DATE:
        return m_bHeaderDate;
    case ENTETE_TIME:
        return m_bHeaderTime;
    case ENTETE_TYPE:
        return m_bHeaderType;
    case ENTETE_ORIGIN:
        return m_bHeaderOrigin;
    case ENTETE_THREAD:
        return m_bHeaderThread;
    case ENTETE_LINE:
        return m_bHeaderLine;
    case ENTETE_PATH:
        return m_bHeaderPath;
    case ENTETE_FILENAME:
        return m_bHeaderFilename;
    default:
        return true;
    }
}

bool CTracer::EstAffiche(int level) const
{
    switch (level)
    {
    case TRACE_CONFIG:
        return m_bShowConfig;
    case TRACE_INFO:
        return m_bShowInfo;
    case TRACE_DEBUG:
        return m_bShowDebug;
    case TRACE_WARNING:
        return m_bShowWarning;
    case TRACE_ERROR:
        return m_bShowError;
    case TRACE_ABORT:
        return m_bShowAbort;
    default:
        return true;
    }
}

void CTracer::AjouteEntree(int level, const char* origin, const char* file, int line, const char* format,
                           va_list args)
{
    std::lock_guard lock(m_Verrou);
    auto entry = std::make_unique<CTracerEntry>(level, origin);
    CTracerString& text = entry->Texte();

    if (EstEnTete(ENTETE_FILENAME))
        text.Affecte(file ? file : "");
    if (EstEnTete(ENTETE_LINE))
        text.AppendFormat("(%d):", line);
    const int prefix = static_cast<int>(text.Longueur());
    int widest = g_nLargeurPrefixe.load();
    while (prefix > widest && !g_nLargeurPrefixe.compare_exchange_weak(widest, prefix))
    {
    }
    for (int n = prefix; n < widest; ++n)
        text.AjouteCaractere(' ');

    if (EstEnTete(ENTETE_DATE) || EstEnTete(ENTETE_TIME))
    {
        const std::tm now = HeureLocale();
        char stamp[32];
        if (EstEnTete(ENTETE_DATE) && std::strftime(stamp, sizeof stamp, "%Y-%m-%d ", &now) > 0)
            text.AjouteTexte(stamp, std::strlen(stamp));
        if (EstEnTete(ENTETE_TIME) && std::strftime(stamp, sizeof stamp, "%H:%M:%S ", &now) > 0)
            text.AjouteTexte(stamp, std::strlen(stamp));
    }
    if (EstEnTete(ENTETE_TYPE))
        if (const char* tag = tracer_textes::TagNiveau(level))
            text.AjouteTexte(tag, std::strlen(tag));
    if (EstEnTete(ENTETE_ORIGIN))
        text.AppendFormat("%-10s ", entry->Donne_Origine().Donne_Affichage());
    if (EstEnTete(ENTETE_THREAD))
        text.AppendFormat("t%04d ", static_cast<int>(::gettid()));

    text.AppendFormatV(format, args);
    if (text.Caractere(text.Longueur() - 1) != '\n')
        text.AjouteCaractere('\n');

    Trace(std::move(entry));
}

void CTracer::Trace(std::unique_ptr<CTracerEntry> entry)
{
    std::lock_guard lock(m_Verrou);
    if (!m_pQueue)
        return;
    const int level = entry->Donne_Niveau();
    if (auto oldest = m_pQueue->Ajoute(std::move(entry)))
        Ecrit(std::move(oldest), false);
    if (level >= TRACE_WARNING && level <= TRACE_ABORT)
        while (m_pQueue)
        {
            auto waiting = m_pQueue->Retire();
            if (!waiting)
                break;
            Ecrit(std::move(waiting), true);
        }
    if (!m_bThread)
        Flush();
}

void CTracer::Ecrit(std::unique_ptr<CTracerEntry> entry, bool forced)
{
    if (forced || EstAffichable(*entry))
        AjouteTexte(*entry);
}

bool CTracer::EstAffichable(const CTracerEntry& entry) const
{
    const int level = entry.Donne_Niveau();
    if (level < TRACE_CONFIG || level > TRACE_ABORT)
        return true;
    if (!EstAffiche(level))
        return false;
    if (level == TRACE_DEBUG && m_pExclusions && m_pExclusions->Contient(entry.Donne_Origine().Donne_Cle()))
        return false;
    return true;
}

void CTracer::AjouteTexte(const CTracerEntry& entry)
{
    std::lock_guard lock(m_Verrou);
    m_Tampon.AjouteTexte(entry.Texte().Texte(), entry.Texte().Longueur());
    if (m_Tampon.Longueur() <= TAILLE_MAX_TAMPON)
        return;
    if (!m_pFichier || m_bLxVersion)
    {
        // Nothing can take the text: drop it rather than grow without bound.
        m_Tampon.Vide();
        return;
    }
    Flush();
    TraceWarning(this, ORIGINE, __FILE__, __LINE__, "FLUSH BECAUSE CTRACER SIZE EXEED 256Ko");
}

void CTracer::Flush()
{
    std::lock_guard lock(m_Verrou);
    if (!m_pFichier || m_bLxVersion)
        return;
    if (m_Tampon.Longueur() > 0)
        std::fwrite(m_Tampon.Texte(), 1, m_Tampon.Longueur(), m_pFichier);
    m_Tampon.Vide();
    std::fflush(m_pFichier);

    struct stat status
    {
    };
    if (::fstat(::fileno(m_pFichier), &status) == 0 && status.st_size > static_cast<off_t>(m_nTailleMax))
    {
        FermeFichier();
        OuvreFichier();
    }
}
