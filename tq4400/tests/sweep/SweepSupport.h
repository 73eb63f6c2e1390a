#pragma once

// A whole prescan and scan of the simulated 24-frame 135 film through ZSCAN_*, with one device fault at a
// chosen exchange, and what a run leaves behind: how it ended, the messages, the JPEG files.
#include "interface/ZScanTestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/handles.h"
#include "platform/profile.h"
#include "platform/row_slices.h"
#include "platform/window.h"
#include "scannersim/ReceivedBlock.h"
#include "stillimage/DeviceBackend.h"
#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

namespace balayage
{

enum class Panne
{
    Aucune,
    EchangeRate,             // the exchange is refused by the device
    DebrancheRebranche,      // the cable comes out, and back a few seconds later
    DebrancheDefinitivement, // the cable comes out until the test repairs the scanner
    BlocLectureRate,         // the first read chunk from this exchange on fails
    ErreurMaterielle,        // the scanner raises a hardware error
    CoupureSecteur,          // the scanner is switched off and on: off the bus, then back in its boot monitor
    Avertissement,           // the scanner raises a warning
    JamaisPret,              // the scanner's timed operations never end
    LampeHS,                 // the lamp fails, and the scanner reports it
};

inline const char* Nom(Panne panne)
{
    switch (panne)
    {
    case Panne::Aucune:
        return "none";
    case Panne::EchangeRate:
        return "failed exchange";
    case Panne::DebrancheRebranche:
        return "disconnect and reconnect";
    case Panne::DebrancheDefinitivement:
        return "disconnect";
    case Panne::BlocLectureRate:
        return "failed bulk chunk";
    case Panne::ErreurMaterielle:
        return "hardware error";
    case Panne::CoupureSecteur:
        return "power cycle";
    case Panne::Avertissement:
        return "warning";
    case Panne::JamaisPret:
        return "never ready";
    case Panne::LampeHS:
        return "lamp failure";
    }
    return "?";
}

// The scanner's own error the hardware fault raises, and its action.
constexpr std::uint32_t ERREUR_MATERIELLE = 0x4003;
constexpr std::uint32_t ACTION_MATERIELLE = 2;
// The scanner's own error for a lamp that fails ("Lamp Failure").
constexpr std::uint32_t PANNE_LAMPE = 0x0002;
// The warning the scanner raises ("SPI Failure").
constexpr std::uint32_t AVERTISSEMENT = 1;
// How long the cable stays out before it comes back.
constexpr std::uint64_t DEBRANCHE_MS = 3000;
// How long a switched-off scanner stays off the bus before it is back in its boot monitor.
constexpr std::uint64_t HORS_TENSION_MS = 5000;

// Stands between the still image service and the simulator: counts the exchanges and injects the fault
// when the k-th one comes.
class InjecteurPannes : public stillimage::DeviceBackend
{
  public:
    explicit InjecteurPannes(std::shared_ptr<stillimage::DeviceBackend> interne)
        : m_Interne(std::move(interne))
    {
    }

    // dossier: where the photos go; those already there when the fault comes must stay as they are.
    // famille, when given: the fault waits from k on for a command of this family ("STA 60").
    void Arme(scannersim::SimScanner& sim, Panne panne, std::uint64_t k, std::filesystem::path dossier = {},
              std::string famille = {})
    {
        std::lock_guard verrou(m_Mutex);
        m_Famille = std::move(famille);
        m_Dossier = std::move(dossier);
        m_Sim = &sim;
        m_Panne = panne;
        m_K = k;
    }
    // Every fault undone: the cable back, no failure left to come.
    void Repare()
    {
        std::lock_guard verrou(m_Mutex);
        m_Panne = Panne::Aucune;
        if (m_Sim)
        {
            m_Sim->Reconnect();
            m_Sim->FailReadChunk(0);
            m_Sim->FailNextExchanges(0);
            m_Sim->SetNeverReady(false);
            m_Sim->SetLampFailure(false);
        }
        m_RebrancheA.reset();
    }
    std::uint64_t Echanges() const { return m_Echanges.load(); }
    // Waits on the clock until the scanner has made n exchanges, at most budgetMs of its time: woken by the
    // exchange that reaches n, so the waiter acts at that exchange's time without polling.
    bool AttendEchanges(std::uint64_t n, std::uint64_t budgetMs)
    {
        std::unique_lock verrou(m_Mutex);
        m_Attendus = n;
        const bool atteint = platform::current_clock().waitFor(
            verrou, m_Atteint, std::chrono::milliseconds(budgetMs), [&] { return m_Echanges.load() >= n; });
        m_Attendus.reset();
        return atteint;
    }
    // The command of the exchange the fault hit, empty while none was hit.
    std::string CommandeTouchee() const
    {
        std::lock_guard verrou(m_Mutex);
        return m_Touchee;
    }
    // The command families of every exchange, in order (for the choice of the sampled k).
    // The files of the photo folder when the fault came.
    std::vector<std::string> AvantLaPanne() const
    {
        std::lock_guard verrou(m_Mutex);
        return m_AvantLaPanne;
    }
    std::vector<std::string> Familles() const
    {
        std::lock_guard verrou(m_Mutex);
        return m_Familles;
    }
    void NoteFamilles(bool note) { m_NoteFamilles = note; }

