#include "fuzz_input.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"
#include "testsupport/InstalledScanners.h"
#include "testsupport/TempFolder.h"
#include "tq4400/ZScan.h"
#include "zscan/BuiltinAnalysis.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// A host driving the driver in any order: one simulated 135 scanner with film, installed in code, on the
// virtual clock; a sequence of ZSCAN_* calls with arguments of the right types (the open handle, a closed
// one, a made-up one, null; indexes out of range; null pointers where a pointer is optional), cycles
// started, waited for, cancelled or left running, some calls made from a second thread (a cancel or a
// second start of the same cycle). Every answer is a code of the interface; every cycle ends within a
// generous virtual time; nothing reaches a sanitizer.
namespace
{

constexpr std::uint64_t CYCLE_MAX_MS = 30 * 60 * 1000;
constexpr int APPELS_MAX = 24;

bool codeDocumente(int32_t code)
{
    return code == ZSCAN_OK ||
           (code >= ZSCAN_ERR_NULL_POINTER && code <= ZSCAN_ERR_CAPABILITY_READ && code != ZSCAN_ERR_UNUSED);
}

void verifie(int32_t code)
{
    if (!codeDocumente(code))
        fuzz_finding("a ZSCAN_* call answered a code the interface does not have");
}

// Two documents never share a file: the next document's path is not this one's.
void VerifieNomAPart(ZSCAN_HANDLE h, int32_t index, const char* chemin)
{
    char suivant[1024] = {};
    if (ZSCAN_get_scanned_image_path(h, index + 1, sizeof suivant, suivant) == ZSCAN_OK &&
        std::strcmp(suivant, chemin) == 0)
        fuzz_finding("two documents are given one file");
}

bool estFin(UINT message)
{
    return message == UM_PRESCAN_END || message == UM_SCAN_END || message == UM_CYCLE_ABORTED ||
           message == UM_PRESCAN_END_MANUAL;
}

class Hote
{
  public:
    explicit Hote(const std::filesystem::path& sortie) : m_Sortie(sortie) {}
    ~Hote()
    {
        for (ZSCAN_HANDLE h : m_Ouverts)
            TermineEtFerme(h);
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    void Appel(FuzzInput& in);

    // Waits for the messages of the cycles started until they have all ended.
    void AttendFinCycles()
    {
        const std::uint64_t limite = GetTickCount64() + CYCLE_MAX_MS;
        while (m_CyclesEnCours > 0)
        {
            if (GetTickCount64() >= limite)
                fuzz_finding("a cycle did not end within half an hour of virtual time");
            const auto message =
                platform::WindowRegistry::instance().get(m_Fenetre, std::chrono::milliseconds(1000));
            if (message && estFin(message->message))
                --m_CyclesEnCours;
        }
    }

  private:
    ZSCAN_HANDLE Handle(FuzzInput& in)
    {
        switch (in.takeInRange(0, 7))
        {
        case 0:
            return nullptr;
        case 1:
            return m_Fermes.empty() ? nullptr : *m_Fermes.begin();
        case 2:
            return reinterpret_cast<ZSCAN_HANDLE>(static_cast<std::uintptr_t>(in.take<std::uint32_t>()) |
                                                  0x1000);
        default:
            return m_Ouverts.empty() ? nullptr : *m_Ouverts.begin();
        }
    }
    template <class E> E Enum(FuzzInput& in, int dernier)
    {
        return static_cast<E>(
            static_cast<int32_t>(in.takeInRange(0, static_cast<std::uint32_t>(dernier) + 3)) - 1);
    }
    int32_t Index(FuzzInput& in) { return static_cast<int32_t>(in.takeInRange(0, 30)) - 2; }

    void Ouvre()
    {
        ZSCANScannerInfo infos[2]{};
        int32_t nb = 0;
        verifie(ZSCAN_enumerate_scanners(2, infos, &nb));
        ZSCAN_HANDLE h = nullptr;
        const int32_t code = ZSCAN_open_scanner(nb > 0 ? infos[0].nId : 1, m_Fenetre, &h);
        verifie(code);
        if (code == ZSCAN_OK && h)
            m_Ouverts.insert(h);
    }
    void TermineEtFerme(ZSCAN_HANDLE h)
    {
        if (m_CyclesEnCours > 0)
        {
            verifie(ZSCAN_cancel_current_cycle(h));
            AttendFinCycles();
        }
        verifie(ZSCAN_close_scanner(h));
        m_Fermes.insert(h);
    }
    void Cycle(int32_t code)
    {
        verifie(code);
        if (code == ZSCAN_OK)
            ++m_CyclesEnCours;
    }

    std::filesystem::path m_Sortie;
    HWND m_Fenetre = platform::WindowRegistry::instance().create("fuzzhost");
    std::set<ZSCAN_HANDLE> m_Ouverts;
    std::set<ZSCAN_HANDLE> m_Fermes;
    zscan::BuiltinAnalysis m_Analyse;
    _GIAInterface m_Gia = m_Analyse.Interface();
    // Cycles started whose end has not been seen; a cancel that lands as a cycle ends adds one
    // more end than counted, never fewer.
    int m_CyclesEnCours = 0;
};

void Hote::Appel(FuzzInput& in)
{
    const std::uint32_t choix = in.takeInRange(0, 31);
    if (choix == 0)
        return Ouvre();
    if (choix == 1)
    {
        if (m_Ouverts.empty())
            return;
        const ZSCAN_HANDLE h = *m_Ouverts.begin();
        m_Ouverts.erase(h);
        if (in.takeBool())
            return TermineEtFerme(h);
        // The host gives up: the scanner closes under whatever cycle runs.
        verifie(ZSCAN_close_scanner(h));
        m_Fermes.insert(h);
        m_CyclesEnCours = 0;
        while (platform::WindowRegistry::instance().peek(m_Fenetre, true))
        {
        }
        return;
    }
    if (choix == 2)
    {
        if (!m_Ouverts.empty())
            AttendFinCycles();
        return;
    }
    const ZSCAN_HANDLE h = Handle(in);
    int32_t entier = 0;
    switch (choix)
    {
    case 3:
        return verifie(ZSCAN_reset_and_init(h));
    case 4:
        return verifie(ZSCAN_control_scanner(h, Enum<ZSCANControl>(in, 1)));
    case 5:
        return Cycle(ZSCAN_prescan(h, in.takeBool() ? &m_Gia : nullptr));
    case 6:
        return Cycle(ZSCAN_scan(h));
    case 7:
    {
        const int32_t code = ZSCAN_cancel_current_cycle(h);
        verifie(code);
        // A cancel while idle still runs the abort steps and posts their end.
        if (code == ZSCAN_OK && m_CyclesEnCours == 0)
            ++m_CyclesEnCours;
        return;
    }
    case 8:
        return verifie(ZSCAN_set_resolution(h, Enum<ZSCANResolution>(in, 3)));
    case 9:
        return verifie(ZSCAN_set_document_media(h, Enum<ZSCANDocMedia>(in, 2)));
    case 10:
        return verifie(ZSCAN_set_document_size(h, Enum<ZSCANDocType>(in, 3), Index(in)));
    case 11:
        return verifie(ZSCAN_set_spk_state(h, Enum<ZSCANUseSpk>(in, 1), Enum<ZSCANSpkQuality>(in, 2)));
    case 12:
    {
        const std::uint32_t choix = in.takeInRange(0, 3);
        std::string nom = choix == 1 ? "photo_%02d.jpg" : choix == 0 ? "p%d%s.jpg" : in.takeText(64);
        // The host's own name stays in the output folder.
        std::replace(nom.begin(), nom.end(), '/', '_');
        std::replace(nom.begin(), nom.end(), '\\', '_');
        const std::string motif = (m_Sortie / nom).string();
        return verifie(ZSCAN_set_hr_output_formatstring(h, in.takeBool() ? motif.c_str() : nullptr));
    }
    case 13:
        return verifie(ZSCAN_set_first_document_index(h, Index(in)));
    case 14:
        return verifie(ZSCAN_force_calibration(h, Enum<ZSCANForce>(in, 1)));
    case 15:
        return verifie(ZSCAN_get_document_count(h, in.takeBool() ? &entier : nullptr));
    case 16:
        return verifie(ZSCAN_set_selection_state(h, Index(in), Enum<ZSCANStateSelected>(in, 1)));
    case 17:
        return verifie(ZSCAN_get_document_printability(h, Index(in), &entier));
    case 18:
    {
        ZSCANDocumentBarcode codeBarre{};
        ZSCANFilmBarcode film{};
        ZSCANFilmDmin dmin{};
        verifie(ZSCAN_get_document_barcode(h, Index(in), &codeBarre));
        verifie(ZSCAN_get_film_barcode(h, &film));
        return verifie(ZSCAN_get_film_dmin(h, &dmin));
    }
    case 19:
    {
        CMTR_ProcessedFrame* traitee = nullptr;
        CMTR_RawFrame* brute = nullptr;
        verifie(ZSCAN_get_mtr_processed_frame(h, Index(in), &traitee));
        return verifie(ZSCAN_get_mtr_raw_frame(h, Index(in), &brute));
    }
    case 20:
    {
        HGLOBAL bloc = nullptr;
        const int32_t code = ZSCAN_get_document_prescan_dib(h, Index(in), Enum<ZSCANAnalysed>(in, 1), &bloc);
        verifie(code);
        if (bloc)
            GlobalFree(bloc);
        return;
    }
    case 21:
    {
        HGLOBAL bloc = nullptr;
        verifie(ZSCAN_get_prescan_band_dib(h, Enum<ZSCANAnalysed>(in, 1), &bloc));
        if (bloc)
            GlobalFree(bloc);
        return;
    }
    case 22:
    {
        char chemin[256] = {};
        const auto taille = static_cast<int32_t>(in.takeInRange(0, sizeof chemin - 1)) - 1;
        const int32_t index = Index(in);
        const int32_t code = ZSCAN_get_scanned_image_path(h, index, taille, chemin);
        verifie(code);
        if (code == ZSCAN_OK)
            VerifieNomAPart(h, index, chemin);
        return;
    }
    case 23:
        return verifie(ZSCAN_set_frame_offset(h, Index(in), static_cast<int32_t>(in.take<std::int16_t>())));
    case 24:
        return Cycle(ZSCAN_recalculate_framing(h, Enum<ZSCANFramingType>(in, 1)));
    case 25:
    {
        std::vector<ZSCANFramePosition> cadres(in.takeInRange(0, 6));
        for (auto& cadre : cadres)
        {
            cadre.start = static_cast<int32_t>(in.take<std::int16_t>());
            cadre.stop = cadre.start + static_cast<int32_t>(in.takeInRange(0, 2000));
        }
        const auto nb = static_cast<int32_t>(cadres.size()) - static_cast<int32_t>(in.takeInRange(0, 1));
        return Cycle(ZSCAN_set_frame_positions(h, nb, cadres.empty() ? nullptr : cadres.data()));
    }
    case 26:
    {
        int32_t max = 0;
        int32_t min = 0;
        return verifie(ZSCAN_get_manual_framing_capabilities(h, Enum<ZSCANDocType>(in, 3),
                                                             Enum<ZSCANResolution>(in, 3), &max, &min));
    }
    case 27:
    {
        ZSCANDocSize tailles[16]{};
        const auto max = static_cast<int32_t>(in.takeInRange(0, 17)) - 1;
        return verifie(ZSCAN_get_supported_document_sizes_for_resolution(
            h, Enum<ZSCANDocType>(in, 3), Enum<ZSCANResolution>(in, 3), max, tailles, &entier));
    }
    case 28:
    {
        int32_t presence = 0;
        verifie(ZSCAN_get_film_presence(h, &presence));
        return verifie(ZSCAN_get_cartridge_presence(h, &presence));
    }
    case 29:
    {
        ZSCANDibSize taille{};
        return verifie(ZSCAN_get_theorical_dib_size(h, Enum<ZSCANResolution>(in, 3), &taille));
    }
    case 30:
    {
        // Two calls at once, from this thread and a second one: a cancel, or the same cycle start. The second
        // thread holds virtual time as a host's busy thread does, so a wait of its own inside the driver
        // must be one the clock sees.
        const bool scan = in.takeBool();
        const bool memeCycle = in.takeBool();
        auto demarre = [&] { return scan ? ZSCAN_scan(h) : ZSCAN_prescan(h, &m_Gia); };
        int32_t code = ZSCAN_OK;
        std::thread second(
            [&]
            {
                platform::ClockParticipant participant;
                code = memeCycle ? demarre() : ZSCAN_cancel_current_cycle(h);
            });
        Cycle(demarre());
        second.join();
        if (memeCycle)
            return Cycle(code);
        verifie(code);
        if (code == ZSCAN_OK && m_CyclesEnCours == 0)
            ++m_CyclesEnCours;
        return;
    }
    default:
    {
        int32_t configuration = 0;
        return verifie(ZSCAN_check_config_code(h, Enum<ZSCANCheck>(in, 1), &configuration));
    }
    }
}

scannersim::SimProfile Profil()
{
    scannersim::SimProfile profil = testsupport::sim_profile("running");
    profil.filmWindowFirst = 1300;
    profil.filmWindowLast = 4400;
    profil.filmPresent = true;
    return profil;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempRoot racine("tqfuzz_zscan");
    static const bool donnees = []
    {
        std::filesystem::copy(
            std::filesystem::path(TQ_SOURCE_DIR) / "data" / "Tq4400", racine.path() / "Tq4400",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // The prescans sweep the leader and the first frames only: a sequence costs seconds, not minutes.
        const std::string constantes = (racine.path() / "Tq4400" / "Constantes" / "tq4400data.cst").string();
        for (const char* section : {"PARAM_TAILLE_PrescanMR_135", "PARAM_TAILLE_PrescanHR_135"})
            platform::profile_write(constantes, section, "NBLIGNES", "22000");
        return true;
    }();
    (void)donnees;

    // The driver loads and unloads the defect-removal library by name; an instrumented library that
    // leaves the process would take the fuzzer's coverage counters with it, so it stays loaded.
    static const bool chargees = []
    {
        const std::filesystem::path dossier = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        for (const char* nom : {"libspk.so", "libxspk.so"})
            ::dlopen((dossier / nom).c_str(), RTLD_NOW | RTLD_NODELETE);
        return true;
    }();
    (void)chargees;

    FuzzInput in(data, size);
    platform::VirtualClock horloge;
    platform::ScopedClock installe(horloge);
    testsupport::InstalledScanners scanners({Profil()});
    const testsupport::TempFolder sortie("tqfuzz_photos");
    {
        Hote hote(sortie.path());
        for (int i = 0; i < APPELS_MAX && in.remaining() > 0; ++i)
            hote.Appel(in);
    }
    return 0;
}
