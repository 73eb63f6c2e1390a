/*
 * Captures the status replies of simulated scanners put into three different states, and stores
 * each reply whole as a seed. Each state has its own scanner, so an error raised for one does not
 * show in another, and all share one hand-driven clock.
 */
#include "seed_writer.h"

#include "scannersim/SimScanner.h"

#include "link/CommandBlocks.h"
#include "link/CommandTable.h"

namespace
{

// Status records as the simulated scanner answers them: at rest, with a
// hardware error and a failed lamp, and with an APS carrier and film.
Bytes status_record(scannersim::SimScanner& scanner)
{
    const auto& command = Donne_Commande(eCommande::GEN_Status);
    // The same command entry supplies the number and size in the request and the size of the reply
    // buffer, which keeps the two in step.
    const auto block =
        CommandBlocks::Commande(CommandBlocks::BLOC_STATUS, command.numero, 0, 0, command.taille);
    Bytes record(command.taille);
    std::uint32_t returned = 0;
    scanner.Escape(CommandBlocks::ESCAPE_STATUS, block.data(), block.size(), record.data(),
                   static_cast<std::uint32_t>(record.size()), &returned);
    return record;
}

void write_status_seeds(SeedSink& sink)
{
    // The scanners read this clock by reference, so it is declared before them and outlives them.
    // Only the first sees it move, from 0 to 60000, between construction and query.
    std::uint64_t now = 0;
    scannersim::SimProfile profile;
    profile.booted = true;
    scannersim::SimScanner atRest(profile, [&now] { return now; });
    now += 60000;
    sink.add("at_rest", status_record(atRest));

    scannersim::SimScanner failing(profile, [&now] { return now; });
    failing.RaiseHardwareError(0x1234, 2);
    failing.RaiseWarning(0x55);
    failing.SetLampFailure(true);
    sink.add("hardware_error_lamp_failed", status_record(failing));

    scannersim::SimScanner aps(profile, [&now] { return now; });
    aps.InsertCarrier(scannersim::SimCarrier::Aps);
    aps.SetFilmPresent(true);
    aps.SetCartridge(true);
    sink.add("aps_film", status_record(aps));
}

const SeedRegistration registration("firmware_status", write_status_seeds);

} // namespace
