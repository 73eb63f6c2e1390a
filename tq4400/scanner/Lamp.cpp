// The lamp object and the module-wide lamp timings.
#include "scanner/Lamp.h"

#include <cstdlib>
#include <mutex>

#include "link/Attente.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanLampe";
// Shortest pause between a lamp command and the status read that follows it.
constexpr unsigned PAUSE_MIN_MS = 50;
constexpr unsigned POLL_STABLE_MS = 2000;
// Added to the preheat time to get the limit of WaitSteady: 20 s of preheat gives up after 30 s.
constexpr long MARGE_STABLE_MS = 10000;
constexpr long MS_PAR_VOLT_x1000 = 31500; // settling pause per volt of change, in microseconds

// Shared by every scanner of the process; set by each load and save of a parameter set.
struct STimingsLampe
{
    // These values hold until the first Affecte_Timings: 20 s preheat, 30 s limit, 30 min before
    // shutdown.
    long msStable = 20000;
    long msLimiteStable = 30000;
    long msAvantExtinction = 1800000;
    long msPeriodeRepos = 30000;
    long msDureeRepos = 30000;
};

std::mutex& VerrouTimings()
{
    static std::mutex verrou;
    return verrou;
}

STimingsLampe& Timings()
{
    static STimingsLampe timings;
    return timings;
}

// Copies the whole record under the lock, so a reader cannot mix values from two updates and holds
// no lock while it waits on the lamp.
STimingsLampe CopieTimings()
{
    std::lock_guard<std::mutex> garde(VerrouTimings());
    return Timings();
}

// ligne is the caller's line, so the trace points at the wrapper that was called without a lamp.
bool LampeAbsente(CLamp* lampe, int ligne)
{
    if (lampe)
        return false;
    TraceWarning(GetTracer(), ORIGINE, __FILE__, ligne, "Lamp not yet created");
    return true;
}

} // namespace

std::shared_ptr<CLamp> CScannerTq4400BasNiveau::CreeLampe()
{
    // Held through the construction, so simultaneous first callers share one lamp. The CLamp
    // constructor reads the status, so that exchange runs under this mutex too and must not come
    // back to a method that locks it.
    std::lock_guard<std::mutex> garde(m_VerrouLampe);
    if (!m_pLampe)
        m_pLampe = std::make_shared<CLamp>(this);
    return m_pLampe;
}

std::shared_ptr<CLamp> CScannerTq4400BasNiveau::Donne_Lampe() const
{
    std::lock_guard<std::mutex> garde(m_VerrouLampe);
    return m_pLampe;
}

void CScannerTq4400BasNiveau::DetruitLampe()
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // ~CLamp runs with the mutex already released. Other holders keep the lamp alive.
    std::shared_ptr<CLamp> ancienne;
    std::lock_guard<std::mutex> garde(m_VerrouLampe);
    ancienne.swap(m_pLampe);
}

// A failed first read does not prevent creation; m_Status then stays all zero.
CLamp::CLamp(CScannerTq4400BasNiveau* commandes) : m_pCommandes(commandes)
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "CLamp");
    ReadStatus();
}

CLamp::~CLamp()
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "~CLamp");
}

void CLamp::Affecte_Timings(long preheat, long shutdown, long periodeRepos, long dureeRepos)
{
    {
        std::lock_guard<std::mutex> garde(VerrouTimings());
        STimingsLampe& t = Timings();
        t.msStable = preheat * 1000;
        // Follows the preheat time and is not reported by Donne_Timings.
        t.msLimiteStable = t.msStable + MARGE_STABLE_MS;
        t.msAvantExtinction = shutdown * 1000;
        t.msPeriodeRepos = periodeRepos * 1000;
        t.msDureeRepos = dureeRepos * 1000;
    }
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Lamp timings: %ld sec to Steady and %ld sec before Off",
               preheat, shutdown);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Lamp idle cycle: %ldsec ON / %ldsec", dureeRepos,
               periodeRepos);
}

void CLamp::Donne_Timings(long* preheat, long* shutdown, long* periodeRepos, long* dureeRepos)
{
    const STimingsLampe t = CopieTimings();
    if (preheat)
        *preheat = t.msStable / 1000;
    if (shutdown)
        *shutdown = t.msAvantExtinction / 1000;
    if (periodeRepos)
        *periodeRepos = t.msPeriodeRepos / 1000;
    if (dureeRepos)
        *dureeRepos = t.msDureeRepos / 1000;
}

