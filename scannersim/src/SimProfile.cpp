#include <scannersim/SimProfile.h>

#include "FilmLookup.h"
#include "IniFile.h"
#include "ProfileValues.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace scannersim
{
namespace
{

bool ParseVersion(const std::string& text, std::uint32_t (&version)[3])
{
    std::uint32_t parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i)
    {
        const auto dot = text.find('.', start);
        const std::string part =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!ParseNumber(part, parts[i]) || parts[i] > (i < 2 ? 255u : 65535u))
            return false;
        if (dot == std::string::npos)
        {
            if (i != 2)
                return false;
            break;
        }
        if (i == 2)
            return false;
        start = dot + 1;
    }
    std::copy(parts, parts + 3, version);
    return true;
}

bool ParseErrors(const std::string& text, std::vector<SimErrorPair>& errors)
{
    std::vector<SimErrorPair> parsed;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }),
                   item.end());
        if (!item.empty())
        {
            const auto colon = item.find(':');
            SimErrorPair pair;
            if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), pair.code) ||
                !ParseNumber(item.substr(colon + 1), pair.action) || pair.code == 0)
                return false;
            parsed.push_back(pair);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    errors = std::move(parsed);
    return true;
}

} // namespace

bool FindFilm(const std::string& name, const std::filesystem::path& folder, FilmProfile& film,
              std::string& message)
{
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    {
        message = "\"" + name + "\" is not a film name";
        return false;
    }
    std::vector<std::filesystem::path> folders{folder};
    if (const char* films = std::getenv("TQ4400_FILMS"); films && *films)
        folders.emplace_back(films);
    for (const auto& place : folders)
    {
        const auto file = place / (name + ".film");
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            return LoadFilmProfile(file, film, message);
    }
    if (name == DefaultFilm().name)
    {
        film = DefaultFilm();
        return true;
    }
    message = "no film profile \"" + name + ".film\" in " + folder.string() + " or in TQ4400_FILMS";
    return false;
}

std::string SafeFileName(const std::string& text)
{
    std::string safe;
    for (unsigned char c : text)
        safe += (std::isalnum(c) || c == '-' || c == '_') ? char(c) : '_';
    return safe.empty() ? std::string("_") : safe;
}

