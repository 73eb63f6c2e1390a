// The light path: lamp voltage and infrared mode, filter wheel, analogue gains, light stability,
// fixed acquisitions and the calibration pass before a prescan.
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>

#include "link/Attente.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "rasterlib/Dib.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE_CALIB = "ScanCalib";
constexpr const char* ORIGINE_FILTRE = "ScanFiltre";
constexpr const char* ORIGINE_ACQ = "ScanAcqBuf";
constexpr int MILLIVOLTS_CHAUFFE = 12000;
// Both offsets count from the start of the buffer that GEN_Status fills: the voltage is four bytes
// at 140 to 143, and the infrared flag is the single byte right behind it.
constexpr std::size_t OCTET_LAMPE_MILLIVOLT = 140;
constexpr std::size_t OCTET_LAMPE_IR = 144;
constexpr std::uint8_t MODULE_FILTRE = 2;
constexpr int TOURS_FILTRE_MAX = 151;
// Acquisition sizes are rounded up to a whole number of these blocks, both in the request and in
// the buffer that receives the data.
constexpr std::uint32_t TAILLE_BLOC = 32768;
// Counts acquisitions that time out. With 10 s for each wait, AcquisitionFixe can block for about
// 40 s before it gives up.
constexpr int ESSAIS_PRNU = 4;
constexpr DWORD ATTENTE_PRNU_MS = 10000;

// No position has the value 0: m_nPositionFiltre uses 0 for "not known", so a request for any of
// these positions then leads to a move.
enum eFiltre
{
    eGSFiltreZero = 1,
    eGSFiltreObture = 2,
    eGSFiltreNega = 3,
    eGSFiltre120 = 4,
    eGSFiltreDiapo = 5,
};

// For traces. An unknown position gives "?" and not null, because the result goes straight into a
// %s.
const char* NomFiltre(int position)
{
    switch (position)
    {
    case eGSFiltreZero:
        return "eGSFiltreZero";
    case eGSFiltreObture:
        return "eGSFiltreObture";
    case eGSFiltreNega:
        return "eGSFiltreNega";
    case eGSFiltre120:
        return "eGSFiltre120";
    case eGSFiltreDiapo:
        return "eGSFiltreDiapo";
    default:
        return "?";
    }
}

// What the last calibration before a prescan was made for, shared by every scanner of the process.
struct SDerniereCalibration
{
    // Guards the four fields below. CAL_Prescan2 holds it while it copies or writes them and
    // releases it during the hardware steps, which can last many seconds.
    std::mutex verrou;
    // Stays true until one pass of CAL_Prescan2 has succeeded to its very end, so a first
    // calibration that fails is followed by another complete one.
    bool premiereDue = true;
    int typeDocument = 1;
    int media = 0;
    bool modeCodeur = false;
};

// The static local is built on the first call, and the language makes that construction
// thread-safe. Its lifetime is the process, not one scanner.
SDerniereCalibration& DerniereCalibration()
{
    static SDerniereCalibration derniere;
    return derniere;
}

// Passed by address to PRNU_Control_Debut, so the order and width of the fields matter. dwNbBlocks
// times dwTaille is also the number of bytes AcquisitionFixe reads back afterwards.
struct SParamPRNU
{
    std::uint32_t dwCanal;
    std::uint32_t dwResolution;
    std::uint32_t dwNbBlocks;
    std::uint32_t dwTaille;
    std::uint32_t dwPeriode;
};
static_assert(sizeof(SParamPRNU) == 20, "the PRNU acquisition parameters are 20 bytes");

// The values are single bits, two for scans and two for prescans; Donne_MasqueScan turns a prescan
// bit into its scan counterpart. The text becomes part of a file name.
const char* NomResolution(int masque)
{
    switch (masque)
    {
    case 1:
        return "ScanHR";
    case 2:
        return "ScanMR";
    case 4:
        return "PrescanHR";
    case 8:
        return "PrescanMR";
    default:
        return "Resolution Unknown";
    }
}

// Negative numbers are the reduced sets, for which AcquisitionFixe takes other timings. The text
// becomes part of a file name.
const char* NomSet(int set)
{
    switch (set)
    {
    case 0:
        return "SetNormal";
    case 1:
        return "SetOver";
    case -2:
        return "SetReduitOver";
    case -1:
        return "SetReduit";
    default:
        return "SetUnknown";
    }
}

} // namespace

// ---- lamp

bool CScannerTq4400::Lamp_Set(std::uint32_t millivolt, bool infrarouge)
{
    // The local shared_ptr owns the lamp object while LampeSet works on the bare pointer.
    const std::shared_ptr<CLamp> lampe = CreeLampe();
    return LampeSet(lampe.get(), millivolt, infrarouge);
}

bool CScannerTq4400::Lamp_WaitSteady()
{
    const std::shared_ptr<CLamp> lampe = CreeLampe();
    return LampeWaitSteady(lampe.get());
}

