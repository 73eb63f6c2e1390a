#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/TracerString.h"
#include "runtime/TracerVerrou.h"

class CTracerEntry;
class CTracerExclusions;
class CTracerQueue;
class CTracerThread;

// Entry levels; the value is stored in each entry and picks its header tag.
enum eTracerNiveau : int
{
    TRACE_CONFIG = 0,
    TRACE_INFO = 1,
    TRACE_DEBUG = 2,
    TRACE_WARNING = 3,
    TRACE_ERROR = 4,
    TRACE_ABORT = 5,
};

// Header parts, as numbered by CTracer::EstEnTete.
enum eTracerEnTete : int
{
    ENTETE_DATE = 0,
    ENTETE_TIME = 1,
    ENTETE_TYPE = 2,
    ENTETE_ORIGIN = 3,
    ENTETE_THREAD = 4,
    ENTETE_LINE = 5,
    ENTETE_PATH = 6,
    ENTETE_FILENAME = 7,
};

// The diagnostic log of the module: entries wait in a ring and are written as
// context in front of any warning, error or abort; text goes to dated,
// numbered files under the data root, rotated past a maximum size.
class CTracer
{
  public:
    static constexpr std::size_t TAILLE_MAX_TAMPON = 0x80000;
    // Text a writer thread may leave waiting before the callers that fill the buffer write it themselves.
    static constexpr std::size_t TAILLE_MAX_EN_ATTENTE = 4 * TAILLE_MAX_TAMPON;
    // Room a writer thread's buffers get at once (untouched memory until used): growing one under the
    // entries' lock would copy megabytes while every caller waits.
    static constexpr std::size_t TAILLE_RESERVEE_ECRIVAIN = 2 * TAILLE_MAX_EN_ATTENTE;

    // An empty base name takes the program's name, an empty settings file
    // "Tracer.ini" in the data root; relative paths are taken under the data root.
    CTracer(const char* baseName, const char* settingsFile, bool writerThread, bool reserved, int filesKept,
            int maxFileSize);
    virtual ~CTracer();

    CTracer(const CTracer&) = delete;
    CTracer& operator=(const CTracer&) = delete;

    void Flush();

    // Builds one entry and traces it; the level functions below land here.
    void AjouteEntree(int level, const char* origin, const char* file, int line, const char* format,
                      va_list args);

    bool EstEnTete(int part) const;
    bool EstLxVersion() const { return m_bLxVersion; }
    bool EstAffiche(int level) const;

    // The log file now in use (full path), empty before the first opening.
    std::string Donne_NomFichier() const;
    std::string Donne_NomFichierIni() const;
    // Characters waiting in the text buffer for the file.
    std::size_t Donne_LongueurTampon() const;

  private:
    friend class CTracerThread;

    // The settings file's values, read and written back without holding the entries' lock.
    struct SReglages
    {
        bool lxVersion = false;
        bool outputVisual = false;
        bool showDebug = false;
        bool showInfo = true;
        bool showWarning = true;
        bool enTetes[ENTETE_FILENAME + 1] = {true, true, true, true, false, true, false, true};
        std::string exclusions;
    };

    // What tells a settings file apart from the one last read and written back.
    struct SEtatIni
    {
        std::uint64_t peripherique = 0;
        std::uint64_t noeud = 0;
        std::int64_t taille = 0;
        std::int64_t modifieNs = 0;
        std::int64_t changeNs = 0;
        bool operator==(const SEtatIni&) const = default;
    };

    // An open log file, shared by the writes of the text taken for it: closed once the last is done.
    struct SFichier
    {
        explicit SFichier(int descripteur) : fd(descripteur) {}
        ~SFichier();
        SFichier(const SFichier&) = delete;
        SFichier& operator=(const SFichier&) = delete;
        const int fd;
    };

    // Text taken from the buffer for the file: where it goes, and whether it takes the file past its
    // maximum, so that its taker opens the next file once it is written.
    struct SPrise
    {
        std::shared_ptr<SFichier> fichier;
        std::int64_t position = 0;
        bool rotation = false;
    };

    // What a caller writes once it lets the lock go: the text it took, or the rotation it waits for, whose
    // thread writes the text that waited for the next file.
    struct SEcriture
    {
        SPrise prise;
        std::optional<std::uint64_t> rotations;
    };

