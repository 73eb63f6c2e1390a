#include "seed_writer.h"

#include "scannersim/FirmwareLog.h"

namespace
{

// Log blocks as the simulated firmware keeps them: entries of every type with
// their value placeholders, cut after the last written slot.
void write_log_seeds(SeedSink& sink)
{
    using scannersim::FirmwareLog;
    FirmwareLog log;
    log.Add(10, FirmwareLog::Config, 1, 120, 0x01, "config # of @", 7, 9);
    log.Add(20, FirmwareLog::Info, 2, 130, 0x02, "lamp on");
    log.Add(30, FirmwareLog::Debug, 3, 140, 0x04, "motor ^ steps", 0xFFFFFFFF);
    log.Add(40, FirmwareLog::Warning, 4, 150, 0x08, "film level #%", 42);
    log.Add(50, FirmwareLog::Error, 5, 160, 0x10, "error # action @", 0x80070057, 3);
    log.Add(60, FirmwareLog::Abort, 6, 170, 0x20, "abort");
    log.Add(70, FirmwareLog::Marker, 7, 180, 0x40, "marker with a text of exactly forty bytes");
    Bytes block(FirmwareLog::kBlockSize);
    log.Serialise(block.data());
    block.resize(12 + log.Count() * FirmwareLog::kEntrySize);
    sink.add("entries_of_every_type", block);
    block.resize(12 + 2 * FirmwareLog::kEntrySize + 10);
    sink.add("cut_inside_an_entry", block);
}

const SeedRegistration registration("firmware_log", write_log_seeds);

} // namespace