// Brings the lamp to the given voltage in the mode held by m_bUtiliseSpk. The device is asked for
// its present state first, so a lamp that already matches gets no command unless force is set.
bool CScannerTq4400::CTL_LampeVoltage(int millivolt, bool force)
{
    CTracer* tracer = GetTracer();
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    if (!GEN_Status(status.data()))
    {
        TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "GEN_Status() failed");
        return false;
    }
    std::uint32_t present = 0;
    // Copied with memcpy because a byte buffer promises no alignment for a 32-bit read. The value
    // is taken in the byte order of the host.
    std::memcpy(&present, status.data() + OCTET_LAMPE_MILLIVOLT, 4);
    const bool infrarouge = status[OCTET_LAMPE_IR] != 0;
    // This early return leaves m_bLampeStable as it is: the light has not changed, so an earlier
    // stability result still holds.
    if (static_cast<int>(present) == millivolt && infrarouge == m_bUtiliseSpk && !force)
        return true;
    // A cold lamp warms up at the lowest voltage first.
    if (static_cast<int>(present) < millivolt && static_cast<int>(present) < MILLIVOLTS_CHAUFFE)
    {
        // From 0 to 15000 mV the lamp gets 12000, a one-second pause, then 15000. From 12500 to
        // 15000 it goes there in one step, since it is already above the warm-up voltage. The set
        // after this block decides the result of the method.
        Lamp_Set(MILLIVOLTS_CHAUFFE, m_bUtiliseSpk);
        AttenteMs(1000);
    }
    if (!Lamp_Set(static_cast<std::uint32_t>(millivolt), m_bUtiliseSpk))
    {
        TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_Set(V=%ld,IR=%d) failed",
                   static_cast<long>(millivolt), m_bUtiliseSpk ? 1 : 0);
        return false;
    }
    // The light level has just been changed, so the next AttenteStabilisationLampe has to measure
    // again instead of returning at once.
    m_bLampeStable = false;
    return true;
}

// Media 2 takes the positive voltage and all other values the negative one. Without the management
// data there is no voltage to choose, and the result is false.
bool CScannerTq4400::CTL_LampeVoltageMedia(bool force)
{
    if (!m_pGestionDonnees)
        return false;
    const int millivolt = Donne_Media() == 2 ? m_pGestionDonnees->Donne_MillivoltsPositif()
                                             : m_pGestionDonnees->Donne_MillivoltsNegatif();
    if (CTL_LampeVoltage(millivolt, force))
        return true;
    TraceError(GetTracer(), ORIGINE_CALIB, __FILE__, __LINE__, "CTL_LampeVoltage failed");
    return false;
}

// Uses the warm-up voltage as its target. Since force is false, a lamp already at 12000 mV in the
// wanted mode is left alone.
bool CScannerTq4400::CTL_LampeVoltageCalibrationSetReduit()
{
    if (CTL_LampeVoltage(MILLIVOLTS_CHAUFFE, false))
        return true;
    TraceError(GetTracer(), ORIGINE_CALIB, __FILE__, __LINE__, "CTL_LampeVoltage failed");
    return false;
}

// Changes the infrared mode and keeps the voltage. Lamp_Set takes both at once, so the present
// voltage is read from the status and sent back with the new mode.
bool CScannerTq4400::Affecte_EtatIR(bool infrarouge, bool force)
{
    CTracer* tracer = GetTracer();
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    if (!GEN_Status(status.data()))
    {
        TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "GEN_Status() failed");
        return false;
    }
    if ((status[OCTET_LAMPE_IR] != 0) == infrarouge && !force)
        return true;
    std::uint32_t present = 0;
    std::memcpy(&present, status.data() + OCTET_LAMPE_MILLIVOLT, 4);
    if (Lamp_Set(present, infrarouge))
        return true;
    TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_Set(V=%ld,IR=%d) failed",
               static_cast<long>(present), infrarouge ? 1 : 0);
    return false;
}

// On failure *infrarouge is not written. With a null pointer the status is still read, and the
// result tells whether that read worked.
bool CScannerTq4400::Donne_EtatIR(bool* infrarouge)
{
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    if (!GEN_Status(status.data()))
    {
        TraceError(GetTracer(), ORIGINE_CALIB, __FILE__, __LINE__, "GEN_Status() failed");
        return false;
    }
    if (infrarouge)
        *infrarouge = status[OCTET_LAMPE_IR] != 0;
    return true;
}

// ---- filter wheel