bool CLamp::ReadStatus()
{
    CTracer* tracer = GetTracer();
    // An error already pending on the command set stops the read before any lamp command is sent.
    const int erreur = m_pCommandes->GetGS_Error();
    if (erreur != 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetGS_Error() a retourne %s",
                   m_pCommandes->GetGS_ErrorText(erreur).c_str());
        return false;
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "ReadStatus()");
    // Read into a local record so that a failed exchange leaves the last good status in m_Status.
    SStatusLampe status{};
    if (!m_pCommandes->FL_Status_Lampe(&status))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FL_Status_Lampe() failed");
        return false;
    }
    m_Status = status;
    return true;
}

bool CLamp::Set(std::uint32_t millivolt, bool infrarouge)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Set(millivolt=%ld, IR=%d)", static_cast<long>(millivolt),
              infrarouge ? 1 : 0);
    // A zero voltage asks the lamp to go off only after the configured shutdown time.
    const std::uint32_t delai =
        millivolt != 0 ? 0 : static_cast<std::uint32_t>(CopieTimings().msAvantExtinction);
    if (!m_pCommandes->FL_Control_Lampe(millivolt, infrarouge, delai))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FL_Control_Lampe(%ld,%d, %ld) failed",
                   static_cast<long>(millivolt), infrarouge ? 1 : 0, static_cast<long>(delai));
        return false;
    }
    unsigned pause = 0;
    if (millivolt != 0)
    {
        // Compares with the voltage of the last good status, which is why the read comes after the
        // pause. Whole volts count: 0 to 12000 mV gives 12 * 31500 / 1000 = 378 ms, while a 1500
        // mV change gives 31 ms and is raised to 50.
        const long ecart = std::labs(static_cast<long>(m_Status.dwMillivolt) - static_cast<long>(millivolt));
        pause = static_cast<unsigned>(ecart / 1000 * MS_PAR_VOLT_x1000 / 1000);
    }
    AttenteMs(pause > PAUSE_MIN_MS ? pause : PAUSE_MIN_MS);
    // The result is ignored: once the command is accepted Set succeeds, even if m_Status could not
    // be refreshed.
    ReadStatus();
    return true;
}

bool CLamp::Off()
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Off()");
    // The zero delay asks for extinction at once, unlike Set(0), which passes the configured
    // shutdown time.
    if (!m_pCommandes->FL_Control_Lampe(0, false, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "FL_Control_Lampe(0,0,0) failed");
        return false;
    }
    AttenteMs(PAUSE_MIN_MS);
    ReadStatus();
    return true;
}

bool CLamp::WaitSteady()
{
    // Taken once, so new timings set during the wait do not change its limit.
    const long limite = CopieTimings().msLimiteStable;
    const DWORD debut = GetTickCount();
    for (;;)
    {
        // Reading before pausing lets a lamp that is already steady return without delay; a failed
        // read ends the wait.
        if (!ReadStatus())
            return false;
        if (m_Status.bSteady && m_Status.bOk)
            return true;
        AttenteMs(POLL_STABLE_MS);
        // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms. The test follows the pause, so the wait can exceed the limit by
        // about one poll.
        if (static_cast<long>(GetTickCount() - debut) > limite)
        {
            TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "LAMP NOT STEADY AFTER %ld ms", limite);
            m_pCommandes->SetGS_Error(GS_ERREUR_LAMPE_INSTABLE, 0);
            return false;
        }
    }
}

// Sends the present voltage again and returns the time from the status stamp read beforehand to
// the command time read afterwards. A lamp at 0 mV gets no command and yields 0.
int CLamp::Rafraichit()
{
    ReadStatus();
    // Saved now because Set overwrites m_Status when it reads the status back.
    const std::uint32_t horodatage = m_Status.dwMsTimeStamp;
    const std::uint32_t millivolt = m_Status.dwMillivolt;
    if (millivolt == 0)
        return 0;
    // The voltage equals the one in m_Status, so Set waits just the minimum pause.
    Set(millivolt, m_Status.bIR == 1);
    return static_cast<int>(m_Status.dwMsTimeCommand - horodatage);
}

bool LampeSet(CLamp* lampe, std::uint32_t millivolt, bool infrarouge)
{
    // The absence test comes first, and its short circuit keeps a null lamp from being
    // dereferenced.
    return !LampeAbsente(lampe, __LINE__) && lampe->Set(millivolt, infrarouge);
}

bool LampeOff(CLamp* lampe)
{
    return !LampeAbsente(lampe, __LINE__) && lampe->Off();
}

bool LampeWaitSteady(CLamp* lampe)
{
    return !LampeAbsente(lampe, __LINE__) && lampe->WaitSteady();
}

bool LampeReadStatus(CLamp* lampe)
{
    return !LampeAbsente(lampe, __LINE__) && lampe->ReadStatus();
}
