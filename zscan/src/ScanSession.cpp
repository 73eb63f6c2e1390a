/*
 * Runs one complete scan through the driver library, from loading it to listing the files written.
 * ScanSession holds the state and Run fixes the order of the steps. The driver works by cycles: a
 * call starts the prescan or the scan, and WaitForEnd then reads the messages posted to the host
 * window until one ends the cycle. A step that fails throws Failure, which unwinds the session,
 * closing the scanner, and reaches RunHost as a text and an exit status. Signals are looked at
 * between steps and while waiting, so an interruption takes the same way out.
 */
#include "ScanSession.h"

#include "DefectLog.h"
#include "DefectRemovalLibrary.h"
#include "DriverLibrary.h"
#include "ErrorTexts.h"
#include "HostAnalysis.h"
#include "HostWindow.h"
#include "Interruption.h"
#include "ProgressDisplay.h"
#include "RunDevices.h"

#include "platform/clock.h"
#include "platform/global_memory.h"
#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zscan
{

namespace
{

namespace fs = std::filesystem;

constexpr int MAX_SCANNERS = 16;
constexpr int MAX_SIZES = 16;
constexpr int PATH_SIZE = 4096;
// At one look every 100 ms, the 20 s wait allows about 200 looks for the film.
constexpr std::chrono::milliseconds CARRIER_WAIT(20000);
constexpr std::chrono::milliseconds CARRIER_POLL(100);

// A driver call or a step that failed, with the text the user sees and the exit status.
struct Failure
{
    std::string text;
    int status = 1;
};

// The four-iterator form of std::equal also compares lengths: "AUTO" matches "Auto", "Aut" does
// not.
bool SameName(const std::string& a, const char* b)
{
    const std::string other(b);
    return std::equal(a.begin(), a.end(), other.begin(), other.end(),
                      [](char x, char y)
                      { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}

// The driver's type number is the index into the table; a number outside 0 to 3 gives "unknown"
// instead of reading past it.
const char* DocumentTypeName(int type)
{
    static const char* const NAMES[] = {"135", "APS", "120", "mounted slide"};
    return type >= 0 && type < 4 ? NAMES[type] : "unknown";
}

const char* MediaName(int media)
{
    static const char* const NAMES[] = {"negative", "positive", "black and white"};
    return media >= 0 && media < 3 ? NAMES[media] : "unknown";
}

// Frame 12 reads "12", or "12A" with the semi-frame mark; a number of zero or below reads "-".
std::string FrameText(const ZSCANDocumentBarcode& barcode)
{
    if (barcode.frame_number <= 0)
        return "-";
    return std::to_string(barcode.frame_number) + (barcode.semi_frame == ZSCANSemiFrame ? "A" : "");
}

// The state of one run, used once: Run goes through the steps, and the members carry what a later
// step needs, such as the film type, the resolution and the selected photos. It keeps references
// to the options and settings, which must outlive it.
class ScanSession
{
  public:
    ScanSession(const Options& options, const HostSettings& settings)
        : m_options(options), m_settings(settings), m_display(settings.out, settings.terminal),
          m_high(options.highResolution)
    {
    }
    // Covers the runs that end by an exception; after a normal run the handle is already null and
    // Close does nothing.
    ~ScanSession() { Close(); }

    // The order matters: settings need the film type that Prepare reads, the scan needs the
    // selection made from the prescan, and Report asks the driver for paths while the scanner is
    // still open. ReportDefects unloads the driver, so it must follow Close.
    void Run()
    {
        Load();
        Open();
        StopIfInterrupted("before the reset");
        Prepare();
        StopIfInterrupted("before the prescan");
        ApplySettings();
        Prescan();
        SelectDocuments();
        Scan();
        Report();
        Close();
        ReportDefects();
        m_display.Line("JPEG files in " + OutputFolder());
    }

  private:
    void Load()
    {
        std::string error;
        // The film's device folder goes into the environment before the driver is loaded, so the
        // driver finds TQ4400_DEVICES set from its first call. Without a film the variable stays
        // as the user has it.
        if (!m_options.film.empty() && !m_devices.Prepare(m_options.film, m_options.device, error))
            throw Failure{error};
        if (!m_driver.Load(error))
            throw Failure{error};
        const fs::path root = platform::data_root();
        if (m_options.defectRemoval && !NameDefectRemovalLibrary(root, m_options.defectLibrary, error))
            throw Failure{error};
        if (!m_analysis.Start(m_options.analysis, root, error))
            throw Failure{error};
        if (m_analysis.FellBack())
            m_display.Line(std::string("The ") + AnalysisName(m_options.analysis) +
                           " engine cannot be used: film exposure analyses the film instead");
    }

    // A failed call ends the run with the driver's code and, when it posted one, its scanner error.
    void Check(std::int32_t code, const char* function)
    {
        if (code == ZSCAN_OK)
            return;
        // A scanner error may still be waiting in the queue when the call returns. Reading the
        // queue first puts it into m_scannerError in time for the text below.
        Drain();
        std::string text = std::string(function) + " failed: " + ReturnCodeText(code);
        if (m_scannerError)
            text += "; scanner error " + *m_scannerError;
        throw Failure{text};
    }

    void Open()
    {
        std::vector<ZSCANScannerInfo> scanners(MAX_SCANNERS);
        std::int32_t count = 0;
        Check(m_driver.ZSCAN_enumerate_scanners(MAX_SCANNERS, scanners.data(), &count),
              "ZSCAN_enumerate_scanners");
        // The count is clamped before it becomes a size: -1 gives an empty list, and 20 gives the
        // 16 entries the buffer holds.
        scanners.resize(static_cast<std::size_t>(std::clamp(count, 0, MAX_SCANNERS)));
        // With no name asked for, the first scanner matches. A given name must match exactly,
        // upper and lower case included.
        const auto chosen =
            std::find_if(scanners.begin(), scanners.end(),
                         [&](const ZSCANScannerInfo& info)
                         { return m_options.device.empty() || m_options.device == info.szName; });
        if (chosen == scanners.end())
        {
            std::string names;
            for (const auto& info : scanners)
                names += std::string(names.empty() ? "" : ", ") + "\"" + info.szName + "\"";
            throw Failure{"no scanner named \"" + m_options.device + "\" (found " + names + ")"};
        }
        m_display.Line(std::string("Scanner \"") + chosen->szName + "\" on " +
                       (chosen->nBus == 2   ? "USB"
                        : chosen->nBus == 1 ? "SCSI"
                                            : "another bus"));
        ZSCAN_HANDLE handle = nullptr;
        // The handle goes into m_handle only once the call has succeeded, so Close is not given
        // the result of a failed open.
        Check(m_driver.ZSCAN_open_scanner(chosen->nId, m_window.Handle(), &handle), "ZSCAN_open_scanner");
        m_handle = handle;
    }

    void Prepare()
    {
        // Before the reset a scanner in its boot monitor runs no firmware to compare: a mismatch
        // counts only if it stays after the firmware download.
        std::int32_t config = 0;
        Check(m_driver.ZSCAN_check_config_code(m_handle, ZSCANCheckDriver, &config),
              "ZSCAN_check_config_code");
        Check(m_driver.ZSCAN_set_msg_window(m_handle, m_window.Handle()), "ZSCAN_set_msg_window");
        m_display.Line("Reset and initialisation...");
        Check(m_driver.ZSCAN_reset_and_init(m_handle), "ZSCAN_reset_and_init");
        Check(m_driver.ZSCAN_control_scanner(m_handle, ZSCANControlStandby), "ZSCAN_control_scanner");
        // The second check overwrites config, so a mismatch that the reset cured prints no
        // warning. A config of 0 from the first check is not asked for again.
        if (config != 0)
            Check(m_driver.ZSCAN_check_config_code(m_handle, ZSCANCheckDriver, &config),
                  "ZSCAN_check_config_code");
        if (config != 0)
            m_display.Line("Warning: the scanner's files and firmware versions do not match (check code " +
                           std::to_string(config) + ")");

        ZSCANDocType type = ZSCANDocType135;
        Check(m_driver.ZSCAN_get_document_type(m_handle, &type), "ZSCAN_get_document_type");
        // The film type is kept for the rest of the run: it decides the presence test, the sizes
        // asked for and the names in the messages.
        m_type = type;
        if (!WaitForFilm())
            throw Failure{std::string("no film in the ") + DocumentTypeName(m_type) + " carrier"};
        std::int32_t steady = 0;
        Check(m_driver.ZSCAN_get_film_presence_on_period(m_handle, nullptr, &steady),
              "ZSCAN_get_film_presence_on_period");
        if (!steady)
            throw Failure{std::string("the film left the ") + DocumentTypeName(m_type) + " carrier"};
    }

    // The driver takes the carrier in a little after the reset: the film shows once it has.
    bool WaitForFilm()
    {
        // The deadline is tested after the presence calls, so the film is looked for at least once
        // and once more when the time runs out.
        const auto deadline = platform::current_clock().nowMs() + CARRIER_WAIT.count();
        for (;;)
        {
            std::int32_t present = 0;
            Check(m_driver.ZSCAN_get_film_presence(m_handle, &present), "ZSCAN_get_film_presence");
            // For APS a cartridge counts as film too. The second call reuses present, so either
            // answer ends the wait.
            if (!present && m_type == ZSCANDocTypeAPS)
                Check(m_driver.ZSCAN_get_cartridge_presence(m_handle, &present),
                      "ZSCAN_get_cartridge_presence");
            if (present)
                return true;
            if (platform::current_clock().nowMs() >= deadline)
                return false;
            // Messages posted during the wait are shown as they come, and a signal ends the wait
            // within about one poll instead of after the full 20 s.
            Drain();
            StopIfInterrupted("before the prescan");
            platform::current_clock().sleep(CARRIER_POLL);
        }
    }

    void ApplySettings()
    {
        // A scanner that offers no document size at high resolution for this film scans it at middle
        // resolution (120 film on a scanner that is not the Pro model): the run says so and does that.
        if (m_high)
        {
            std::vector<ZSCANDocSize> sizes(MAX_SIZES);
            std::int32_t count = 0;
            Check(m_driver.ZSCAN_get_supported_document_sizes_for_resolution(
                      m_handle, m_type, ZSCANResolutionHighScan, MAX_SIZES, sizes.data(), &count),
                  "ZSCAN_get_supported_document_sizes_for_resolution");
            // Just the count matters here. With none offered m_high turns false, and the prescan
            // resolution, the scan resolution and the summary line all follow it.
            if (count == 0)
            {
                m_high = false;
                m_display.Line(std::string("This scanner scans ") + DocumentTypeName(m_type) +
                               " film at middle resolution only (high resolution needs the Pro model)");
            }
        }
        // The prescan has resolution values of its own; Scan sets the matching scan value later,
        // from the same m_high.
        Check(m_driver.ZSCAN_set_resolution(m_handle, PrescanResolution()), "ZSCAN_set_resolution");
        // The command line wins over the film profile. If neither names a media, the driver's
        // setting stays, and the call below reads back what is in force for the summary line.
        if (const auto media = m_options.media ? m_options.media : m_devices.FilmMedia())
            Check(m_driver.ZSCAN_set_document_media(m_handle, static_cast<ZSCANDocMedia>(*media)),
                  "ZSCAN_set_document_media");
        ZSCANDocMedia media = ZSCANDocMediaNeg;
        Check(m_driver.ZSCAN_get_document_media(m_handle, &media), "ZSCAN_get_document_media");
        Check(m_driver.ZSCAN_set_document_size(m_handle, m_type, DocumentSize()), "ZSCAN_set_document_size");
        Check(m_driver.ZSCAN_set_spk_state(m_handle, m_options.defectRemoval ? ZSCANUseSpkYes : ZSCANUseSpkNo,
                                           ZSCANSpkQualityHigh),
              "ZSCAN_set_spk_state");

        std::error_code ec;
        fs::create_directories(m_options.output, ec);
        // An absolute path keeps the output folder independent of the driver's idea of the current
        // directory. A folder that exists already is accepted.
        const fs::path folder = fs::absolute(m_options.output, ec);
        if (ec || !fs::is_directory(folder))
            throw Failure{"cannot create the output folder " + m_options.output.string()};
        // Read as a printf format, the pattern gives scan0001.jpg for number 1, the first index
        // set below.
        const std::string pattern = (folder / "scan%04d.jpg").string();
        Check(m_driver.ZSCAN_set_hr_output_formatstring(m_handle, pattern.c_str()),
              "ZSCAN_set_hr_output_formatstring");
        Check(m_driver.ZSCAN_set_first_document_index(m_handle, 1), "ZSCAN_set_first_document_index");
        m_display.Line(
            std::string("Film: ") + DocumentTypeName(m_type) + ", " + MediaName(media) + ", " +
            (m_high ? "high" : "middle") + " resolution, size " + m_options.documentSize +
            ", defect removal " +
            (m_options.defectRemoval ? "on (" + m_options.defectLibrary + ")" : std::string("off")) +
            ", analysis " + AnalysisName(m_options.analysis));
    }

    ZSCANResolution PrescanResolution() const
    {
        return m_high ? ZSCANResolutionHighPrescan : ZSCANResolutionMiddlePrescan;
    }

    // "Auto" and "Manual" are sizes of every film; the others are those the driver lists for it.
    std::int32_t DocumentSize()
    {
        if (SameName(m_options.documentSize, "Auto"))
            return ZSCANDocSizeAuto;
        if (SameName(m_options.documentSize, "Manual"))
            return ZSCANDocSizeManual;
        std::vector<ZSCANDocSize> sizes(MAX_SIZES);
        std::int32_t count = 0;
        Check(m_driver.ZSCAN_get_supported_document_sizes(m_handle, m_type, MAX_SIZES, sizes.data(), &count),
              "ZSCAN_get_supported_document_sizes");
        std::string names;
        // The driver's count may exceed the buffer, so the loop stops at whichever is smaller.
        for (int i = 0; i < std::min(count, MAX_SIZES); ++i)
        {
            const ZSCANDocSize& size = sizes[static_cast<std::size_t>(i)];
            // strnlen stops at the end of the field, so a name that fills it without a final zero
            // is still read within bounds.
            const std::string name(size.name, strnlen(size.name, sizeof size.name));
            if (SameName(m_options.documentSize, name.c_str()))
                return size.id;
            // The names passed over are collected so that the failure below can list every size
            // looked at.
            names += (names.empty() ? "" : ", ") + name;
        }
        throw Failure{"document size \"" + m_options.documentSize + "\" is not one the scanner offers for " +
                      DocumentTypeName(m_type) + " film (Auto, Manual" + (names.empty() ? "" : ", " + names) +
                      ")"};
    }

    void Prescan()
    {
        // An analysis left in error by the last cycle is restarted before the driver gets it again.
        const std::optional<_GIAInterface> gia = m_analysis.ForPrescan();
        if (!gia)
            throw Failure{std::string("the ") + AnalysisName(m_options.analysis) +
                          " analysis did not restart after its error"};
        // Restarting the analysis may have taken time. This is the last point where a signal stops
        // the run without a cycle to cancel.
        StopIfInterrupted("before the prescan");
        Check(m_driver.ZSCAN_prescan(m_handle, &*gia), "ZSCAN_prescan");
        // Either end message will do: the manual one also completes the prescan, but without a
        // search for photos.
        WaitForEnd({UM_PRESCAN_END, UM_PRESCAN_END_MANUAL}, "prescan");
    }

    // Every printable document is scanned; the others are shown and left out.
    void SelectDocuments()
    {
        Check(m_driver.ZSCAN_get_document_count(m_handle, &m_documents), "ZSCAN_get_document_count");
        if (m_documents <= 0)
            throw Failure{"the prescan found no photo on the film"};
        ZSCANFilmBarcode film{};
        Check(m_driver.ZSCAN_get_film_barcode(m_handle, &film), "ZSCAN_get_film_barcode");
        if (film.dx_product_class != 0 || film.dx_film_specifier != 0)
            m_display.Line("Edge code: DX product class " + std::to_string(film.dx_product_class) +
                           ", film specifier " + std::to_string(film.dx_film_specifier));
        // Indexed by the driver's zero-based document number, like the loops below and in Report.
        m_selected.assign(static_cast<std::size_t>(m_documents), false);
        int selected = 0;
        for (std::int32_t i = 0; i < m_documents; ++i)
        {
            std::int32_t printable = 0;
            Check(m_driver.ZSCAN_get_document_printability(m_handle, i, &printable),
                  "ZSCAN_get_document_printability");
            // The state is set for unprintable documents as well, so none of them depends on the
            // driver's default.
            Check(m_driver.ZSCAN_set_selection_state(
                      m_handle, i, printable ? ZSCANStateSelectedYes : ZSCANStateSelectedNo),
                  "ZSCAN_set_selection_state");
            m_selected[static_cast<std::size_t>(i)] = printable != 0;
            selected += printable ? 1 : 0;
            if (printable)
                RenderPrescan(i);
        }
        m_display.Line(std::to_string(m_documents) + " photos found, " + std::to_string(selected) +
                       " printable and selected");
        if (selected == 0)
            throw Failure{"the prescan found no printable photo on the film"};
    }

    // The analysis renders the photo's prescan as a host shows it; film exposure then renders the scan
    // through the very tables that rendering left.
    void RenderPrescan(std::int32_t document)
    {
        HGLOBAL bitmap = nullptr;
        // The result is not put through Check, so a photo that cannot be rendered does not end the
        // run. The bitmap itself is not needed: the call is made for the tables it leaves, and the
        // memory is freed at once.
        if (m_driver.ZSCAN_get_document_prescan_dib(m_handle, document, ZSCANAnalysedYes, &bitmap) ==
                ZSCAN_OK &&
            bitmap)
            GlobalFree(bitmap);
    }

    void Scan()
    {
        Check(m_driver.ZSCAN_set_resolution(m_handle,
                                            m_high ? ZSCANResolutionHighScan : ZSCANResolutionMiddleScan),
              "ZSCAN_set_resolution");
        StopIfInterrupted("before the scan");
        // The log object is created before the scan starts, so that it covers what the driver
        // writes from here on. Left empty, it also tells ReportDefects that there is nothing to
        // report.
        if (m_options.defectRemoval)
            m_defects.emplace(platform::data_root() / "Logs");
        Check(m_driver.ZSCAN_scan(m_handle), "ZSCAN_scan");
        WaitForEnd({UM_SCAN_END}, "scan");
    }

    // Every document with its frame number, edge code and file; a photo without its file fails the run.
    // The line naming the folder comes last, after the scanner is closed.
    void Report()
    {
        int missing = 0;
        for (std::int32_t i = 0; i < m_documents; ++i)
        {
            const std::string photo = PhotoText(i);
            // A document left out has no image path.
            if (!m_selected[static_cast<std::size_t>(i)])
            {
                m_display.Line(photo + "not printable, left out");
                continue;
            }
            // A fresh buffer, filled with zeros, keeps one photo's path from showing up under the
            // next.
            std::vector<char> path(PATH_SIZE);
            Check(m_driver.ZSCAN_get_scanned_image_path(m_handle, i, PATH_SIZE, path.data()),
                  "ZSCAN_get_scanned_image_path");
            const bool written = Written(path.data());
            missing += written ? 0 : 1;
            m_display.Line(photo + path.data() + (written ? "" : "  (not written)"));
        }
        // The test waits until the loop is done, so the user sees the state of every photo before
        // the run fails.
        if (missing > 0)
            throw Failure{std::to_string(missing) + " of the selected photos have no file" +
                          (m_scannerError ? "; scanner error " + *m_scannerError : "")};
    }

    // What defect removal took out of each photo, numbered as in the list, when it was on; a library that
    // keeps no count is said to, not shown the 0 the driver logs for it. The driver's log keeps its last
    // lines until it ends: it is read once the driver is unloaded.
    void ReportDefects()
    {
        if (!m_defects)
            return;
        // The scanner was closed by Run before this point; no driver function may be called after
        // the unload.
        m_driver.Unload();
        const std::string& library = m_options.defectLibrary;
        for (const auto& [document, count] : m_defects->Counts())
            if (document >= 0 && document < m_documents && m_selected[static_cast<std::size_t>(document)])
                m_display.Line(
                    "Photo " + std::to_string(document + 1) + ": " +
                    (KeepsDefectCount(library) ? DefectsRemovedText(count) : UncountedRemovalText(library)));
    }

    std::string PhotoText(std::int32_t document)
    {
        ZSCANDocumentBarcode barcode{};
        Check(m_driver.ZSCAN_get_document_barcode(m_handle, document, &barcode),
              "ZSCAN_get_document_barcode");
        char flags[16];
        // At least two hex digits: flags of 5 read 0x05.
        std::snprintf(flags, sizeof flags, "0x%02X", static_cast<unsigned>(barcode.flags));
        return "Photo " + std::to_string(document + 1) + "  frame " + FrameText(barcode) + "  edge code " +
               flags + " (confidence " + std::to_string(barcode.frame_number_confidance) + ")  ";
    }

    // An empty file does not count as a written photo.
    static bool Written(const char* path)
    {
        std::error_code ec;
        return fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0;
    }

    std::string OutputFolder() const { return fs::absolute(m_options.output).lexically_normal().string(); }

    // Ctrl-C or SIGTERM between two steps: the run stops there, and the scanner is closed.
    void StopIfInterrupted(const char* when)
    {
        // The status follows the shell's custom of 128 plus the signal: 130 for SIGINT (2), 143
        // for SIGTERM (15). The text can say that the scanner is closed because unwinding runs the
        // destructor before RunHost prints it.
        if (const int signal = m_interrupt.Signal())
            throw Failure{std::string("interrupted by ") + SignalName(signal) + " " + when +
                              "; the scanner is closed",
                          128 + signal};
    }

    // Ctrl-C or SIGTERM during a cycle: the driver cancels it (the film comes out), the host waits for
    // the end it posts. The photos the scan had already written stay, listed.
    void Cancel(const std::string& cycle)
    {
        // Set before the driver is called, so WaitForEnd does not cancel a second time when it
        // comes round its loop.
        m_cancelling = true;
        m_display.Line(std::string("Interrupted by ") + SignalName(m_interrupt.Signal()) +
                       ": cancelling the " + cycle + "...");
        const std::int32_t code = m_driver.ZSCAN_cancel_current_cycle(m_handle);
        // Check is not used here: it would report a plain failure with status 1, while Interrupted
        // keeps the signal's status. On success the method returns and WaitForEnd goes on reading
        // until the cycle ends.
        if (code != ZSCAN_OK)
            Interrupted(cycle, "; ZSCAN_cancel_current_cycle failed: " + ReturnCodeText(code));
    }

    // Ends an interrupted cycle by throwing, so callers need no return after it. For the scan it
    // first lists the files already there, since Report will not be reached.
    [[noreturn]] void Interrupted(const std::string& cycle, const std::string& detail)
    {
        const int signal = m_interrupt.Signal();
        std::string text =
            std::string("interrupted by ") + SignalName(signal) + " during the " + cycle + detail;
        // The cycle name doubles as a switch: it must be the exact word that Scan passes to
        // WaitForEnd. A prescan has no files to list.
        if (cycle == "scan")
        {
            int written = 0;
            int selected = 0;
            for (std::int32_t i = 0; i < m_documents; ++i)
            {
                if (!m_selected[static_cast<std::size_t>(i)])
                    continue;
                ++selected;
                std::vector<char> path(PATH_SIZE);
                // A path the driver refuses counts as a photo not written, so the loop goes on and
                // the total still covers every selected photo.
                if (m_driver.ZSCAN_get_scanned_image_path(m_handle, i, PATH_SIZE, path.data()) != ZSCAN_OK ||
                    !Written(path.data()))
                    continue;
                ++written;
                m_display.Line(PhotoText(i) + path.data());
            }
            text += "; " + std::to_string(written) + " of " + std::to_string(selected) +
                    " photos were written and are kept in " + OutputFolder();
        }
        throw Failure{text + "; the scanner is closed", 128 + signal};
    }

    void Close()
    {
        // Run and the destructor both call this; the null handle makes the second call harmless.
        // The driver's result is dropped because the destructor must not throw.
        if (!m_handle)
            return;
        m_driver.ZSCAN_close_scanner(m_handle);
        m_handle = nullptr;
    }

    // Every message read from the window passes through here, whether from Drain or WaitForEnd, so
    // the display and m_scannerError see the same stream.
    void Handle(const MSG& message)
    {
        // This message serves to wake a waiting Next; the signal itself is read from m_interrupt.
        if (message.message == UM_ZSCAN_INTERRUPTED)
            return;
        m_display.Message(message.message, message.wParam, message.lParam);
        // A later error replaces an earlier one, and nothing clears it: a failure text may quote
        // an error from a previous step of the run.
        if (message.message == UM_GS_ERROR)
            m_scannerError =
                ScannerErrorText(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
    }

    // The messages already posted (after a refused call, say).
    void Drain()
    {
        // A wait of zero takes what is queued and stops at the first empty answer.
        while (const auto message = m_window.Next(std::chrono::milliseconds(0)))
            Handle(*message);
    }

    // The cycle's messages until its end. An interruption, noted by the signal's message or seen
    // before the first message, cancels the cycle once; the run then fails when the cycle ends.
    void WaitForEnd(std::initializer_list<UINT> ends, const std::string& cycle)
    {
        // Each cycle starts with no cancel sent, so the flag does not carry over from the prescan
        // to the scan.
        m_cancelling = false;
        for (;;)
        {
            // Tested before each wait, so a signal that came before the cycle's first message is
            // noticed too.
            if (m_interrupt.Signal() && !m_cancelling)
                Cancel(cycle);
            // The silence limit applies to the gap between messages, not to the cycle: every
            // message starts it again, so a long scan that keeps reporting is not cut off. With
            // 90000 ms the failure below says 90 s.
            const auto message = m_window.Next(m_settings.silence);
            if (!message)
            {
                m_driver.ZSCAN_cancel_current_cycle(m_handle);
                throw Failure{"the driver reported nothing during the " + cycle + " for " +
                              std::to_string(m_settings.silence.count() / 1000) + " s: cycle cancelled"};
            }
            // Handled before the tests below, so the end is displayed first.
            Handle(*message);
            const bool ended = std::find(ends.begin(), ends.end(), message->message) != ends.end();
            // Tested ahead of the plain abort and the normal end: after a cancel both report the
            // interruption, with the signal's exit status. A cycle that finished before the cancel
            // took hold is described as such.
            if (m_cancelling && (ended || message->message == UM_CYCLE_ABORTED))
                Interrupted(cycle, ended ? ", after it ended" : ": cycle cancelled");
            // An abort nobody asked for is a failure, with the last scanner error as its likely
            // reason when there is one.
            if (message->message == UM_CYCLE_ABORTED)
                throw Failure{"the " + cycle + " was aborted" +
                              (m_scannerError ? ": scanner error " + *m_scannerError : std::string())};
            if (ended)
                return;
        }
    }

    const Options& m_options;
    const HostSettings& m_settings;
    // Members are destroyed in reverse order, so the driver goes before the device folder it was
    // pointed at, and the signal watch before the window whose handle it holds. Keep this order
    // when adding members.
    RunDevices m_devices;
    DriverLibrary m_driver;
    HostWindow m_window;
    // Takes the window's handle while the session is being built, so m_window has to be declared
    // above it.
    InterruptWatch m_interrupt{m_window.Handle()};
    ProgressDisplay m_display;
    HostAnalysis m_analysis;
    ZSCAN_HANDLE m_handle = nullptr;
    ZSCANDocType m_type = ZSCANDocType135;
    // Starts as the option asks; ApplySettings may lower it for the film in the carrier.
    bool m_high; // the scan's resolution: high, else middle
    std::int32_t m_documents = 0;
    // Filled by SelectDocuments with one entry per document; its size and m_documents must stay
    // equal.
    std::vector<bool> m_selected;
    // The driver's log from the start of the scan, when defect removal is on.
    std::optional<DefectLog> m_defects;
    // Text of the latest scanner error, added to failure messages; empty while none has been
    // posted.
    std::optional<std::string> m_scannerError;
    bool m_cancelling = false;
};

} // namespace

int RunHost(const Options& options, const HostSettings& settings)
{
    try
    {
        // The session lives inside the try block, so a Failure closes the scanner before the
        // handler writes its message.
        ScanSession session(options, settings);
        session.Run();
        return 0;
    }
    catch (const Failure& failure)
    {
        // Output is flushed before the error is written, so the two keep their order when both
        // streams go to one place.
        settings.out << std::flush;
        settings.err << "zscan: " << failure.text << '\n' << std::flush;
        return failure.status;
    }
}

} // namespace zscan
