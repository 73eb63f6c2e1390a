#pragma once

#include "seed_writer.h"

#include "sim_escapes.h"

#include "link/CommandBlocks.h"
#include "link/CommandTable.h"

// Escape records in the fuzz targets' layout, blocks encoded by the driver's
// own command block writer, with the data sent (at most 255 bytes).
inline void add_escape(Bytes& seed, std::uint32_t function, const Bytes& block, std::uint32_t outSize,
                       std::uint16_t advanceMs = 0, const Bytes& data = {})
{
    EscapeHead head;
    head.function = static_cast<std::uint8_t>(function - 0x1001);
    head.inSize = static_cast<std::uint8_t>(block.size());
    head.outSize = static_cast<std::uint16_t>(outSize);
    head.dataCount = static_cast<std::uint8_t>(data.size());
    head.advanceMs = advanceMs;
    append_value(seed, head);
    append(seed, block);
    append(seed, data);
}

// The escape that carries a command of the driver's table, with its data size
// and the data sent, zeros where none is given.
inline void add_command(Bytes& seed, const SCommande& command, std::uint16_t advanceMs = 0,
                        const Bytes& data = {})
{
    const std::uint8_t param1 = command.param1 == SCommande::PARAM1_LIBRE ? 0 : command.param1;
    const std::uint32_t length = command.Longueur(1);
    if (command.sens == eSens::Monitor)
    {
        const auto block = CommandBlocks::Monitor(command.numero, param1, length);
        add_escape(seed, CommandBlocks::ESCAPE_MONITOR, Bytes(block.begin(), block.end()), length, advanceMs);
        return;
    }
    const bool control = command.sens == eSens::Control;
    const auto block =
        CommandBlocks::Commande(control ? CommandBlocks::BLOC_CONTROL : CommandBlocks::BLOC_STATUS,
                                command.numero, param1, 0, length);
    add_escape(seed, control ? CommandBlocks::ESCAPE_CONTROL : CommandBlocks::ESCAPE_STATUS,
               Bytes(block.begin(), block.end()), length, advanceMs, data);
}