    bool IsConnected() const override { return m_Interne->IsConnected(); }
    std::string LockPath() const override { return m_Interne->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        bool atteint = false;
        {
            std::lock_guard verrou(m_Mutex);
            const std::uint64_t index = m_Echanges++;
            if (m_Attendus && index + 1 == *m_Attendus)
            {
                platform::current_clock().noteSignal(&m_Atteint);
                atteint = true;
            }
            const std::string commande = Texte(function, in, inSize);
            if (m_NoteFamilles)
                m_Familles.push_back(Famille(commande));
            if (m_RebrancheA && GetTickCount64() >= *m_RebrancheA)
            {
                m_Sim->Reconnect();
                m_RebrancheA.reset();
            }
            if (m_Sim && m_Panne != Panne::Aucune && m_Touchee.empty() && index >= m_K &&
                (m_Famille.empty() || Famille(commande) == m_Famille))
                Injecte(commande, function);
        }
        if (atteint)
            m_Atteint.notify_all();
        return m_Interne->Escape(function, in, inSize, out, outSize, returned);
    }

    // "CTL 08", "STA 61", "RD", "MON 00", "ID": what the fault log and the sample's families name.
    static std::string Famille(const std::string& commande)
    {
        const auto espace = commande.find(' ');
        if (commande.starts_with("RD") || commande.starts_with("ID") || espace == std::string::npos)
            return commande.substr(0, 2);
        return commande.substr(0, commande.find(' ', espace + 1));
    }

  private:
    static std::string Texte(std::uint32_t function, const void* in, std::uint32_t inSize)
    {
        scannersim::ReceivedBlock bloc;
        bloc.function = function;
        const auto* octets = static_cast<const std::uint8_t*>(in);
        if (octets && inSize <= 64)
            bloc.block.assign(octets, octets + inSize);
        return bloc.Text();
    }

    void Injecte(const std::string& commande, std::uint32_t function)
    {
        switch (m_Panne)
        {
        case Panne::Aucune:
            return;
        case Panne::EchangeRate:
            m_Sim->FailNextExchanges(1);
            break;
        case Panne::DebrancheRebranche:
            m_Sim->Disconnect();
            m_RebrancheA = GetTickCount64() + DEBRANCHE_MS;
            break;
        case Panne::DebrancheDefinitivement:
            m_Sim->Disconnect();
            break;
        case Panne::BlocLectureRate:
            if (function != 0x1003 || !commande.starts_with("RD"))
                return; // the fault waits for the next read
            m_Sim->FailReadChunk(1);
            break;
        case Panne::ErreurMaterielle:
            m_Sim->RaiseHardwareError(ERREUR_MATERIELLE, ACTION_MATERIELLE);
            break;
        case Panne::CoupureSecteur:
            m_Sim->PowerCycle(HORS_TENSION_MS);
            break;
        case Panne::Avertissement:
            m_Sim->RaiseWarning(AVERTISSEMENT);
            break;
        case Panne::JamaisPret:
            m_Sim->SetNeverReady(true);
            break;
        case Panne::LampeHS:
            m_Sim->SetLampFailure(true);
            m_Sim->RaiseHardwareError(PANNE_LAMPE, 0);
            break;
        }
        m_Touchee = commande;
        std::error_code ec;
        if (!m_Dossier.empty())
            for (const auto& entree : std::filesystem::directory_iterator(m_Dossier, ec))
                m_AvantLaPanne.push_back(entree.path().filename().string());
    }

    std::shared_ptr<stillimage::DeviceBackend> m_Interne;
    mutable std::mutex m_Mutex;
    scannersim::SimScanner* m_Sim = nullptr;
    Panne m_Panne = Panne::Aucune;
    std::uint64_t m_K = 0;
    std::atomic<std::uint64_t> m_Echanges{0};
    std::condition_variable m_Atteint;
    std::optional<std::uint64_t> m_Attendus; // the count a thread waits for
    std::string m_Touchee;
    std::string m_Famille;
    std::filesystem::path m_Dossier;
    std::vector<std::string> m_AvantLaPanne;
    std::optional<std::uint64_t> m_RebrancheA;
    std::vector<std::string> m_Familles;
    std::atomic<bool> m_NoteFamilles{false};
};

// The resources a run must give back: global memory blocks, handles, threads of the process.
struct Ressources
{
    std::size_t blocs = 0;
    std::size_t handles = 0;
    std::size_t threads = 0;

