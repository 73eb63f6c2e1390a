#include "runtime/Tracer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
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

// An entry's date and time header: the same text for a whole second, so a thread formats it again only
// when the second (or the parts asked for) changes.
struct SHorodatage
{
    std::time_t seconde = -1;
    bool date = false;
    bool heure = false;
    char texte[32] = {};
    std::size_t longueur = 0;
};

const SHorodatage& Horodatage(bool date, bool heure)
{
    thread_local SHorodatage h;
    const std::time_t seconde = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    if (seconde == h.seconde && date == h.date && heure == h.heure)
        return h;
    std::tm now{};
    ::localtime_r(&seconde, &now);
    h.longueur = 0;
    if (date)
        h.longueur += std::strftime(h.texte, sizeof h.texte, "%Y-%m-%d ", &now);
    if (heure)
        h.longueur += std::strftime(h.texte + h.longueur, sizeof h.texte - h.longueur, "%H:%M:%S ", &now);
    h.seconde = seconde;
    h.date = date;
    h.heure = heure;
    return h;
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
    {
        std::lock_guard lock(m_Verrou);
        // Entries raised while the first file is chosen (a failed deletion) need a ring already.
        m_pQueue = std::make_unique<CTracerQueue>(CTracerQueue::CAPACITE_MAX);
    }
    {
        CTracerString sortie;
        Tourne(sortie);
    }
    // The header's traces are written as they come when there is no writer thread: the file's lock is
    // taken first here too, as everywhere, so the entries' lock is never held while the file is awaited.
    std::unique_lock fichier(m_VerrouFichier);
    std::unique_lock lock(m_Verrou);
    if (m_bShowDebug)
    {
        auto ring = std::make_unique<CTracerQueue>(1);
        while (auto entry = m_pQueue->Retire())
            if (auto oldest = ring->Ajoute(std::move(entry)))
                Ecrit(*oldest, false);
        m_pQueue = std::move(ring);
    }
    if (m_bThread)
    {
        m_Tampon.Reserve(TAILLE_RESERVEE_ECRIVAIN);
        m_Sortie.Reserve(TAILLE_RESERVEE_ECRIVAIN);
        m_pThread = std::make_unique<CTracerThread>(this);
    }
    EcritSeparateur();
    TraceConfiguration();
    m_pExclusions = std::make_unique<CTracerExclusions>();
    LitExclusions();
    lock.unlock();
    fichier.unlock();
    Flush();
}

