#pragma once

#include "ScriptedStartDialogs.h"

#include "interface/ServicesScanner.h"
#include "link/TrafficRecorder.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ListesNommees.h"

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

#include "testsupport/Files.h"
#include "testsupport/GoldenLog.h"
#include "testsupport/InstalledScanners.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The exchanges that one thread makes with a device, in the traffic recorder's words: a page's
// operation runs on the GUI thread while the scanner's worker polls the carrier on its own.
class ThreadTraffic final : public stillimage::DeviceBackend
{
  public:
    explicit ThreadTraffic(std::shared_ptr<stillimage::DeviceBackend> device) : device_(std::move(device)) {}

    bool IsConnected() const override { return device_->IsConnected(); }
    std::string LockPath() const override { return device_->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        const stillimage::HRESULT result = device_->Escape(function, in, inSize, out, outSize, returned);
        std::lock_guard lock(mutex_);
        if (std::this_thread::get_id() == thread_)
            lines_.push_back(TrafficRecorder::Line(function, in, inSize, out, outSize, result));
        return result;
    }
    // From now on the calling thread's exchanges, and only those.
    void Clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
        thread_ = std::this_thread::get_id();
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> device_;
    mutable std::mutex mutex_;
    std::thread::id thread_;
    std::vector<std::string> lines_;
};

// A scanbench root laid out from the shipped data, the virtual clock, a
// scripted message box and start-up dialogs, and simulated scanners, each
// behind a traffic recorder. What the pages' tests add: the real scanner
// object opened on a simulator, the named lists of the root's constants, the
// trace lines and the simulators' fault API.
class ScanBenchRoot
{
  public:
    static std::filesystem::path SourceData()
    {
        const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
        return std::filesystem::path(source ? source : ".") / "data";
    }

    // Profiles named "TQ4400 A", "TQ4400 B"... from the named simulator profiles.
    static std::vector<scannersim::SimProfile> Profiles(const std::vector<std::string>& kinds)
    {
        std::vector<scannersim::SimProfile> profiles;
        for (const std::string& kind : kinds)
        {
            scannersim::SimProfile profile = testsupport::sim_profile(kind);
            profile.name = std::string("TQ4400 ") + static_cast<char>('A' + profiles.size());
            profile.internalName = "SIM\\" + std::to_string(profiles.size() + 1);
            profiles.push_back(profile);
        }
        return profiles;
    }

    explicit ScanBenchRoot(const std::vector<std::string>& kinds = {"running"})
        : scanners(Profiles(kinds),
                   [this](testsupport::InstalledScanners::Backend device)
                       -> testsupport::InstalledScanners::Backend
                   {
                       recorders.push_back(std::make_shared<ThreadTraffic>(std::move(device)));
                       return recorders.back();
                   })
    {
        namespace fs = std::filesystem;
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(SourceData() / "Constantes", root.path() / "Constantes", options);
        fs::copy(SourceData() / "Parametres", root.path() / "Parametres", options);
        fs::copy(SourceData() / "Tq4400", root.path() / "Tq4400", options);
        // The peripheral modules' images the driver constants name, made in the build tree only.
        fs::copy(TQ_MODULE_IMAGES, root.path() / "Tq4400" / "Firmware", options);
    }

