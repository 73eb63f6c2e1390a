/*
 * Builds seeds that pair a simulator profile with one escape to run under it. Each profile is
 * written as an INI file in the scratch folder, read back whole, and put behind its length, with
 * the status request after it. All keys must be written before profile_seed reads the file.
 */
#include "sim_blocks.h"

#include "platform/profile.h"

#include <tuple>

namespace
{

// Profiles written key by key as the simulator reads them, each followed by a
// status request.
Bytes profile_seed(const std::string& file)
{
    const Bytes text = file_bytes(file);
    Bytes seed;
    // The length takes two bytes and marks where the profile ends and the escape begins, so a
    // profile may be at most 65535 bytes long.
    append_value(seed, static_cast<std::uint16_t>(text.size()));
    append(seed, text);
    add_command(seed, Donne_Commande(eCommande::GEN_Status), 2000);
    return seed;
}

void write_profile_seeds(SeedSink& sink)
{
    const auto plain = (sink.scratch() / "plain.ini").string();
    // The first entry spells out std::tuple because the list's element type is deduced from it;
    // the braced ones after it convert to that type.
    for (auto [section, key, value] : {std::tuple{"Device", "Name", "TQ4400"},
                                       {"Device", "Bus", "USB"},
                                       {"Device", "Carrier", "APS"},
                                       {"Device", "FilmPresent", "1"},
                                       {"Device", "Cartridge", "1"},
                                       {"Device", "Seed", "7"},
                                       {"Device", "Booted", "1"},
                                       {"Firmware", "BootMs", "1500"},
                                       {"Firmware", "PhotoMemory", "268435456"},
                                       {"Versions", "ACEX", "5.0.2"}})
        WritePrivateProfileStringA(section, key, value, plain.c_str());
    // The status request moves the clock on by 2000 ms, past the BootMs of 1500 set above.
    sink.add("aps_booted", profile_seed(plain));

    const auto faults = (sink.scratch() / "faults.ini").string();
    for (auto [section, key, value] : {std::tuple{"Device", "Bus", "SCSI"},
                                       {"Device", "Carrier", "SLIDE"},
                                       {"Firmware", "CpuImageCrc", "0x1234ABCD"},
                                       {"Faults", "NeverReady", "1"},
                                       {"Faults", "FailExchange", "3"},
                                       {"Faults", "FailReadChunk", "2"},
                                       {"Faults", "HardwareErrors", "4660:2,17:1"}})
        WritePrivateProfileStringA(section, key, value, faults.c_str());
    sink.add("scsi_slide_faults", profile_seed(faults));
}

const SeedRegistration registration("sim_profiles", write_profile_seeds);

} // namespace