CTracer::~CTracer()
{
    TraceInfo(this, ORIGINE, __FILE__, __LINE__, "CTracer::~Tracer()");
    // The writer thread flushes under our lock: stop it before taking the lock. Callers ask it for writes
    // under the entries' lock: from here on they find none and write themselves.
    std::unique_ptr<CTracerThread> thread;
    {
        std::lock_guard lock(m_Verrou);
        thread = std::move(m_pThread);
    }
    thread.reset();

    {
        std::lock_guard lock(m_Verrou);
        // No longer offered to other threads from here on.
        CTracer* self = this;
        g_pTracerCourant.compare_exchange_strong(self, nullptr);
        while (auto entry = m_pQueue->Retire())
            Ecrit(*entry, false);
    }
    Flush();
    std::lock_guard fichier(m_VerrouFichier);
    std::lock_guard lock(m_Verrou);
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
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Date", inclut(EstEnTete(ENTETE_DATE)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Time", inclut(EstEnTete(ENTETE_TIME)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Type", inclut(EstEnTete(ENTETE_TYPE)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Origin",
                inclut(EstEnTete(ENTETE_ORIGIN)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s ThreadId",
                inclut(EstEnTete(ENTETE_THREAD)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Line num",
                inclut(EstEnTete(ENTETE_LINE)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s Filename",
                inclut(EstEnTete(ENTETE_FILENAME)));
    TraceConfig(this, ORIGINE, __FILE__, __LINE__, "CTracer header %s FullPath",
                inclut(EstEnTete(ENTETE_PATH)));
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

CTracer::SReglages CTracer::Lecture_INI() const
{
    const std::string file = Donne_NomFichierIni();
    CIniLecture ini(file.c_str(), SECTION);
    SReglages r;
    ini.Echange(r.lxVersion, false, "LX_Version");
    ini.Echange(r.outputVisual, false, "Output_Visual");
    ini.Echange(r.showDebug, false, "Show_Debug");
    ini.Echange(r.showInfo, true, "Show_Info");
    ini.Echange(r.showWarning, true, "Show_Warning");
    ini.Echange(r.enTetes[ENTETE_DATE], true, "Header_Date");
    ini.Echange(r.enTetes[ENTETE_TIME], true, "Header_Time");
    ini.Echange(r.enTetes[ENTETE_TYPE], true, "Header_Type");
    ini.Echange(r.enTetes[ENTETE_ORIGIN], true, "Header_Origin");
    ini.Echange(r.enTetes[ENTETE_THREAD], false, "Header_Thread");
    ini.Echange(r.enTetes[ENTETE_LINE], true, "Header_Line");
    ini.Echange(r.enTetes[ENTETE_FILENAME], true, "Header_Filename");
    ini.Echange(r.enTetes[ENTETE_PATH], false, "Header_Path");
    ini.Echange(r.exclusions, "", "Exclude_Origine");
    return r;
}

void CTracer::Applique(const SReglages& r)
{
    m_bLxVersion = r.lxVersion;
    m_bOutputVisual = r.outputVisual;
    m_bShowDebug = r.showDebug;
    m_bShowInfo = r.showInfo;
    m_bShowWarning = r.showWarning;
    unsigned bits = 0;
    for (int part = 0; part <= ENTETE_FILENAME; ++part)
        if (r.enTetes[part])
            bits |= 1u << part;
    m_nEnTetes = bits;
    m_TexteExclusions.Affecte(r.exclusions.c_str());
}

void CTracer::Sauvegarde_INI(const SReglages& r) const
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
    ecrit("LX_Version", booleen(r.lxVersion));
    ecrit("Show_Debug", booleen(r.showDebug));
    ecrit("Show_Info", booleen(r.showInfo));
    ecrit("Show_Warning", booleen(r.showWarning));
    ecrit("Output_Visual", booleen(r.outputVisual));
    ecrit("Header_Date", booleen(r.enTetes[ENTETE_DATE]));
    ecrit("Header_Time", booleen(r.enTetes[ENTETE_TIME]));
    ecrit("Header_Type", booleen(r.enTetes[ENTETE_TYPE]));
    ecrit("Header_Origin", booleen(r.enTetes[ENTETE_ORIGIN]));
    ecrit("Header_Thread", booleen(r.enTetes[ENTETE_THREAD]));
    ecrit("Header_Line", booleen(r.enTetes[ENTETE_LINE]));
    ecrit("Header_Path", booleen(r.enTetes[ENTETE_PATH]));
    ecrit("Header_Filename", booleen(r.enTetes[ENTETE_FILENAME]));
    ecrit("Exclude_Origine", r.exclusions);
}

std::string CTracer::ResoutBase() const
{
    return CheminSousRacine(m_strBase.empty() ? NomProgramme() : m_strBase);
}

void CTracer::SupprimePlusAnciens(int allowed)
{
    const fs::path base(ResoutBase());
    const fs::path folder = base.parent_path();
    const std::string prefix = base.filename().string() + "_";

    struct SLog
    {
        fs::path path;
        bool date = false;
        fs::file_time_type time{};
    };
    std::vector<SLog> logs;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        if (it->is_directory(kind) || name.size() < prefix.size() + 4 ||
            name.compare(0, prefix.size(), prefix) != 0 || name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        logs.push_back({it->path()});
    }
    if (static_cast<int>(logs.size()) <= allowed)
        return;

    // One listing serves every deletion: each takes the oldest of those left, the first by name on a tie,
    // until no more than the allowed count are left or a deletion fails.
    std::sort(logs.begin(), logs.end(), [](const SLog& a, const SLog& b) { return a.path < b.path; });
    for (SLog& log : logs)
    {
        std::error_code timeError;
        log.time = fs::last_write_time(log.path, timeError);
        log.date = !timeError;
    }
    std::size_t left = logs.size();
    while (static_cast<int>(left) > allowed)
    {
        SLog* oldest = nullptr;
        for (SLog& log : logs)
            if (log.date && (!oldest || log.time < oldest->time))
                oldest = &log;
        if (!oldest)
            return;
        if (::unlink(oldest->path.c_str()) != 0)
        {
            TraceError(this, ORIGINE, __FILE__, __LINE__, "CFile::Remove failed on %s (%s)",
                       oldest->path.c_str(), cause_fichier::Texte(cause_fichier::DepuisErrno(errno)));
            return;
        }
        oldest->date = false;
        --left;
    }
}

std::optional<CTracer::SEtatIni> CTracer::EtatIni() const
{
    struct stat status
    {
    };
    if (::stat(Donne_NomFichierIni().c_str(), &status) != 0)
        return std::nullopt;
    auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return SEtatIni{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                    static_cast<std::int64_t>(status.st_size), ns(status.st_mtim), ns(status.st_ctim)};
}

CTracer::SReglages CTracer::ReglagesFichier()
{
    // Reading and writing the file back take most of a rotation, while every caller of a tracer without a
    // writer thread waits: a file as the last opening left it holds the settings read then.
    const std::optional<SEtatIni> etat = EtatIni();
    if (etat && etat == m_EtatIni)
        return m_ReglagesIni;
    m_ReglagesIni = Lecture_INI();
    Sauvegarde_INI(m_ReglagesIni);
    m_EtatIni = EtatIni();
    return m_ReglagesIni;
}

CTracer::SFichier::~SFichier()
{
    ::close(fd);
}

// Under the file's lock, never under the entries' lock: the settings file and the folder are read and
// written while the other threads go on tracing.
bool CTracer::OuvreFichier(CTracerString& sortie, SPrise& prise)
{
    const SReglages reglages = ReglagesFichier();
    {
        std::lock_guard lock(m_Verrou);
        Applique(reglages);
        m_bShowConfig = true;
        m_bShowError = true;
        m_bShowAbort = true;
        // From here on the text waits for the new file; a failed deletion traces on this thread.
        m_bRotation = true;
        m_Rotateur = std::this_thread::get_id();
    }
    SupprimePlusAnciens(m_nFichiersGardes - 1);

    const std::string base = ResoutBase();
    const std::tm today = HeureLocale();
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &today);
    std::error_code error;
    fs::create_directories(fs::path(base).parent_path(), error);
    // The first free name is taken as it is made: a file is never shared with another tracer, which would
    // write at the same places.
    std::string name;
    int fd = -1;
    for (int index = 0; index < INDEX_MAX && fd < 0; ++index)
    {
        CTracerString formatted("%s_%s_%05d.log", base.c_str(), date, index);
        name = formatted.Texte();
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Every index of the day taken: the last name is written after what it holds.
    if (fd < 0 && errno == EEXIST)
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    std::shared_ptr<SFichier> fichier;
    std::int64_t taille = 0;
    if (fd >= 0)
    {
        fichier = std::make_shared<SFichier>(fd);
        struct stat status
        {
        };
        if (::fstat(fd, &status) == 0)
            taille = status.st_size;
    }
    std::lock_guard lock(m_Verrou);
    // Writes still under way to the file before keep it open until they are done.
    m_pFichier = std::move(fichier);
    m_nTailleFichier = taille;
    m_strNomFichier = name;
    m_bRotation = false;
    m_Rotateur = {};
    // The text that waited goes first into the new file, before that of any caller after.
    sortie.Vide();
    return Prend(sortie, prise);
}

void CTracer::FermeFichier()
{
    m_pFichier.reset();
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
    if (part < 0 || part > ENTETE_FILENAME)
        return true;
    return ((m_nEnTetes.load(std::memory_order_relaxed) >> part) & 1u) != 0;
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
    // Formatted before any lock: the other threads wait only for the entry's place in the ring.
    auto entry = NouvelleEntree(level, origin);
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
        const SHorodatage& stamp = Horodatage(EstEnTete(ENTETE_DATE), EstEnTete(ENTETE_TIME));
        text.AjouteTexte(stamp.texte, stamp.longueur);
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

std::unique_ptr<CTracerEntry> CTracer::NouvelleEntree(int level, const char* origin)
{
    {
        std::lock_guard lock(m_Verrou);
        if (!m_EntreesLibres.empty())
        {
            auto entry = std::move(m_EntreesLibres.back());
            m_EntreesLibres.pop_back();
            entry->Reprend(level, origin);
            return entry;
        }
    }
    return std::make_unique<CTracerEntry>(level, origin);
}

void CTracer::Trace(std::unique_ptr<CTracerEntry> entry)
{
    // The entry the ring pushes out, freed once the lock is let go unless the spares keep it.
    std::unique_ptr<CTracerEntry> oldest;
    bool deborde = false;
    bool ecrivain = false;
    // Without a writer thread the call takes its text for the file as it adds it.
    CTracerString sortie;
    SEcriture ecriture;
    {
        std::lock_guard lock(m_Verrou);
        if (!m_pQueue)
            return;
        const int level = entry->Donne_Niveau();
        oldest = m_pQueue->Ajoute(std::move(entry));
        if (oldest)
            Ecrit(*oldest, false);
        if (level >= TRACE_WARNING && level <= TRACE_ABORT)
            while (auto waiting = m_pQueue->Retire())
                Ecrit(*waiting, true);
        // Without a writer thread each call is a flush of its own.
        if (!m_bThread && m_Tampon.Longueur() > (m_Fins.empty() ? 0 : m_Fins.back()))
            m_Fins.push_back(m_Tampon.Longueur());
        deborde = std::exchange(m_bDeborde, false);
        // A full buffer goes to the writer thread, which writes it at once, unless it has fallen so far
        // behind that the text waiting would grow without bound: then the caller writes it.
        if (deborde && m_pThread && m_Tampon.Longueur() <= TAILLE_MAX_EN_ATTENTE)
        {
            m_pThread->DemandeEcriture();
            ecrivain = true;
        }
        if (oldest && !oldest->Texte().EstSurTas() && m_EntreesLibres.size() < ENTREES_LIBRES_MAX)
            m_EntreesLibres.push_back(std::move(oldest));
        if (!m_bThread)
            PrendPourEcrire(sortie, ecriture);
    }
    // Without a writer thread a call's text is in the file when the call returns.
    if (!m_bThread)
        Ecrit(ecriture, sortie);
    else if (deborde && !ecrivain)
        EcritTampon();
    if (deborde)
        TraceWarning(this, ORIGINE, __FILE__, __LINE__, "FLUSH BECAUSE CTRACER SIZE EXEED 256Ko");
}

void CTracer::Ecrit(const CTracerEntry& entry, bool forced)
{
    if (forced || EstAffichable(entry))
        AjouteTexte(entry);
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
    if (m_Tampon.Longueur() - m_nDebutTampon <= TAILLE_MAX_TAMPON)
        return;
    if ((!m_pFichier && !m_bRotation) || m_bLxVersion)
    {
        // Nothing can take the text: drop it rather than grow without bound.
        m_Tampon.Vide();
        m_Fins.clear();
        m_nDebutTampon = 0;
        return;
    }
    // The text so far is one flush, written before the warning that follows it; text added before it is
    // taken counts afresh.
    m_Fins.push_back(m_Tampon.Longueur());
    m_nDebutTampon = m_Tampon.Longueur();
    m_bDeborde = true;
}

void CTracer::Flush()
{
    EcritTampon();
}

void CTracer::EcritTampon()
{
    if (m_bThread)
    {
        // The writer thread's text is taken whole, without a copy, by one thread at a time.
        std::lock_guard fichier(m_VerrouFichier);
        m_Sortie.Vide();
        SEcriture ecriture;
        {
            std::lock_guard lock(m_Verrou);
            PrendPourEcrire(m_Sortie, ecriture);
        }
        Ecrit(ecriture, m_Sortie);
        return;
    }
    // One call's text, most often: it stays on the stack.
    CTracerString sortie;
    SEcriture ecriture;
    {
        std::lock_guard lock(m_Verrou);
        PrendPourEcrire(sortie, ecriture);
    }
    Ecrit(ecriture, sortie);
}

void CTracer::PrendPourEcrire(CTracerString& sortie, SEcriture& ecriture)
{
    if (Prend(sortie, ecriture.prise))
        return;
    // Text left for the next file, which another thread is opening: it writes the text once the file is
    // open. The rotating thread's own text waits for it too.
    if (m_bRotation && m_Rotateur != std::this_thread::get_id() && m_Tampon.Longueur() > 0)
        ecriture.rotations = m_nRotations.load();
}

void CTracer::Ecrit(const SEcriture& ecriture, CTracerString& sortie)
{
    if (ecriture.rotations)
        m_nRotations.wait(*ecriture.rotations);
    if (!ecriture.prise.fichier)
        return;
    // Outside any lock: the callers' writes go on side by side, each at its own place.
    EcritA(ecriture.prise, sortie);
    if (ecriture.prise.rotation)
        Tourne(sortie);
}

void CTracer::RetireDebut(std::size_t longueur)
{
    if (longueur >= m_Tampon.Longueur())
        m_Tampon.Vide();
    else
    {
        CTracerString reste;
        reste.AjouteTexte(m_Tampon.Texte() + longueur, m_Tampon.Longueur() - longueur);
        m_Tampon.Echange(reste);
    }
    std::size_t gardees = 0;
    for (const std::size_t fin : m_Fins)
        if (fin > longueur)
            m_Fins[gardees++] = fin - longueur;
    m_Fins.resize(gardees);
    m_nDebutTampon = m_nDebutTampon > longueur ? m_nDebutTampon - longueur : 0;
}

bool CTracer::Prend(CTracerString& sortie, SPrise& prise)
{
    const std::size_t longueur = m_Tampon.Longueur();
    if (m_bLxVersion || !m_pFichier || m_bRotation || longueur == 0)
        return false;
    // The flushes that leave the file within its maximum go out in one write, ended by the first that
    // takes it past: the file rotates there, as it would have after that flush alone.
    std::size_t bout = longueur;
    bool rotation = m_nTailleFichier + static_cast<std::int64_t>(longueur) > m_nTailleMax;
    for (const std::size_t fin : m_Fins)
        if (fin > 0 && m_nTailleFichier + static_cast<std::int64_t>(fin) > m_nTailleMax)
        {
            bout = std::min(fin, longueur);
            rotation = true;
            break;
        }
    if (bout == longueur && sortie.Longueur() == 0 && (m_bThread || sortie.Capacite() < longueur))
        // The text changes hands whole, without a copy.
        sortie.Echange(m_Tampon);
    else
        sortie.AjouteTexte(m_Tampon.Texte(), bout);
    RetireDebut(bout);

    prise.fichier = m_pFichier;
    prise.position = m_nTailleFichier;
    prise.rotation = rotation;
    m_nTailleFichier += static_cast<std::int64_t>(bout);
    if (rotation)
    {
        m_bRotation = true;
        m_Rotateur = std::this_thread::get_id();
    }
    return true;
}

void CTracer::EcritA(const SPrise& prise, const CTracerString& texte)
{
    const char* octets = texte.Texte();
    std::size_t reste = texte.Longueur();
    off_t position = static_cast<off_t>(prise.position);
    while (reste > 0)
    {
        const ssize_t ecrits = ::pwrite(prise.fichier->fd, octets, reste, position);
        if (ecrits < 0 && errno == EINTR)
            continue;
        // A full disk or a failed device: the text has nowhere to go.
        if (ecrits <= 0)
            return;
        octets += ecrits;
        reste -= static_cast<std::size_t>(ecrits);
        position += ecrits;
    }
}

void CTracer::Tourne(CTracerString& sortie)
{
    {
        std::lock_guard fichier(m_VerrouFichier);
        SPrise prise;
        while (OuvreFichier(sortie, prise))
        {
            EcritA(prise, sortie);
            if (!prise.rotation)
                break;
            // The text that waited took the new file past its maximum too.
        }
    }
    m_nRotations.fetch_add(1);
    m_nRotations.notify_all();
}
