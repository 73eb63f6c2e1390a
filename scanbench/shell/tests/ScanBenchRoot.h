#pragma once

#include "ScriptedStartDialogs.h"

#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

#include "testsupport/Files.h"
#include "testsupport/InstalledScanners.h"
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A scanbench root laid out from the shipped data, the virtual clock, a
// scripted message box and start-up dialogs, and simulated scanners.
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

    explicit ScanBenchRoot(const std::vector<std::string>& kinds = {"running"}) : scanners(Profiles(kinds))
    {
        namespace fs = std::filesystem;
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(SourceData() / "Constantes", root.path() / "Constantes", options);
        fs::copy(SourceData() / "Parametres", root.path() / "Parametres", options);
        fs::copy(SourceData() / "Tq4400", root.path() / "Tq4400", options);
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

    testsupport::TempRoot root{"scanbench"};
    platform::VirtualClock clock;
    platform::ScopedClock clockInstalled{clock};
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    ScriptedStartDialogs dialogs;
    testsupport::InstalledScanners scanners;
};
