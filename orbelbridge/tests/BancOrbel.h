#pragma once

#include "ControlePartenaires.h"
#include "OrbelScannerV1.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "toolbase/Ini.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace banc_orbel
{

inline const std::string CLE_MERIXORB = "HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb";
inline const std::string CLE_RENDU = "HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\Render\\Control\\Orbel";

// A data root, a registry of its own with the partner's keys, the stand-ins' control
// file and a virtual clock; the module object made here stops the engine thread when
// the test ends.
struct Banc
{
    platform::VirtualClock horloge;
    platform::ScopedClock horlogeInstallee{horloge};
    testsupport::TempRoot racine{"orbel"};
    partners_test::Controle controle;
    std::string registre = racine.file("registry.ini");
    testsupport::ScopedEnv envRegistre{"TQ4400_REGISTRY", registre};
    std::string settings = racine.file("OrbelSettings.ini");
    std::unique_ptr<COrbelScannerV1> module;

    // A short grace lets virtual time run on while the engine thread waits in the engine
    // for a hung renderer, outside the clock.
    explicit Banc(bool keys = true, std::chrono::milliseconds grace = std::chrono::milliseconds(1000))
        : horloge(1'000'000, platform::VirtualClock::defaultWallStart(), grace)
    {
        if (!keys)
            return;
        platform::RegistryStore store(registre);
        store.createKey(CLE_MERIXORB);
        store.setDword(CLE_MERIXORB, "NeutralButtonScale", 500);
        store.setDword(CLE_MERIXORB, "ColourButtonScale", 250);
        store.createKey(CLE_RENDU);
    }
    ~Banc()
    {
        if (module)
            module->ArreterThread();
        module.reset();
    }

    _SOrbelDataInitAnalysis init(bool thread = true, int waitMode = 1) const
    {
        _SOrbelDataInitAnalysis record{};
        settings.copy(record.CheminSettings, sizeof record.CheminSettings - 1);
        record.bThreadMoteur = thread;
        record.ModeAttente = waitMode;
        record.ConversionPrescan = 1;
        return record;
    }
    COrbelScannerV1& cree(bool thread = true, int waitMode = 1)
    {
        if (module)
            module->ArreterThread();
        module = std::make_unique<COrbelScannerV1>(init(thread, waitMode));
        return *module;
    }
    void general(const std::string& key, const std::string& value) const
    {
        CIni(settings.c_str()).Affecte(value.c_str(), key.c_str(), "GeneralSettings");
    }
    // The trace lines, each after its date and time.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> lignes;
        for (std::string ligne :
             testsupport::split_lines(testsupport::read_file(racine.path() / "Logs/OrbelBridge.log")))
        {
            if (!ligne.empty() && ligne.back() == '\r')
                ligne.pop_back();
            lignes.push_back(ligne.size() > 20 ? ligne.substr(20) : ligne);
        }
        return lignes;
    }
    long compte(const std::string& text) const
    {
        const auto lignes = traces();
        return std::count_if(lignes.begin(), lignes.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

// A prescan in the scanner's packed words, every pixel the same codes.
struct Prescan
{
    int largeur;
    int hauteur;
    std::vector<std::uint32_t> mots;

    Prescan(int width, int height, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
        : largeur(width), hauteur(height),
          mots(static_cast<std::size_t>(width) * height, (red << 22) | (green << 12) | blue)
    {
    }
    SInfosImageOrbel infos(std::int32_t id, int fullWidth, int fullHeight, std::int32_t extra = 0)
    {
        return SInfosImageOrbel{id, mots.data(), largeur, hauteur, fullWidth, fullHeight, extra};
    }
};

} // namespace banc_orbel