bool CScannerTq4400::CTL_PositionFiltre(int position, bool init, bool attente)
{
    CTracer* tracer = GetTracer();
    // A pending homing request left by a failed move is used up here and turns this call into one
    // with init, whatever the caller passed.
    if (m_bInitFiltre)
    {
        m_bInitFiltre = false;
        init = true;
    }
    // Forgetting the known position makes the comparison below fail for every position of eFiltre,
    // so a homing request is not skipped when the wheel is already believed to be there.
    if (init)
        m_nPositionFiltre = 0;
    TraceDebug(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "CTL_PositionFiltre(%d '%s')", position,
               NomFiltre(position));
    // Compares with the position last asked for; the wheel itself is not read here.
    if (position == m_nPositionFiltre)
    {
        TraceDebug(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "Filtre Deja positionné");
        return true;
    }
    // Recorded before the move starts. Each failure below goes through echec, which takes the
    // record back.
    m_nPositionFiltre = position;
    // Another filter lets another amount of light through, so a stability measured before the move
    // no longer counts.
    m_bLampeStable = false;
    // The target stays 0, the home position, for eGSFiltreZero and eGSFiltreObture, and for all
    // positions when there is no management data.
    int cible = 0;
    if (m_pGestionDonnees)
    {
        // The film positions are spaced from one offset. With an offset of 100 and a delta of 40,
        // eGSFiltreNega is at 100, eGSFiltre120 at 140 and eGSFiltreDiapo at 100 + 80 - 2 = 178.
        const int offset = m_pGestionDonnees->Donne_FiltreOffset();
        const int delta = m_pGestionDonnees->Donne_FiltreDelta();
        if (position == eGSFiltreNega)
            cible = offset;
        else if (position == eGSFiltre120)
            cible = offset + delta;
        else if (position == eGSFiltreDiapo)
            cible = offset + 2 * delta - 2;
    }
    // Where a failed move left the wheel is unknown: the next move homes it and moves again.
    auto echec = [this]()
    {
        m_nPositionFiltre = 0;
        m_bInitFiltre = true;
        return false;
    };
    if (init)
    {
        // The motor period is written before the wheel is asked to move; 120 stands in when there
        // is no management data.
        const int periode = m_pGestionDonnees ? m_pGestionDonnees->Donne_FiltrePeriodeMoteur() : 120;
        if (!CTL_PeriodeFiltre(periode))
            return echec();
        TraceDebug(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "Filtre demande init");
        // Homing is waited for even when attente is false, because the move that may follow has to
        // start from a wheel at rest.
        if (!FL_Control_Position(0) || !AttenteFinMouvementFiltre())
            return echec();
        // Homing has already brought the wheel to a target of 0, so a second move would be
        // pointless.
        if (cible == 0)
            return true;
    }
    // The target travels as one byte and must therefore lie between 0 and 255; 260 would arrive as
    // 4. When attente is false, true means that the move was accepted, not that it has ended.
    if (!FL_Control_Position(static_cast<std::uint8_t>(cible)) || (attente && !AttenteFinMouvementFiltre()))
        return echec();
    return true;
}

// The wheel stands once bit 7 of its register 2 reads set twice in a row. A wheel that never
// stands is a failure (GS error 0xC007).
bool CScannerTq4400::AttenteFinMouvementFiltre()
{
    CTracer* tracer = GetTracer();
    bool precedent = false;
    for (int tour = 0; tour < TOURS_FILTRE_MAX; ++tour)
    {
        // A register read takes two calls: this one asks for the value and SPI_Status_LectureReg
        // fetches it 10 ms later.
        if (!SPI_Control_LectureReg(MODULE_FILTRE, 2))
        {
            TraceError(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "Erreur lors de la Lecture (Controle) ");
            return false;
        }
        AttenteMs(10);
        SRegistreSpi registre;
        if (!SPI_Status_LectureReg(MODULE_FILTRE, 2, &registre))
        {
            TraceError(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "Erreur lors de la Lecture (Status) ");
            return false;
        }
        // An answer not marked valid counts as still moving and also breaks a pair. The readings
        // stopped, moving, stopped, stopped therefore end the wait at the fourth.
        const bool arrete = registre.bValide != 0 && (registre.bValeur & 0x80) != 0;
        if (arrete && precedent)
            return true;
        precedent = arrete;
    }
    TraceError(tracer, ORIGINE_FILTRE, __FILE__, __LINE__, "Filter still moving after %d reads",
               TOURS_FILTRE_MAX);
    // Set for a wheel that runs out of turns. The two failed reads above return false without
    // setting this code.
    SetGS_Error(0xC007, 0);
    return false;
}

// The position follows m_nTypePasseVueCalibre, which CAL_Prescan2 refreshes at the start of each
// pass, but media 2 overrides it and selects eGSFiltreDiapo.
bool CScannerTq4400::CTL_PositionFiltreMedia(bool init, bool attente)
{
    int position = m_nTypePasseVueCalibre == 2 ? eGSFiltre120 : eGSFiltreNega;
    if (Donne_Media() == 2)
        position = eGSFiltreDiapo;
    return CTL_PositionFiltre(position, init, attente);
}

bool CScannerTq4400::CTL_PositionFiltreObture(bool init, bool attente)
{
    return CTL_PositionFiltre(eGSFiltreObture, init, attente);
}

// Writes register 2 of the filter module, the same register number that AttenteFinMouvementFiltre
// reads to learn whether the wheel has stopped.
bool CScannerTq4400::CTL_PeriodeFiltre(int periode)
{
    return SPI_Control_EcritureReg(MODULE_FILTRE, 2, static_cast<std::uint32_t>(periode));
}

// ---- analogue front end and sums

