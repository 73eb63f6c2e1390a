/*
 * Keeps a ledger of live allocations and a bounded history of recent ones, and traces the memory
 * in use. Callers announce a block when it is obtained and again when it is released, matched by
 * pointer; the running total and its peak follow from that. One lock guards this state, and some
 * methods take it again while holding it, so m_Verrou must be recursive. Apart from the tracker,
 * the hook functions report a very large or failed request with the call stack, in the trace and
 * on the clipboard, then show a message box.
 */
#include "runtime/AllocationTracker.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <execinfo.h>

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "runtime/Tracer.h"
#include "runtime/TracerString.h"

namespace
{

constexpr const char* ORIGINE = "ScanAlloc";
constexpr const char* TIRETS = "AT | ------------------------------------------------------";
constexpr std::size_t SEUIL_HOOK = 21299200;
constexpr int PROFONDEUR_PILE = 64;

struct FermeFichier
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Unsigned subtraction stays right when the tick counter wraps: 5 - 0xFFFFFFFB gives 10 ms.
std::uint32_t Depuis(std::uint32_t tick)
{
    return GetTickCount() - tick;
}

// The calling thread's stack, one frame a line.
std::string PileAppels()
{
    void* frames[PROFONDEUR_PILE];
    const int count = ::backtrace(frames, PROFONDEUR_PILE);
    // backtrace_symbols returns one malloc block holding both array and texts, so a single free
    // releases it; it can be null, and each frame then prints as a question mark.
    std::unique_ptr<char*, decltype(&std::free)> names(::backtrace_symbols(frames, count), &std::free);
    std::string text;
    for (int n = 0; n < count; ++n)
    {
        text += names ? names.get()[n] : "?";
        text += '\n';
    }
    return text;
}

void SignalePile(const char* text, const char* box)
{
    const std::string stack = PileAppels();
    TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s\n%s", text, stack.c_str());
    platform::current_clipboard().setText(stack);
    // Flushed before the box opens, so the report does not wait in the tracer while the user
    // reads.
    if (CTracer* tracer = GetTracer())
        tracer->Flush();
    platform::message_box(box, "", MB_OK);
}

} // namespace

CAllocationTracker::CAllocationTracker(std::uint32_t threshold) : m_nSeuil(threshold) {}

CAllocationTracker::~CAllocationTracker()
{
    // The state is traced while blocks never released are still listed; the history then goes to a
    // file of its own, apart from the dump made on request.
    TraceEtat(__FILE__, __LINE__);
    std::lock_guard lock(m_Verrou);
    m_nSeuil = 0;
    EcritHistorique("allocation.tracker.txt");
}

void CAllocationTracker::AjouteAllocation(const void* pointer, std::uint32_t size, const char* file, int line)
{
    std::lock_guard lock(m_Verrou);
    if (!pointer)
        return;
    // Newest blocks stand first in the list, so a short-lived one is found quickly. A pointer
    // already listed keeps its first record and leaves the totals unchanged.
    const auto listed =
        std::find_if(m_Vivantes.begin(), m_Vivantes.end(),
                     [pointer](const Allocation& record) { return record.pointeur == pointer; });
    if (listed != m_Vivantes.end())
    {
        TraceDebug(GetTracer(), ORIGINE, file, line, "AT | Le pointeur %p est déja dans la liste", pointer);
        return;
    }

    const std::uint64_t before = m_nUtilisee;
    const std::uint64_t inUse = before + size;
    m_nPic = std::max(m_nPic, inUse);
    // With a threshold of 100, going from 90 to 110 traces this line and the full state; going on
    // to 115 traces the line alone. Falling below and rising again counts as a new crossing.
    if (inUse >= m_nSeuil)
    {
        TraceDebug(GetTracer(), ORIGINE, file, line, "AT | La mémoire utilisée est supérieure à %d MB",
                   static_cast<int>(m_nSeuil / 1048576));
        // The crossing itself is reported once with the full state.
        if (before < m_nSeuil)
            TraceEtat(file, line);
    }

    // Added after the report above, so the state traced at a crossing does not list the block that
    // caused it.
    const Allocation record{pointer, size, line, file ? file : "", GetTickCount(), m_nNumero++, inUse};
    m_Vivantes.push_front(record);
    m_nUtilisee = inUse;
    if (size > TAILLE_IMPORTANTE)
        TraceDebug(GetTracer(), ORIGINE, file, line, "AT | Allocation de %p (%u bytes)", pointer, size);

    // Unlike m_Vivantes, the history keeps blocks after their release and drops its oldest entry
    // once full.
    m_Historique.push_back(record);
    if (m_Historique.size() > TAILLE_HISTORIQUE)
        m_Historique.pop_front();
}