    std::string File(const std::string& name) const { return root.file(name); }
    void Write(const std::string& name, const std::string& text) const
    {
        platform::profile_flush(File(name));
        root.write(name, text);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& shown : box.shown())
            texts.push_back(shown.text);
        return texts;
    }
    // Every line of the scanbench logs written so far.
    std::string Log() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(root.path() / "Logs"))
            all += testsupport::read_file(entry.path());
        return all;
    }

    // The n-th simulator, for its fault API (FailCommand, RaiseHardwareError, ScriptStatus...).
    scannersim::SimScanner& Sim(std::size_t index = 0) const { return *scanners.scanner(index); }
    std::string DeviceName(std::size_t index = 0) const { return Sim(index).Profile().name; }

    // The scanner object as the program opens it, on the n-th simulator.
    std::unique_ptr<CScannerTq4400> OpenScanner(std::size_t index = 0) const
    {
        return std::make_unique<CScannerTq4400>(nullptr, DeviceName(index).c_str(), ServicesScannerTq4400());
    }

    // The scanner object's worker greets the carrier it finds on its own thread (the intensity
    // record, then the reset of the intensity FIFO): a test of what that greeting sets waits for it.
    void WaitCarrierGreeting(std::size_t index = 0) const
    {
        constexpr std::uint8_t reinit = 0x5A;
        WaitControlOrder(reinit, "the scanner object never greeted its carrier", index);
    }

    // How many control orders of that number the n-th simulator has received.
    int ControlOrders(std::uint8_t number, std::size_t index = 0) const
    {
        constexpr std::uint32_t control = 0x1002;
        int orders = 0;
        for (const auto& received : Sim(index).Received())
            orders +=
                received.function == control && received.block.size() > 2 && received.block[2] == number;
        return orders;
    }

    // Waits until the n-th simulator has received the control order of that number.
    void WaitControlOrder(std::uint8_t number, const char* failure, std::size_t index = 0) const
    {
        for (int attempt = 0; attempt < 20000; ++attempt)
        {
            if (ControlOrders(number, index) > 0)
                return;
            // On the clock: a test thread taking part in it lets time move for the worker meanwhile.
            platform::current_clock().sleep(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << failure;
    }

    // A film of data/sim/ loaded into the n-th simulator's carrier.
    void LoadFilm(const std::string& name, std::size_t index = 0) const
    {
        scannersim::FilmProfile film;
        std::string error;
        const auto file = SourceData() / "sim" / (name + ".film");
        ASSERT_TRUE(scannersim::LoadFilmProfile(file, film, error)) << error;
        Sim(index).LoadFilm(film);
    }

    // The named lists of the root's "Constantes/scanbench.cst", loaded on first use.
    CListesNommees& Lists()
    {
        if (!lists)
        {
            lists = std::make_unique<CListesNommees>();
            lists->Charge(File("Constantes/scanbench.cst"));
        }
        return *lists;
    }

    // The traffic of the n-th device that the calling thread made since its ClearTraffic, against
    // <library>/tests/golden/<log>.
    void ClearTraffic(std::size_t index = 0) const { recorders.at(index)->Clear(); }
    ::testing::AssertionResult TrafficMatches(std::string_view library, std::string_view log,
                                              std::size_t index = 0) const
    {
        return testsupport::matches_golden_log(recorders.at(index)->Lines(),
                                               testsupport::golden_path(library, log));
    }

    // From here on the driver's trace goes to a log of the root, from level Info up.
    void CaptureTrace()
    {
        // Debug entries stay out: the scanner's carrier watch would fill the file with them.
        const std::string ini = File("TraceCapture.ini");
        for (const char* key : {"Show_Debug", "Header_Date", "Header_Time"})
            platform::profile_write(ini, "Tracer", key, "0");
        // One file for the whole test: no rotation hides what came first.
        tracer.reset(new CTracer("Logs/Capture", "TraceCapture.ini", false, false, 20, 1 << 30));
        SetTracer(tracer.get());
    }
    // The captured trace entries so far without their file and line: the level's tag, the
    // origin padded with blanks or cut to ten characters, the text ("#ERR ScanScsi   GEN_Status() failed").
    std::vector<std::string> TraceLines() const
    {
        if (!tracer)
            return {};
        TraceWarning(tracer.get(), "End", "end", 0, "end");
        tracer->Flush();
        std::vector<std::string> lines;
        for (const std::string& line :
             testsupport::split_lines(testsupport::read_file(tracer->Donne_NomFichier())))
        {
            // A long file name leaves no blank between "):" and the level's tag.
            const std::size_t header = line.find("):");
            if (header == std::string::npos)
                continue;
            const std::size_t text = line.find_first_not_of(' ', header + 2);
            lines.push_back(text == std::string::npos ? "" : line.substr(text));
        }
        if (!lines.empty())
            lines.pop_back();
        return lines;
    }
    // Whether a captured entry holds the text, and starts with the prefix ("#ERR ScanScsi") when given.
    bool Traced(std::string_view text, std::string_view prefix = {}) const
    {
        for (const std::string& line : TraceLines())
            if (line.rfind(prefix, 0) == 0 && line.find(text) != std::string::npos)
                return true;
        return false;
    }

    testsupport::TempRoot root{"scanbench"};
    // One bench's clock at a time: a second bench's clock installed over a first bench's scanner would be
    // the one its worker sleeps on, and it goes with the second bench.
    struct SeulHorloge
    {
        SeulHorloge()
        {
            if (dynamic_cast<platform::VirtualClock*>(&platform::current_clock()) != nullptr)
                ADD_FAILURE() << "a scanbench root's clock installed over another test clock";
        }
    } seulHorloge;
    platform::VirtualClock clock;
    platform::ScopedClock clockInstalled{clock};
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    ScriptedStartDialogs dialogs;
    std::vector<std::shared_ptr<ThreadTraffic>> recorders;
    testsupport::InstalledScanners scanners;

  private:
    struct TracerRelease
    {
        void operator()(CTracer* t) const
        {
            if (GetTracer() == t)
                SetTracer(nullptr);
            delete t;
        }
    };
    std::unique_ptr<CTracer, TracerRelease> tracer;
    std::unique_ptr<CListesNommees> lists;
};
