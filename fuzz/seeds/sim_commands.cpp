#include "sim_blocks.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>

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

Bytes le32_words(std::initializer_list<std::uint32_t> words)
{
    Bytes bytes;
    for (const std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    return bytes;
}

// Timing registers whose line window holds 167 million pixels, then a start of
// the PRNU engine on that line and a read of its data; and a photo record with
// that window, then a scan start. The scanner refuses such a window.
void write_line_window_seeds(SeedSink& sink)
{
    Bytes seed{1};
    add_command(seed, Donne_Commande(eCommande::CCD_Control_TimingRegs), 0,
                le32_words({0, 6000, 1025, 167772160, 19000, 19000, 19000, 20000, 100, 20000}));
    add_command(seed, Donne_Commande(eCommande::PRNU_Control_Debut), 0, le32_words({0, 1, 1, 32768, 2000}));
    add_command(seed, Donne_Commande(eCommande::PRNU_Status_EnCours), 300);
    add_escape(
        seed, CommandBlocks::ESCAPE_STATUS,
        []
        {
            const auto block = CommandBlocks::Lecture(0, 4096);
            return Bytes(block.begin(), block.end());
        }(),
        4096);
    sink.add("timing_line_of_167_million_pixels", seed);

    // The record's words: resolution 1 (high scan) at word 2, colour lines from
    // motor step 1000 to 1010 at words 4 and 5, the timings from word 16 on.
    Bytes record(132, 0);
    const auto put = [&record](std::size_t word, std::uint32_t value)
    {
        const Bytes bytes = le32_words({value});
        std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(4 * word));
    };
    put(2, 1);
    put(4, 1000);
    put(5, 1010);
    put(16 + 1, 6000);
    put(16 + 2, 1025);
    put(16 + 3, 167772160);
    Bytes scan{1};
    add_command(scan, Donne_Commande(eCommande::GEN_Control_ScanPhoto), 0, record);
    add_command(scan, Donne_Commande(eCommande::GEN_Control_Scan), 0);
    add_command(scan, Donne_Commande(eCommande::GEN_Status_TailleDataScan), 1000);
    sink.add("photo_record_line_of_167_million_pixels", scan);
}

// The escape of a command of the driver's table with its param2, as a relative move gives its delta.
void add_command_param2(Bytes& seed, eCommande commande, std::uint32_t param2, std::uint16_t advanceMs)
{
    const SCommande& command = Donne_Commande(commande);
    const bool control = command.sens == eSens::Control;
    const auto block =
        CommandBlocks::Commande(control ? CommandBlocks::BLOC_CONTROL : CommandBlocks::BLOC_STATUS,
                                command.numero, 0, param2, command.Longueur(1));
    add_escape(seed, control ? CommandBlocks::ESCAPE_CONTROL : CommandBlocks::ESCAPE_STATUS,
               Bytes(block.begin(), block.end()), command.Longueur(1), advanceMs);
}

// Two relative moves whose sum passes the end of the motor's step count, each way, with the position
// and the error record read after them.
void write_motor_travel_seeds(SeedSink& sink)
{
    constexpr std::uint32_t kDelta = 1074594560;
    for (const auto& [name, delta] : {std::pair{"motor_relative_moves_past_the_last_step", kDelta},
                                      std::pair{"motor_relative_moves_past_the_first_step", 0u - kDelta}})
    {
        Bytes seed{1};
        add_command_param2(seed, eCommande::MT_Control_AjouteDelta, delta, 0);
        add_command_param2(seed, eCommande::MT_Control_AjouteDelta, delta, 10);
        add_command_param2(seed, eCommande::MT_Control_AjouteDelta, 0u - 1000u, 60000);
        add_command_param2(seed, eCommande::MT_Status_TopMoteurCourant, 0, 60000);
        add_command_param2(seed, eCommande::ERR_Status_ErreurScanner, 0, 0);
        sink.add(name, seed);
    }
}

void write_seeds(SeedSink& sink)
{
    write_command_seeds(sink);
    write_line_window_seeds(sink);
    write_motor_travel_seeds(sink);
}

const SeedRegistration registration("sim_commands", write_seeds);

} // namespace