    // Under m_VerrouFichier: chooses, opens and puts in place the next log file, and takes the text that
    // waited for it into sortie (true when there was some, and the file takes text).
    bool OuvreFichier(CTracerString& sortie, SPrise& prise);
    // The settings as the file holds them, read and written back unless it is as the last opening left it.
    SReglages ReglagesFichier();
    std::optional<SEtatIni> EtatIni() const;
    SReglages Lecture_INI() const;
    void Sauvegarde_INI(const SReglages& reglages) const;
    void Applique(const SReglages& reglages);
    // Writes the text the buffer holds now, and returns once it is in the file: the callers write their own
    // text side by side, each at the place it took in the file; text that waits for a rotation is written
    // by the thread rotating.
    void EcritTampon();
    // Under m_Verrou: takes the buffer's text for the file into sortie.
    void PrendPourEcrire(CTracerString& sortie, SEcriture& ecriture);
    void Ecrit(const SEcriture& ecriture, CTracerString& sortie);
    // Under m_Verrou: moves the buffer's text to sortie, up to the end of the first flush that takes the file
    // past its maximum, and gives it its place in the file. False when no text can go to the file now.
    bool Prend(CTracerString& sortie, SPrise& prise);
    static void EcritA(const SPrise& prise, const CTracerString& texte);
    // Under m_Verrou: drops the buffer's first characters, written or taken.
    void RetireDebut(std::size_t longueur);
    // Opens the next file (the first one at construction) once the text that took the last one past its
    // maximum is written, and writes the text that waited for it.
    void Tourne(CTracerString& sortie);
    // Deletes the oldest log files of the base name until at most the allowed count are left.
    void SupprimePlusAnciens(int allowed);
    void EcritSeparateur();
    void TraceConfiguration();
    void LitExclusions();
    void AjouteExclusion(const char* word);
    // A spare entry made new, or a new one.
    std::unique_ptr<CTracerEntry> NouvelleEntree(int level, const char* origin);
    void Trace(std::unique_ptr<CTracerEntry> entry);
    void Ecrit(const CTracerEntry& entry, bool forced);
    bool EstAffichable(const CTracerEntry& entry) const;
    void AjouteTexte(const CTracerEntry& entry);
    void FermeFichier();
    std::string ResoutBase() const;

    // The entries' lock: the ring, the buffer, the settings and the place of the next text in the file. Held
    // only to add text and to take it with its place, never across a write to the file: a caller whose
    // thread loses its processor while it writes keeps no other waiting, and a waiter spins through such a
    // short hold instead of sleeping and waiting to be woken on a busy processor.
    mutable CTracerVerrou m_Verrou;
    // The rotations' lock, and the writer thread's writes of its whole buffer. Taken before m_Verrou, never
    // waited for while m_Verrou is held.
    CTracerVerrou m_VerrouFichier;

    bool m_bOutputVisual = false;
    bool m_bShowConfig = true;
    bool m_bShowInfo = true;
    bool m_bShowDebug = false;
    bool m_bShowWarning = true;
    bool m_bShowError = true;
    bool m_bShowAbort = true;
    // One bit per header part: entries are formatted before the lock is taken.
    std::atomic<unsigned> m_nEnTetes{0};
    // Read by the level functions before they take the lock.
    std::atomic<bool> m_bLxVersion{false};

    // Under m_Verrou: the file the text goes to, the bytes given out in it (its size once they are written),
    // and a rotation under way (the text then waits in the buffer for the next file), with its thread.
    std::shared_ptr<SFichier> m_pFichier;
    std::int64_t m_nTailleFichier = 0;
    bool m_bRotation = false;
    std::thread::id m_Rotateur;
    // The rotations done: a caller whose text waits for the next file waits for the next of them.
    std::atomic<std::uint64_t> m_nRotations{0};
    // Under m_VerrouFichier: the writer thread's text taken from the buffer.
    CTracerString m_Sortie;
    // Under m_VerrouFichier too: the settings file as the last opening left it, and the settings it held.
    std::optional<SEtatIni> m_EtatIni;
    SReglages m_ReglagesIni;
    CTracerString m_Tampon;
    // Where each flush the buffer's text has had since it was last taken ends: the file's size is checked
    // after each, as if each were written alone.
    std::vector<std::size_t> m_Fins;
    // Where the text counted against the buffer's size starts: the end of its last overflow.
    std::size_t m_nDebutTampon = 0;
    bool m_bDeborde = false;
    // Entries the ring pushed out, taken again by the next calls of any thread: while the tracer is busy
    // its entries are neither allocated nor freed, and no caller waits for the allocator of the thread
    // that made the entry it would free. An entry whose text moved to the heap is freed instead.
    static constexpr std::size_t ENTREES_LIBRES_MAX = 16;
    std::vector<std::unique_ptr<CTracerEntry>> m_EntreesLibres;
    CTracerString m_TexteExclusions;
    std::unique_ptr<CTracerExclusions> m_pExclusions;
    std::unique_ptr<CTracerThread> m_pThread;
    std::unique_ptr<CTracerQueue> m_pQueue;

    std::string m_strBase;
    std::string m_strFichierIni;
    bool m_bThread;
    bool m_bReserve;
    std::string m_strNomFichier;
    int m_nFichiersGardes;
    int32_t m_nTailleMax;
};

// The module's current tracer, or null when the module has none.
CTracer* GetTracer();
// Makes the given tracer current (null clears it); returns it.
CTracer* SetTracer(CTracer* tracer);

// Level functions: a null tracer makes them do nothing. Callers pass
// __FILE__ and __LINE__ of the call: GetTracer(), "ScanScsi", __FILE__, __LINE__, "...".
void TraceConfig(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void TraceInfo(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void TraceDebug(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void TraceWarning(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void TraceError(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void TraceAbort(CTracer* tracer, const char* origin, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The level function of a level chosen at run time (0 Config .. 5 Abort).
void TraceNiveau(int level, CTracer* tracer, const char* origin, const char* file, int line,
                 const char* format, ...) __attribute__((format(printf, 6, 7)));