bool CScannerTq4400::LectureGainsADC(const GainsADC& attendus)
{
    // Reads the gains back from the device and compares them with those just sent, so that no
    // acquisition runs on other settings than the caller believes.
    CTracer* tracer = GetTracer();
    GainsADC lus;
    if (!ADC_Status_Gains(0, &lus))
    {
        TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ADC_Status_Gains(%d,%p)", 0,
                   static_cast<void*>(&lus));
        return false;
    }
    // Keeps the low 16 bits of the red gain; the rest must not take part in the comparison. An
    // expected red gain of 65536 or more can therefore never match.
    lus.dwGainR %= 65536;
    // Compares the two records byte by byte, so one differing gain or offset is enough to fail.
    // The values read are then traced before the error is raised.
    if (std::memcmp(&lus, &attendus, sizeof lus) == 0)
        return true;
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwGainR=%ld",
               static_cast<long>(lus.dwGainR));
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwGainG=%ld",
               static_cast<long>(lus.dwGainG));
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwGainB=%ld",
               static_cast<long>(lus.dwGainB));
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwOffsetR=%ld",
               static_cast<long>(lus.dwOffsetR));
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwOffsetG=%ld",
               static_cast<long>(lus.dwOffsetG));
    TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GainsLus.dwOffsetB=%ld",
               static_cast<long>(lus.dwOffsetB));
    TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "L'acex na pas les bons gains");
    SetGS_Error(GS_ERROR_SW_COMMUNICATION, 0);
    return false;
}

// Prepares the device for measurements without an acquisition: register 1 is cleared, the mode and
// line period are set, then the gains are sent and verified. A null gains pointer selects the
// global gains and offsets from the management data. The first step that fails stops the sequence.
bool CScannerTq4400::InitModeSimulation(int masque, std::uint32_t periodeLigne, const GainsADC* gains)
{
    if (!m_pGestionDonnees || !ACEX_Control_EcritureReg(1, 0) ||
        !GEN_Control_InitModeSimu(static_cast<std::uint8_t>(masque), periodeLigne))
        return false;
    GainsADC record =
        GainsADC::Depacke(m_pGestionDonnees->Donne_OffsetsADC(), m_pGestionDonnees->Donne_GainsADCGlobaux());
    if (gains)
        record = *gains;
    return ADC_Control_Gains(0, &record) && LectureGainsADC(record);
}

// Sends the timings, then polls registers 10 to 12, one for each channel, up to ten times at 10 ms
// intervals. The sums count as ready when all three are non-zero; after about 100 ms without that
// the result is false and sommes holds the last readings.
bool CScannerTq4400::LectureSommes12bits(const TimingsCCD& valeurs, int sommes[3])
{
    if (!CCD_Control_ValeursTiming(valeurs))
        return false;
    for (int tour = 0; tour < 10; ++tour)
    {
        AttenteMs(10);
        for (int c = 0; c < 3; ++c)
        {
            std::uint32_t valeur = 0;
            if (!ACEX_Status_LectureReg(static_cast<std::uint8_t>(10 + c), &valeur))
                return false;
            sommes[c] = static_cast<int>(valeur);
        }
        if (sommes[0] != 0 && sommes[1] != 0 && sommes[2] != 0)
            return true;
    }
    return false;
}

