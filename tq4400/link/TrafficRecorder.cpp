/*
 * Wraps a device and writes down what passes through it. Escape lets the device run first and then
 * has Line describe the exchange, since only then are the result and the received data known;
 * helpers take the fields from the command block, look up its name and digest the data. Connection
 * state and lock path are simply passed through. The mutex guards the stored lines, not the
 * device.
 */
#include "link/TrafficRecorder.h"

#include "link/CommandBlocks.h"
#include "link/CommandTable.h"

#include <cstdarg>
#include <cstdio>

namespace
{

// FNV-1a: a short, stable fingerprint of the bytes, enough to tell any change in a reviewed log.
std::uint32_t Empreinte(const std::uint8_t* octets, std::uint32_t taille)
{
    std::uint32_t h = 2166136261u;
    for (std::uint32_t i = 0; i < taille; ++i)
        h = (h ^ octets[i]) * 16777619u;
    return h;
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Counts and small values read best in decimal, packed fields, addresses and negative positions in hex.
std::string Param2(const std::uint8_t* bloc)
{
    // The parameter fills bytes 6 to 9 of the block. 42 prints as 42, while -1 arrives as
    // 0xFFFFFFFF and prints in hex.
    const std::uint32_t valeur = BigEndian32(bloc + 6);
    char texte[16];
    std::snprintf(texte, sizeof texte, valeur < 0x10000 ? "%u" : "0x%08X", valeur);
    return texte;
}

const char* Nom(eSens sens, std::uint8_t numero, std::uint8_t param1)
{
    const SCommande* commande = TrouveCommande(sens, numero, param1);
    return commande ? commande->nom : "?";
}

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...)
{
    // vsnprintf cuts a piece at 191 characters rather than overrun the buffer.
    char ligne[192];
    va_list args;
    va_start(args, format);
    std::vsnprintf(ligne, sizeof ligne, format, args);
    va_end(args);
    return ligne;
}

} // namespace

TrafficRecorder::TrafficRecorder(std::shared_ptr<stillimage::DeviceBackend> device)
    : device_(std::move(device))
{
}

bool TrafficRecorder::IsConnected() const
{
    return device_->IsConnected();
}

std::string TrafficRecorder::LockPath() const
{
    return device_->LockPath();
}

stillimage::HRESULT TrafficRecorder::Escape(std::uint32_t function, const void* in, std::uint32_t inSize,
                                            void* out, std::uint32_t outSize, std::uint32_t* returned)
{
    const stillimage::HRESULT result = device_->Escape(function, in, inSize, out, outSize, returned);
    // Built before the lock is taken, so threads wait only for the append; lines stand in the
    // order they were recorded, not the order the exchanges started.
    std::string line = Line(function, in, inSize, out, outSize, result);
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    return result;
}

std::vector<std::string> TrafficRecorder::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void TrafficRecorder::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::string TrafficRecorder::Line(std::uint32_t function, const void* in, std::uint32_t inSize,
                                  const void* data, std::uint32_t dataSize, stillimage::HRESULT result)
{
    const auto* b = static_cast<const std::uint8_t*>(in);
    const auto* octets = static_cast<const std::uint8_t*>(data);
    // For monitor and control the data area is input, known even when the call fails, so its
    // digest is logged then too.
    const bool versScanner =
        function == CommandBlocks::ESCAPE_MONITOR || function == CommandBlocks::ESCAPE_CONTROL;
    // Block sizes are tested before the bytes are read, so a monitor, control or status block of
    // another size ends in the plain ESC line. Monitor lines log the data size as length; the
    // 16-byte blocks carry theirs in bytes 10 to 13. Bulk reads share the status function and
    // differ in byte 0, so their test must stand before the general status one.
    std::string line;
    if (function == CommandBlocks::ESCAPE_MONITOR && b && inSize == 6)
        line = Format("MON %02X %s v=%u len=%u", b[2], Nom(eSens::Monitor, b[2], b[3]), b[3], dataSize);
    else if (function == CommandBlocks::ESCAPE_CONTROL && b && inSize == 16)
        line = Format("CTL %02X %s p1=%u p2=%s len=%u", b[2], Nom(eSens::Control, b[2], b[3]), b[3],
                      Param2(b).c_str(), BigEndian32(b + 10));
    else if (function == CommandBlocks::ESCAPE_STATUS && b && inSize == 16 &&
             b[0] == CommandBlocks::BLOC_LECTURE)
        line = Format("RD flags=%02X len=%u", b[2], BigEndian32(b + 10));
    else if (function == CommandBlocks::ESCAPE_STATUS && b && inSize == 16)
        line = Format("STA %02X %s p1=%u p2=%s len=%u", b[2], Nom(eSens::Status, b[2], b[3]), b[3],
                      Param2(b).c_str(), BigEndian32(b + 10));
    else if (function == CommandBlocks::ESCAPE_IDENTITE)
        line = Format("ID len=%u", dataSize);
    else
        line = Format("ESC %04X in=%u len=%u", function, inSize, dataSize);
    // Data from the scanner is only what it answered when the exchange succeeded.
    if (octets && dataSize > 0 && (versScanner || result == 0))
        line += Format(" %c%08x", versScanner ? '>' : '<', Empreinte(octets, dataSize));
    if (result != 0)
        line += Format(" !%08X", result);
    return line;
}