void CAllocationTracker::RetireAllocation(const void* pointer, const char* file, int line)
{
    std::lock_guard lock(m_Verrou);
    const auto listed =
        std::find_if(m_Vivantes.begin(), m_Vivantes.end(),
                     [pointer](const Allocation& record) { return record.pointeur == pointer; });
    // A block that was never announced, or is released twice, ends here without touching the
    // total; a null pointer does so silently, since null is never listed.
    if (listed == m_Vivantes.end())
    {
        if (pointer)
            TraceInfo(GetTracer(), ORIGINE, file, line, "AT | pointeur %p non trouvé dans la liste", pointer);
        return;
    }
    if (listed->taille > TAILLE_IMPORTANTE)
        TraceDebug(GetTracer(), ORIGINE, file, line,
                   "AT | désallocation de %p (%d bytes) %d ms apres allocation", pointer,
                   static_cast<int>(listed->taille), static_cast<int>(Depuis(listed->tick)));
    // The size comes from the record, as the caller gives only the pointer, and must be read
    // before erase invalidates the iterator.
    m_nUtilisee -= listed->taille;
    m_Vivantes.erase(listed);
}

std::uint64_t CAllocationTracker::MemoireUtilisee() const
{
    std::lock_guard lock(m_Verrou);
    return m_nUtilisee;
}

std::uint64_t CAllocationTracker::Donne_Pic() const
{
    std::lock_guard lock(m_Verrou);
    return m_nPic;
}

std::size_t CAllocationTracker::Donne_NombreVivantes() const
{
    std::lock_guard lock(m_Verrou);
    return m_Vivantes.size();
}

std::deque<CAllocationTracker::Allocation> CAllocationTracker::Donne_Historique() const
{
    std::lock_guard lock(m_Verrou);
    return m_Historique;
}

void CAllocationTracker::TraceEtat(const char* file, int line)
{
    std::lock_guard lock(m_Verrou);
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, file, line, "%s", TIRETS);
    if (m_Vivantes.empty())
    {
        TraceDebug(tracer, ORIGINE, file, line, "AT | Aucune Memoire utilisée");
        TraceDebug(tracer, ORIGINE, file, line, "%s", TIRETS);
        return;
    }
    TraceDebug(tracer, ORIGINE, file, line, "AT | Memoire utilisée = %llu / Pic = %llu",
               static_cast<unsigned long long>(m_nUtilisee), static_cast<unsigned long long>(m_nPic));
    // Each live block is traced under the file and line that allocated it, not those of the caller
    // asking for the state.
    for (const Allocation& record : m_Vivantes)
        TraceDebug(tracer, ORIGINE, record.fichier.c_str(), record.ligne,
                   "AT | Allocation[%04d] ptr=%p taille=%d depuis %d ms", record.numero, record.pointeur,
                   static_cast<int>(record.taille), static_cast<int>(Depuis(record.tick)));
    TraceDebug(tracer, ORIGINE, file, line, "%s", TIRETS);
}

bool CAllocationTracker::EcritHistorique() const
{
    return EcritHistorique("allocation.tracker.dump.txt");
}

bool CAllocationTracker::EcritHistorique(const char* name) const
{
    std::lock_guard lock(m_Verrou);
    const std::string path = platform::join_path(platform::data_root().string(), name);
    // Mode w replaces an earlier file of that name. If fopen fails, unique_ptr holds null and does
    // not run its deleter, so fclose never gets a null pointer.
    std::unique_ptr<std::FILE, FermeFichier> file(std::fopen(path.c_str(), "w"));
    if (!file)
        return false;
    for (const Allocation& record : m_Historique)
        std::fprintf(file.get(), "%d\t%d\t%d\t%s\t%p\t%d\n", record.numero,
                     static_cast<int>(record.memoireApres), static_cast<int>(record.tick),
                     record.fichier.c_str(), record.pointeur, static_cast<int>(record.taille));
    return true;
}

// Reports but never refuses: both paths return true. A request of exactly 21299200 bytes passes
// unnoticed; one byte more is reported as 20800 KB.
bool HookAllocation(std::size_t size, [[maybe_unused]] int objectFlag, long requestNumber)
{
    if (size <= SEUIL_HOOK)
        return true;
    const CTracerString text("(AllocHook) RequestNumber : %ld -> Allocation importante de mémoire (%d KB) ",
                             requestNumber, static_cast<int>(size / 1024));
    SignalePile(
        text.Texte(),
        "[AllocationTrackerHook] -- ouvrez un éditeur de texte et copier le texte du presse-papier avant de "
        "cliquer sur OK");
    return true;
}

// Reports in the same order as SignalePile, but traces an error rather than a warning, and returns
// 0 on its only path.
int NewHandler(std::size_t size)
{
    const CTracerString text("(NewHandler) Erreur d'allocation - demande de %d KB",
                             static_cast<int>(size / 1024));
    const std::string stack = PileAppels();
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s\n%s", text.Texte(), stack.c_str());
    platform::current_clipboard().setText(stack);
    if (CTracer* tracer = GetTracer())
        tracer->Flush();
    platform::message_box("[AllocationTrackerNewHandler] -- ouvrez un éditeur de texte et copier le texte du "
                          "presse-papier avant de "
                          "cliquer sur OK",
                          "", MB_OK);
    return 0;
}

void SignaleHooksAbsents()
{
    TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__,
              "USE_DEBUG_ALLOCATION_HOOKS : les hook d'allocation ne sont pas installés");
}