// Samples the three channel sums until the mean of the newest nbMesure samples differs from the
// mean of the last nbReference samples by at most ecartMax on every channel. The difference is in
// units per pixel, because each sum is divided by the line length.
bool CScannerTq4400::AttenteStabilisationLampe(int nbReference, int nbMesure, double ecartMax,
                                               const char* nom)
{
    if (m_bLampeStable)
        return true;
    if (!m_pGestionDonnees)
        return false;
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "AttenteStabilisationLampe(%s)", nom ? nom : "");
    const DWORD debut = GetTickCount();
    // The setting is in seconds and the loop below counts milliseconds.
    const int delai = m_pGestionDonnees->Donne_DelaiLampeStable() * 1000;
    // Keeps 1 <= h <= n, so neither mean divides by zero and the short window fits inside the long
    // one. A request for 20 and 50 gives n = 20 and h = 20; the two means are then the same and
    // the first comparison succeeds.
    const int n = std::max(nbReference, 1);
    const int h = std::min(std::max(nbMesure, 1), n);

    const ConsignesPV consignes = m_pGestionDonnees->Donne_ConsignesPV(8, m_nTypePasseVueCalibre);
    if (!InitModeSimulation(8, static_cast<std::uint32_t>(consignes.dwConsigne), nullptr))
        return false;
    // A local copy: the changes below serve this measurement and do not reach the management data.
    TimingsCCD timings = m_pGestionDonnees->Donne_TimingsCCD(8, m_nTypePasseVueCalibre);
    timings.dwLogR = timings.dwTgF - 1000;
    timings.dwLogG = timings.dwTgF - 400;
    timings.dwLogB = timings.dwTgF - 800;
    timings.dwLogIR = 10;
    timings.dwHBlankD = 2900;
    timings.dwHBlankF = 3100;
    if (!CCD_Control_TimingRegs(timings))
    {
        TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CCD_Control_ValeursTiming()");
        return false;
    }
    // At least 1, since every sample is divided by it.
    const int pixels = std::max(GEN_Donne_NbPixelsParLigne(timings, 8), 1);

    // S: the last n samples (a ring that starts cleared); R: the last h samples.
    std::deque<std::array<double, 3>> anneau(static_cast<std::size_t>(n), std::array<double, 3>{});
    bool stable = false;
    for (int k = 0;; ++k)
    {
        std::array<double, 3> echantillon{};
        for (int c = 0; c < 3; ++c)
        {
            std::uint32_t valeur = 0;
            if (!ACEX_Status_LectureReg(static_cast<std::uint8_t>(10 + c), &valeur))
                return false;
            echantillon[c] = static_cast<double>(valeur) / pixels;
        }
        // Dropping one sample for each one added keeps exactly n in the ring, which the index
        // arithmetic below relies on.
        anneau.pop_front();
        anneau.push_back(echantillon);
        AttenteMs(10);
        // No verdict before h real samples exist. The cleared slots still count in the long mean:
        // with n = 10, h = 2 and a steady 100, two samples give means of 100 and 20, a gap of 80,
        // so a small ecartMax is not met until the ring has nearly filled.
        if (k + 1 >= h)
        {
            stable = true;
            for (int c = 0; c < 3; ++c)
            {
                double s = 0;
                double r = 0;
                for (int i = 0; i < n; ++i)
                {
                    s += anneau[static_cast<std::size_t>(i)][c];
                    if (i >= n - h)
                        r += anneau[static_cast<std::size_t>(i)][c];
                }
                // One channel outside the limit is enough to keep the lamp unstable for this turn.
                stable = stable && std::fabs(r / h - s / n) <= ecartMax;
            }
        }
        if (stable)
            break;
        // Counts 10 ms for each turn and does not look at the clock, so the time spent reading
        // registers comes on top. A delay of 0 gives up after one turn.
        if ((k + 1) * 10 >= delai)
        {
            TraceWarning(tracer, "ScanTq4400", __FILE__, __LINE__, "Unable to get lightning stability");
            break;
        }
    }
    TraceInfo(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "AttenteStabilisationLampe(%s) Fin en %d ms",
              nom ? nom : "", static_cast<int>(GetTickCount() - debut));
    // Reached after a timeout too: unsteady light is a warning here, not a failure. Later calls
    // return at once until the flag is cleared, as CTL_LampeVoltage and CTL_PositionFiltre do when
    // they change the light.
    m_bLampeStable = true;
    return true;
}

// ---- fixed acquisitions

int CScannerTq4400::Donne_NbPixelsParLigne(int masque, int type)
{
    // Without the management data there are no timings to compute from, and 0 is the answer.
    if (!m_pGestionDonnees)
        return 0;
    return GEN_Donne_NbPixelsParLigne(m_pGestionDonnees->Donne_TimingsCCD(masque, type), masque);
}

// Maps the prescan bits 4 and 8 to the scan bits 1 and 2. Any other value is traced as an error
// and treated like 8.
int CScannerTq4400::Donne_MasqueScan(int masquePrescan) const
{
    if (masquePrescan == 4)
        return 1;
    if (masquePrescan == 8)
        return 2;
    TraceError(GetTracer(), "CALRSA", __FILE__, __LINE__, "Resolution invalide %d", masquePrescan);
    return 2;
}