    static Ressources Maintenant()
    {
        // The process's row threads live as long as it does, started by the first pass that splits rows:
        // started here, they count in every reading, before a run as after it.
        platform::split_rows(4096, 1, [](std::uint32_t, std::uint32_t) {});
        std::size_t threads = 0;
        for ([[maybe_unused]] const auto& tache : std::filesystem::directory_iterator("/proc/self/task"))
            ++threads;
        return {platform::global_blocks_live(), platform::handles_live(), threads};
    }
    bool operator==(const Ressources&) const = default;
};

inline std::string Texte(const Ressources& r)
{
    return std::to_string(r.blocs) + " global blocks, " + std::to_string(r.handles) + " handles, " +
           std::to_string(r.threads) + " threads";
}

// The simulated scanner of the sweep: 135 carrier with its window as the shipped 135 line windows, the
// default 24-frame negative film in it.
inline scannersim::SimProfile ProfilFilm135()
{
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

// How one cycle ended.
struct FinCycle
{
    std::vector<MSG> messages;
    UINT fin = 0; // 0: no end within the budget
    std::optional<MSG> erreur;
};

// Waits in short slices of virtual time for one of the ends of a cycle, up to budget ms of virtual time;
// a loaded machine lets time jump at most one slice.
inline FinCycle AttendFin(HWND fenetre, std::uint64_t budgetMs)
{
    FinCycle fin;
    const std::uint64_t limite = GetTickCount64() + budgetMs;
    while (GetTickCount64() < limite)
    {
        const auto message =
            platform::WindowRegistry::instance().get(fenetre, std::chrono::milliseconds(1000));
        if (!message)
            continue;
        if (std::getenv("TQ_SWEEP_DEBUG"))
            std::cout << std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                                 .count() %
                             1000000
                      << " real, " << GetTickCount64() << " virtual: message " << std::hex << message->message
                      << std::dec << " " << message->wParam << " " << message->lParam << "\n";
        fin.messages.push_back(*message);
        if (message->message == UM_GS_ERROR && !fin.erreur)
            fin.erreur = *message;
        if (message->message == UM_PRESCAN_END || message->message == UM_SCAN_END ||
            message->message == UM_CYCLE_ABORTED || message->message == UM_PRESCAN_END_MANUAL)
        {
            fin.fin = message->message;
            return fin;
        }
    }
    return fin;
}

constexpr int32_t NB_VUES = 24;

// Where the frames are not found on the strip, the host gives their positions: a framing cycle of its own
// (its call's code, and how it ended).
inline std::pair<int32_t, FinCycle> CadreParLHote(HWND fenetre, ZSCAN_HANDLE h, std::uint64_t budgetMs)
{
    std::vector<ZSCANFramePosition> vues;
    for (int32_t i = 0; i < NB_VUES; ++i)
        vues.push_back({300 + 540 * i, 300 + 540 * i + 480});
    const int32_t code = ZSCAN_set_frame_positions(h, NB_VUES, vues.data());
    return {code, code == ZSCAN_OK ? AttendFin(fenetre, budgetMs) : FinCycle{}};
}

// The settings of the film's prescan and scan: the photos go to dossier as photo_01.jpg, photo_02.jpg...
inline bool RegleFilm(ZSCAN_HANDLE h, const std::filesystem::path& dossier)
{
    return ZSCAN_set_resolution(h, ZSCANResolutionMiddlePrescan) == ZSCAN_OK &&
           ZSCAN_set_hr_output_formatstring(h, (dossier / "photo_%02d.jpg").c_str()) == ZSCAN_OK &&
           ZSCAN_set_first_document_index(h, 1) == ZSCAN_OK &&
           ZSCAN_set_document_size(h, ZSCANDocType135, ZSCANDocSize24X36) == ZSCAN_OK;
}

// A prescan that ends normally with the film's documents (framed by the host where the strip gives none).
inline bool PrescanNormal(HWND fenetre, ZSCAN_HANDLE h, const _GIAInterface& gia,
                          int32_t* documents = nullptr)
{
    constexpr std::uint64_t BUDGET = 20 * 60 * 1000;
    if (ZSCAN_prescan(h, &gia) != ZSCAN_OK || AttendFin(fenetre, BUDGET).fin != UM_PRESCAN_END)
        return false;
    int32_t nb = 0;
    if (ZSCAN_get_document_count(h, &nb) != ZSCAN_OK)
        return false;
    if (nb == 0 && CadreParLHote(fenetre, h, BUDGET).second.fin != UM_PRESCAN_END)
        return false;
    if (documents)
        *documents = nb;
    return ZSCAN_get_document_count(h, &nb) == ZSCAN_OK && nb > 0;
}

// The JPEG files of a folder by name, with their bytes; other files (a temporary file left behind) too.
inline std::map<std::string, std::string> Fichiers(const std::filesystem::path& dossier)
{
    std::map<std::string, std::string> fichiers;
    std::error_code ec;
    for (const auto& entree : std::filesystem::directory_iterator(dossier, ec))
    {
        std::ifstream in(entree.path(), std::ios::binary);
        fichiers[entree.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return fichiers;
}

// A JPEG written whole: starts with its start-of-image marker and ends with its end-of-image marker.
inline bool JpegEntier(const std::string& octets)
{
    return octets.size() > 4 && static_cast<unsigned char>(octets[0]) == 0xFF &&
           static_cast<unsigned char>(octets[1]) == 0xD8 &&
           static_cast<unsigned char>(octets[octets.size() - 2]) == 0xFF &&
           static_cast<unsigned char>(octets[octets.size() - 1]) == 0xD9;
}

} // namespace balayage