bool LoadSimProfile(const std::filesystem::path& path, SimProfile& profile, std::string& error)
{
    IniFile ini;
    if (!ini.Load(path, error))
        return false;

    SimProfile p = profile;
    p.internalName = "QYX-TQ4400-SIM\\" + path.stem().string();
    std::string bad;
    auto fail = [&](const char* section, const char* key)
    {
        if (bad.empty())
            bad = path.string() + ": [" + section + "] " + key + ": invalid value";
    };
    auto text = [&](const char* section, const char* key, std::string& out)
    {
        if (auto v = ini.Get(section, key))
            out = *v;
    };
    auto number = [&](const char* section, const char* key, std::uint32_t& out)
    {
        if (auto v = ini.Get(section, key); v && !ParseNumber(*v, out))
            fail(section, key);
    };
    auto flag = [&](const char* section, const char* key, bool& out)
    {
        if (auto v = ini.Get(section, key); v && !ParseFlag(*v, out))
            fail(section, key);
    };

    text("Device", "Name", p.name);
    text("Device", "Vendor", p.vendor);
    text("Device", "Model", p.model);
    text("Device", "InternalName", p.internalName);
    text("Device", "Port", p.port);
    if (auto v = ini.Get("Device", "Bus"))
    {
        const auto bus = Upper(*v);
        if (bus == "USB")
            p.bus = SimBus::Usb;
        else if (bus == "SCSI")
            p.bus = SimBus::Scsi;
        else
            fail("Device", "Bus");
    }
    if (auto v = ini.Get("Device", "Carrier"); v && !ParseCarrier(*v, p.carrier))
        fail("Device", "Carrier");
    if (auto v = ini.Get("Device", "Film"))
    {
        std::string message;
        if (!FindFilm(*v, path.parent_path(), p.film, message) && bad.empty())
            bad = path.string() + ": [Device] Film: " + message;
    }
    if (auto v = ini.Get("Device", "BenchPanel"))
    {
        if (v->empty())
            fail("Device", "BenchPanel");
        else
            p.benchPanel = path.parent_path() / *v;
    }
    flag("Device", "FilmPresent", p.filmPresent);
    flag("Device", "Cartridge", p.cartridge);
    number("Device", "Seed", p.seed);
    flag("Device", "Booted", p.booted);
    flag("Device", "FlashInitialised", p.flashInitialised);

    number("Firmware", "ProtocolVersion", p.protocolVersion);
    if (ini.Get("Firmware", "CpuImageCrc"))
    {
        p.checkCpuCrc = true;
        number("Firmware", "CpuImageCrc", p.cpuImageCrc);
    }
    if (ini.Get("Firmware", "AcexImageCrc"))
    {
        p.checkAcexCrc = true;
        number("Firmware", "AcexImageCrc", p.acexImageCrc);
    }
    number("Firmware", "BootMs", p.bootMs);
    number("Firmware", "PhotoMemory", p.photoMemory);

    static const char* const kModules[10] = {"Flash",  "ACEX",   "MAX",    "Motor",  "Filter",
                                             "FC_120", "FC_135", "FC_APS", "FC_DIA", "TQ44RAM"};
    for (int i = 0; i < 10; ++i)
        if (auto v = ini.Get("Versions", kModules[i]); v && !ParseVersion(*v, p.versions[i]))
            fail("Versions", kModules[i]);
    static const char* const kControllers[6] = {"Motor", "Filter", "FC_135", "FC_APS", "FC_120", "FC_DIA"};
    for (int i = 0; i < 6; ++i)
    {
        number("Controllers", kControllers[i], p.controllers[i]);
        if (p.controllers[i] > 255)
            fail("Controllers", kControllers[i]);
    }
    number("Controllers", "ProgramEnableReply", p.programEnableReply);
    if (auto v = ini.Get("Mechanics", "TransmissionPlay"); v && !ParseInt(*v, p.transmissionPlay))
        fail("Mechanics", "TransmissionPlay");
    number("Mechanics", "PlaySpread", p.playSpread);
    if (p.playSpread > 1000)
        fail("Mechanics", "PlaySpread");
    if (auto v = ini.Get("Mechanics", "FocusInertia");
        v && (!ParseInt(*v, p.focusInertia) || p.focusInertia < 0 || p.focusInertia > 249))
        fail("Mechanics", "FocusInertia");
    if (auto v = ini.Get("Mechanics", "FocusInertiaSpread");
        v && (!ParseInt(*v, p.focusInertiaSpread) || p.focusInertiaSpread < 0 || p.focusInertiaSpread > 249))
        fail("Mechanics", "FocusInertiaSpread");

    auto window = [&](const char* key, std::uint32_t& first, std::uint32_t& last)
    {
        const auto v = ini.Get("Optics", key);
        if (!v)
            return;
        std::string pair;
        for (char c : *v)
            if (c != ' ' && c != '\t')
                pair += c;
        const auto comma = pair.find(',');
        if (comma == std::string::npos || !ParseNumber(pair.substr(0, comma), first) ||
            !ParseNumber(pair.substr(comma + 1), last) || first >= last)
            fail("Optics", key);
    };
    window("FilmWindow", p.filmWindowFirst, p.filmWindowLast);
    window("Film120Window", p.film120WindowFirst, p.film120WindowLast);
    number("Optics", "DsnuLevels", p.dsnuLevels);
    number("Optics", "PrnuPercent", p.prnuPercent);
    if (p.prnuPercent >= 100)
        fail("Optics", "PrnuPercent");

    if (auto v = ini.Get("Converter", "PrescanBlack"))
    {
        std::vector<int> shift;
        if (!ParseIntList(*v, shift) || shift.size() != 3 ||
            std::any_of(shift.begin(), shift.end(), [](int s) { return s < -100 || s > 100; }))
            fail("Converter", "PrescanBlack");
        else
            std::copy(shift.begin(), shift.end(), p.prescanBlack.begin());
    }

    flag("Faults", "Disconnected", p.disconnected);
    flag("Faults", "NeverReady", p.neverReady);
    flag("Faults", "FlashBusy", p.flashBusy);
    flag("Faults", "ReadState3", p.readState3);
    number("Faults", "FailExchange", p.failExchange);
    number("Faults", "FailReadChunk", p.failReadChunk);
    if (auto v = ini.Get("Faults", "HardwareErrors"); v && !ParseErrors(*v, p.hardwareErrors))
        fail("Faults", "HardwareErrors");

    if (p.name.empty())
        fail("Device", "Name");
    if (p.internalName.empty())
        fail("Device", "InternalName");
    if (!bad.empty())
    {
        error = bad;
        return false;
    }
    profile = std::move(p);
    return true;
}

} // namespace scannersim
