/*
 * Walks the firmware's log ring once for the display and, on request, a second time for the
 * tracer. Both walks start at Donne_IndexDepart, wrap at the end of the ring and skip entries that
 * EstAffichable refuses. The constructor fixes the block at full size, which lets Entree hand out
 * any slot without checking how much the caller supplied.
 */
#include "runtime/ScannerTq4400Log.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanLog";
constexpr const char* DEBUT_LOG = "******** DEBUT DE LOG SCANNER ********";
constexpr const char* FIN_LOG = "******** FIN DE LOG SCANNER ********";
constexpr int PAS_SANS_PAUSE = 500;

} // namespace

CScannerTq4400Log::CScannerTq4400Log(const void* block, std::size_t size, CScannerTq4400LogInterface* output)
    : m_Bloc(scanner_log::TAILLE_BLOC, 0), m_pSortie(output)
{
    if (block)
        std::memcpy(m_Bloc.data(), block, std::min(size, m_Bloc.size()));
}

int CScannerTq4400Log::Donne_IndexDepart() const
{
    // Each byte is widened to unsigned before its shift, since a high byte of 0x80 or more would
    // overflow a signed int at << 24.
    const std::uint32_t index =
        static_cast<std::uint32_t>(m_Bloc[0]) | static_cast<std::uint32_t>(m_Bloc[1]) << 8 |
        static_cast<std::uint32_t>(m_Bloc[2]) << 16 | static_cast<std::uint32_t>(m_Bloc[3]) << 24;
    // Whatever the device stored, the result is a valid slot: 0 leads to the last one, and a value
    // past the ring falls back to 0.
    if (index == 0)
        return scanner_log::NOMBRE_ENTREES - 1;
    if (index >= static_cast<std::uint32_t>(scanner_log::NOMBRE_ENTREES))
        return 0;
    return static_cast<int>(index);
}

CScannerTq4400LogEntree CScannerTq4400Log::Entree(int ringIndex) const
{
    // An index outside the ring gives an entry built without bytes, in place of a read outside the
    // block.
    if (ringIndex < 0 || ringIndex >= scanner_log::NOMBRE_ENTREES)
        return CScannerTq4400LogEntree(ringIndex, nullptr);
    return CScannerTq4400LogEntree(ringIndex, m_Bloc.data() + scanner_log::DEBUT_ENTREES +
                                                  scanner_log::TAILLE_ENTREE * ringIndex);
}

void CScannerTq4400Log::AjouteLigne(const char* line)
{
    if (m_pSortie)
        m_pSortie->AjouteLigne(line);
}

void CScannerTq4400Log::Decode(bool trace)
{
    AjouteLigne(DEBUT_LOG);
    TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", DEBUT_LOG);

    const int start = Donne_IndexDepart();
    int index = start;
    // Counts steps, not indexes, so each slot is visited once: from 5 the walk runs to the last
    // slot, then 0 to 4.
    for (int step = 0; step < scanner_log::NOMBRE_ENTREES; ++step, ++index)
    {
        if (index >= scanner_log::NOMBRE_ENTREES)
            index = 0;
        const CScannerTq4400LogEntree entry = Entree(index);
        if (entry.EstAffichable(scanner_log::CAT_TOUTES))
            AjouteLigne(entry.TexteComplet().c_str());
    }

    if (trace)
    {
        // A separate walk, so the display has all its lines before the tracing, which sleeps
        // between entries, begins.
        index = start;
        for (int step = 1; step <= scanner_log::NOMBRE_ENTREES; ++step, ++index)
        {
            if (index >= scanner_log::NOMBRE_ENTREES)
                index = 0;
            const CScannerTq4400LogEntree entry = Entree(index);
            if (!entry.EstAffichable(scanner_log::CAT_TOUTES))
                continue;
            // A short breath now and then keeps a long log from hogging the tracer.
            if (step % PAS_SANS_PAUSE != 0)
                Sleep(1);
            EcritEntree(entry);
        }
    }

    TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", FIN_LOG);
}

void CScannerTq4400Log::EcritEntree(const CScannerTq4400LogEntree& entry)
{
    // A negative level marks a type that is not traced; its entry may still have reached the
    // display.
    const int level = scanner_log::NiveauType(entry.Donne_Type());
    if (level < 0)
        return;
    // The firmware's own file and line are passed as the origin, so the trace entry points at the
    // code that logged it and not at this function.
    const std::string file = "./" + entry.Donne_CheminSource();
    TraceNiveau(level, GetTracer(), ORIGINE, file.c_str(), entry.Donne_Ligne(), "%s",
                entry.TexteCourt().c_str());
}
