#pragma once

#include <cstdint>

class CScannerTq4400BasNiveau;

// Lamp status record as the scanner returns it (56 bytes, little-endian).
struct SStatusLampe
{
    std::uint32_t dwMsTimeStamp;
    std::uint32_t dwMillivolt;
    std::uint8_t bIR;
    std::uint8_t bSteady;
    std::uint8_t bOk;
    std::uint8_t bFanOn;
    struct
    {
        std::uint32_t dwMsTimeForSteady;
        std::uint32_t dwMsTimeForFanOff;
        std::uint32_t dwAutres[2];
    } Config;
    struct
    {
        std::uint32_t dwMillivolt;
        std::uint32_t bIR;
        std::uint32_t dwMsDelai;
    } Command;
    std::uint32_t bCommand;
    std::uint32_t dwMsTimeCommand;
    std::uint32_t dwDebugError;
    std::uint32_t dwNbrRejets;
};
static_assert(sizeof(SStatusLampe) == 56, "SStatusLampe is the 56-byte lamp status record");

// Drives the scanner's light source through the lamp commands. The command set creates one on
// first use (CScannerTq4400BasNiveau::CreeLampe, defined with this class) and deletes it with
// itself through the virtual destructor.
class CLamp
{
  public:
    explicit CLamp(CScannerTq4400BasNiveau* commandes);
    virtual ~CLamp();

    CLamp(const CLamp&) = delete;
    CLamp& operator=(const CLamp&) = delete;

    bool Set(std::uint32_t millivolt, bool infrarouge);
    bool Off();
    bool WaitSteady();
    bool ReadStatus();
    int Rafraichit();
    const SStatusLampe& Donne_Status() const { return m_Status; }

    // Module-wide lamp timings, in seconds.
    static void Affecte_Timings(long preheat, long shutdown, long periodeRepos, long dureeRepos);
    static void Donne_Timings(long* preheat, long* shutdown, long* periodeRepos, long* dureeRepos);

    static constexpr int GS_ERREUR_LAMPE_INSTABLE = 0xC005;

  private:
    SStatusLampe m_Status{};
    CScannerTq4400BasNiveau* m_pCommandes;
};

// The lamp operations for a lamp that may not exist yet: without one they trace "Lamp not yet
// created" (Warning) and fail.
bool LampeSet(CLamp* lampe, std::uint32_t millivolt, bool infrarouge);
bool LampeOff(CLamp* lampe);
bool LampeWaitSteady(CLamp* lampe);
bool LampeReadStatus(CLamp* lampe);