// Runs one acquisition with the timings and gains of a calibration result: program the device,
// start, poll until it is idle, then read the data into tampon. An acquisition that times out is
// started again from the first step; any command that fails ends the method at once.
bool CScannerTq4400::AcquisitionFixe(int canal, int masque, int nbLignes, const ResultatCalibration& resultat,
                                     int set, int* pixelsParLigne, TamponAcquisition& tampon, bool sauve)
{
    CTracer* tracer = GetTracer();
    // The result holds two full sets, normal at 0 and over at 1. A reduced set has timings of its
    // own but shares the gains and the line period of the normal one.
    const int indexSet = set == 1 ? 1 : 0;
    TimingsCCD timings = set < 0 ? resultat.timingsSetReduit : resultat.timings[indexSet];
    GainsADC gains = resultat.gains[indexSet];
    const ConsignesPV& consignes = resultat.consignes[indexSet];
    const char* nomSet = set == -1 ? "SET_REDUIT" : (set == 1 ? "SET_OVER" : "SET_NORMAL");
    std::uint32_t nbBlocs = 0;
    int ppl = 0;
    for (int essai = 1;; ++essai)
    {
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "Setting the LBA to %d for canal [IR/RGB]", 0);
        // Both channels are put back to address 0 on every try, so a repeated acquisition does not
        // go on from where the timed-out one stopped.
        for (std::uint8_t c : {std::uint8_t{1}, std::uint8_t{0}})
            if (!GEN_Control_LBA(c, 0))
            {
                TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GEN_Control_LBA(%d,%d) failed", c, 0);
                return false;
            }
        if (!CCD_Control_TimingRegs(timings))
        {
            TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "CCD_Control_TimingRegs(%p)",
                       static_cast<void*>(&timings));
            return false;
        }
        if (!ADC_Control_Gains(0, &gains))
        {
            TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ADC_Control_Gains(%d,%p)", 0,
                       static_cast<void*>(&gains));
            return false;
        }
        // Checked before the start, since data taken with the wrong gains would look like a valid
        // acquisition.
        if (!LectureGainsADC(gains))
            return false;
        // The line length follows from the timings and is needed for the size of the request, so a
        // zero or negative length is refused below before anything is computed from it.
        ppl = GEN_Donne_NbPixelsParLigne(timings, masque);
        if (ppl <= 0 || nbLignes <= 0)
        {
            TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__,
                       "AcquisitionFixe : %d pixels per line, %d lines", ppl, nbLignes);
            return false;
        }
        // The infrared channel has one byte per pixel, the colour channel one 32-bit word.
        const std::uint64_t octetsParLigne = static_cast<std::uint64_t>(ppl) * (canal == 1 ? 1 : 4);
        // Rounds up to whole blocks, with 64-bit arithmetic for the product. Ten colour lines of
        // 5000 pixels are 200000 bytes, and (200000 + 32767) / 32768 gives 7 blocks, or 229376
        // bytes.
        nbBlocs = static_cast<std::uint32_t>(
            (octetsParLigne * static_cast<std::uint64_t>(nbLignes) + TAILLE_BLOC - 1) / TAILLE_BLOC);
        const SParamPRNU prnu{static_cast<std::uint32_t>(canal), static_cast<std::uint32_t>(masque), nbBlocs,
                              TAILLE_BLOC, static_cast<std::uint32_t>(consignes.dwConsigne)};
        const std::string tirets(50, '-');
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "%s", tirets.c_str());
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__,
                   "Acquisition Set %s Resolution %d Pixel Par Ligne %d", nomSet, masque, ppl);
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "TimingsLecture.dwLenD    = %ld",
                   static_cast<long>(timings.dwLenD));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "TimingsLecture.dwLenF    = %ld",
                   static_cast<long>(timings.dwLenF));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "TimingsLecture.dwHBlankD = %ld",
                   static_cast<long>(timings.dwHBlankD));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "TimingsLecture.dwHBlankF = %ld",
                   static_cast<long>(timings.dwHBlankF));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwLogR      = %ld",
                   static_cast<long>(timings.dwLogR));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwLogG      = %ld",
                   static_cast<long>(timings.dwLogG));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwLogB      = %ld",
                   static_cast<long>(timings.dwLogB));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwLogIR     = %ld",
                   static_cast<long>(timings.dwLogIR));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwTgD       = %ld",
                   static_cast<long>(timings.dwTgD));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_TimingsCCD.dwTgF       = %ld",
                   static_cast<long>(timings.dwTgF));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwGainR       = %ld",
                   static_cast<long>(gains.dwGainR));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwGainG       = %ld",
                   static_cast<long>(gains.dwGainG));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwGainB       = %ld",
                   static_cast<long>(gains.dwGainB));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwOffsetR     = %ld",
                   static_cast<long>(gains.dwOffsetR));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwOffsetG     = %ld",
                   static_cast<long>(gains.dwOffsetG));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_GainsADC.dwOffsetB     = %ld",
                   static_cast<long>(gains.dwOffsetB));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ParamPRNU.dwCanal      = %ld",
                   static_cast<long>(prnu.dwCanal));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ParamPRNU.dwResolution = %ld",
                   static_cast<long>(prnu.dwResolution));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ParamPRNU.dwNbBlocks   = %ld",
                   static_cast<long>(prnu.dwNbBlocks));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ParamPRNU.dwTaille     = %ld",
                   static_cast<long>(prnu.dwTaille));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "ParamPRNU.dwPeriode    = %ld",
                   static_cast<long>(prnu.dwPeriode));
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "%s", tirets.c_str());

        if (!PRNU_Control_Debut(&prnu))
        {
            TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "PRNU_Control_Debut(PRNU.dwRes=%ld)",
                       static_cast<long>(masque));
            return false;
        }
        TraceDebug(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "Debut attente PRNU_Status_EnCours");
        const DWORD debut = GetTickCount();
        bool fini = false;
        // The unsigned subtraction stays right when GetTickCount wraps around to 0 during the
        // wait.
        while (GetTickCount() - debut < ATTENTE_PRNU_MS)
        {
            std::uint32_t enCours = 0;
            if (!PRNU_Status_EnCours(&enCours))
            {
                TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "PRNU_Status_EnCours(%ld)",
                           static_cast<long>(enCours));
                return false;
            }
            if (enCours == 0)
            {
                fini = true;
                break;
            }
            AttenteMs(10);
        }
        if (fini)
            break;
        TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "Timeout PRNU_Status_EnCours()");
        TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "m_ConsignesPV.dwConsigne    = %ld",
                   static_cast<long>(consignes.dwConsigne));
        TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "dwTimeout=%ld",
                   static_cast<long>(ATTENTE_PRNU_MS));
        // Earlier timeouts are traced and tried again; the error code is set once the last try has
        // timed out as well.
        if (essai >= ESSAIS_PRNU)
        {
            SetGS_Error(GS_ERROR_SW_PRESCAN_FAILED, 0);
            return false;
        }
    }
    // Written once the acquisition has ended, so a caller may find it filled in even though the
    // read below fails.
    if (pixelsParLigne)
        *pixelsParLigne = ppl;
    // Not cleared: a read either writes every byte or fails, and a failure leaves the buffer empty.
    tampon.resize(static_cast<std::size_t>(nbBlocs) * TAILLE_BLOC);
    if (!GEN_Status_LectureDataScan(tampon.data(), static_cast<std::uint32_t>(tampon.size()), 0))
    {
        TraceError(tracer, ORIGINE_ACQ, __FILE__, __LINE__, "GEN_Status_LectureDataScan(%p,%ld, 0x00)",
                   static_cast<void*>(tampon.data()), static_cast<long>(tampon.size()));
        // Swapping with an empty temporary also gives the memory back, which clear() would not
        // promise.
        TamponAcquisition().swap(tampon);
        return false;
    }
    if (sauve)
    {
        // One counter for all scanners of the process, atomic so that two acquisitions do not get
        // the same number. It starts again at 0 with each run of the program.
        static std::atomic<int> compteur{0};
        // Derived from the buffer and not from nbLignes, so the rounding shows in the image: the
        // 229376 bytes of ten 20000-byte lines give a picture of 11 lines.
        const int lignes =
            static_cast<int>(tampon.size() / (static_cast<std::size_t>(ppl) * (canal == 1 ? 1 : 4)));
        char nom[160];
        std::snprintf(nom, sizeof nom, "AcquisitionFixe-%d %s %s %s.bmp", compteur++,
                      canal == 0 ? "Canal RGB" : (canal == 1 ? "Canal IR" : "Canal Unknown"),
                      NomResolution(masque), NomSet(set));
        CDib dib(ppl, lignes, 24);
        for (int i = 0; i < lignes; ++i)
            for (int j = 0; j < ppl; ++j)
            {
                unsigned char* pixel = dib.PixelPtr(j, lignes - 1 - i);
                if (canal == 1)
                    pixel[0] = pixel[1] = pixel[2] = tampon[static_cast<std::size_t>(i) * ppl + j];
                else
                {
                    std::uint32_t mot = 0;
                    std::memcpy(&mot, tampon.data() + 4 * (static_cast<std::size_t>(i) * ppl + j), 4);
                    pixel[0] = static_cast<unsigned char>(mot >> 2);
                    pixel[1] = static_cast<unsigned char>(mot >> 14);
                    pixel[2] = static_cast<unsigned char>(mot >> 24);
                }
            }
        // The result of the write is not looked at: the picture is a by-product and the
        // acquisition counts as good without it.
        dib.WriteBMP(
            platform::join_path(platform::join_path(platform::data_root().string(), "Logs"), nom).c_str());
    }
    return true;
}

