#include "sim_blocks.h"

namespace
{

// Every command of the driver's table as the driver frames it: the monitor
// commands on a scanner in its boot monitor, the others on a running one.
void write_command_seeds(SeedSink& sink)
{
    Bytes monitor{0};
    Bytes running{1};
    for (const SCommande& command : TableCommandes())
    {
        if (command.Longueur(1) > 0xFFFF)
            continue;
        add_command(command.sens == eSens::Monitor ? monitor : running, command, 100);
        if (running.size() > 600)
        {
            sink.add("running_" + std::string(command.nom), running);
            running = Bytes{1};
        }
    }
    sink.add("monitor", monitor);
    if (running.size() > 1)
        sink.add("running_last", running);
    Bytes read{1};
    add_escape(
        read, CommandBlocks::ESCAPE_STATUS,
        []
        {
            const auto block = CommandBlocks::Lecture(0, 4096);
            return Bytes(block.begin(), block.end());
        }(),
        4096);
    add_escape(read, CommandBlocks::ESCAPE_IDENTITE, {}, 144);
    sink.add("read_and_identity", read);
}

const SeedRegistration registration("sim_commands", write_command_seeds);

} // namespace