// ---- calibration pass before a prescan

bool CScannerTq4400::CAL_Prescan2()
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CAL_Prescan2()");
    SDerniereCalibration& derniere = DerniereCalibration();
    // At most five passes. Another one is started when the failure came with an SPI warning; other
    // failures end the loop after their first pass.
    for (int essai = 1;; ++essai)
    {
        // Each try gets a new calibration object, so nothing carries over from a failed one.
        // Without a factory the pointer is null and the pass fails at the calibration step.
        std::unique_ptr<ICalibrationScanner> calibration =
            m_Services.calibration ? m_Services.calibration(*this) : nullptr;
        TraceInfo(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CAL_Prescan2() ESSAI:%d", essai);
        // One whole pass, written as a lambda so that each step can leave with false while the log
        // reading and retry decision stay in one place below. It uses m_pGestionDonnees unchecked;
        // the call after it tests the pointer first.
        auto etape = [&]() -> bool
        {
            const int typeDocument = Donne_TypeDocument();
            // Stored in the member because CTL_PositionFiltreMedia and the light stability
            // measurement choose their settings by it.
            m_nTypePasseVueCalibre = Donne_TypePasseVue();
            if (typeDocument == 0 || m_nTypePasseVueCalibre == -1)
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Pas de Passe vue détecté failed");
                SetGS_Error(GS_ERROR_SW_FILM_CARRIER_MISSING, 0);
                return false;
            }
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "INT_Control_InfoAcq(TypeFilm=%d)",
                       m_nTypePasseVueCalibre);
            const ParamAcqIntensite infos =
                m_pGestionDonnees->Donne_ParamAcqIntensite(m_nTypePasseVueCalibre);
            if (!INT_Control_InfoAcq(&infos))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__,
                           "Writting Current Acquisition Infos Failed");
                return false;
            }
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "INT_Control_Reinit()");
            if (!INT_Control_Reinit(true))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "INT_Control_Reinit failed");
                return false;
            }
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "ACEX_Control_EcritureReg()");
            if (!ACEX_Control_EcritureReg(0, 0))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__,
                           "ACEX_Control_EcritureReg(REG_CONTROL_INDICE, 0) failed");
                return false;
            }
            AttenteMs(100);
            std::uint32_t nouveau = 0;
            if (!FC_Status_Nouveau(&nouveau))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "FC_Status_Nouveau() failed");
                return false;
            }
            // Held just long enough to compare with the record. The hardware steps that follow run
            // without it, so another scanner is not blocked by this calibration.
            std::unique_lock<std::mutex> verrou(derniere.verrou);
            const bool premiere = derniere.premiereDue;
            // Part of the comparison below: switching between mode 1 and any other mode since the
            // last calibration calls for a complete one.
            const bool modeCodeur = m_nModeAcquisition == 1;
            // The record of the last calibration is the process's, the results are this scanner's: a scanner
            // opened after another one closed has none yet, and a short calibration would work on empty sets.
            const bool complete = premiere || m_bForceCalibration || derniere.typeDocument != typeDocument ||
                                  derniere.media != Donne_Media() || derniere.modeCodeur != modeCodeur ||
                                  !m_pGestionDonnees->Donne_ResultatsCalibres();
            verrou.unlock();
            // Homes the wheel and closes it for the first calibration, or when the device reports
            // a non-zero FC_Status_Nouveau. A calibration that is complete for another reason does
            // not home the wheel here.
            if ((premiere || nouveau != 0) && !CTL_PositionFiltreObture(true, true))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CTL_PositionFiltreObture() failed");
                return false;
            }
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__,
                       "***** bCalibrationComplete = %s (m_bForceCalibration = %s) *****",
                       complete ? "true" : "false", m_bForceCalibration ? "true" : "false");
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_WaitSteady()");
            if (!Lamp_WaitSteady())
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_WaitSteady() timeout)");
                return false;
            }
            // The && makes a missing calibration object count as a failed calibration instead of a
            // null call.
            const bool calibre =
                calibration && (complete ? calibration->Calibre(m_nTypePasseVueCalibre)
                                         : calibration->CalibreCourte(m_nTypePasseVueCalibre));
            if (!calibre)
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__,
                           complete ? "Calibration longue() échec" : "Calibration courte() échec");
                return false;
            }
            // Cleared after the calibration has succeeded, so a forced calibration that fails is
            // still forced on the next try.
            m_bForceCalibration = false;
            calibration->TraceResultats();
            // Destroys the calibration object before the wheel moves; nothing below may use it.
            calibration.reset();
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CTL_PositionFiltreMedia()");
            // Puts the filter for the film in place and waits for it, so the prescan does not
            // start on a turning wheel.
            if (!CTL_PositionFiltreMedia(false, true))
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CTL_PositionFiltreMedia() failed");
                return false;
            }
            // Recorded once calibration and filter move have both worked. A pass that fails
            // earlier leaves the old record, and the next one is judged against that.
            verrou.lock();
            derniere.typeDocument = typeDocument;
            derniere.media = Donne_Media();
            derniere.modeCodeur = modeCodeur;
            verrou.unlock();
            TraceDebug(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_WaitSteady()");
            if (!Lamp_WaitSteady())
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Lamp_WaitSteady() timeout)");
                return false;
            }
            // Every step may have returned true while an SPI warning was raised on the way; such a
            // pass is repeated. The record is already written and the force flag cleared by then,
            // so the repeat can be a short calibration, unless premiereDue is still set.
            return m_nGSWarning != GS_WARNING_SPI_FAILURE;
        };
        // Missing management data takes the same path as a failed pass, with the log read and an
        // error code set below.
        if (m_pGestionDonnees && etape())
        {
            std::lock_guard<std::mutex> garde(derniere.verrou);
            derniere.premiereDue = false;
            return true;
        }

        // The device log is read after every failed pass, before the codes are cleared for another
        // try. If even that read fails, there are no more tries.
        std::vector<std::uint8_t> log(TAILLE_LOG);
        if (!ERR_Log(log.data()))
        {
            TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "ERR_Log() failed");
            return false;
        }
        CScannerTq4400Log(log.data(), TAILLE_LOG).Decode(true);
        if (essai > 4 || m_nGSWarning != GS_WARNING_SPI_FAILURE)
        {
            // Some steps fail without setting an error code. This one makes sure that the caller
            // does not get false together with the code 0.
            if (m_nGSError == 0)
            {
                TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "Erreur non positionnée");
                SetGS_Error(GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE, 0);
            }
            return false;
        }
        TraceError(tracer, ORIGINE_CALIB, __FILE__, __LINE__, "CAL_Prescan2() ESSAI:%d failed", essai);
        // Both codes are cleared, because the next pass tests the warning to judge itself and
        // would otherwise fail on the one left by this pass.
        SetGS_Warning(0);
        SetGS_Error(0, 0);
    }
}

// Takes effect at the next CAL_Prescan2. Passing false withdraws a request that is still pending,
// but does not prevent a complete calibration that is due for another reason.
bool CScannerTq4400::ForceCalibration(bool force)
{
    m_bForceCalibration = force;
    return true;
}
