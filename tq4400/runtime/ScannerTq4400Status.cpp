/*
 * Turns a raw status record into text lines by walking a table whose rows give each field's
 * offset, size, format and rendering. The constructor takes a full-size copy, Ligne decodes and
 * formats one row, and Affiche sends the rows in order through EcritLigne to the sink and, on
 * request, the tracer. The sink and the text provider are plain pointers that are not owned, so
 * they must stay valid while they are used here.
 */
#include "runtime/ScannerTq4400Status.h"

#include <algorithm>
#include <cstring>

#include "runtime/ScannerTq4400StatusTable.h"
#include "runtime/Tracer.h"
#include "runtime/TracerString.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* SEPARATEUR = "------------------------------------";

} // namespace

using scanner_status::eRendu;

CScannerTq4400Status::CScannerTq4400Status(const CScannerTq4400StatusTextes* scanner, const void* record,
                                           std::size_t size)
    : m_Record(scanner_status::TAILLE_RECORD, 0), m_pScanner(scanner)
{
    // A null record leaves the zeros set above; the smaller size keeps the copy inside both
    // buffers.
    if (record)
        std::memcpy(m_Record.data(), record, std::min(size, m_Record.size()));
}

std::uint8_t CScannerTq4400Status::Octet(std::size_t offset) const
{
    return offset < m_Record.size() ? m_Record[offset] : 0;
}

std::uint32_t CScannerTq4400Status::Mot32(std::size_t offset) const
{
    std::uint32_t value = 0;
    // Builds the word low byte first, whatever the host's byte order: 34 12 00 00 in hexadecimal
    // gives 0x1234. Bytes past the record's end count as zero.
    for (std::size_t n = 0; n < 4; ++n)
        value |= static_cast<std::uint32_t>(Octet(offset + n)) << (8 * n);
    return value;
}

std::string CScannerTq4400Status::Texte(int kind, std::int32_t value) const
{
    // Without a provider the row still prints, with its number and an empty text.
    if (!m_pScanner)
        return "";
    switch (static_cast<eRendu>(kind))
    {
    case eRendu::Led:
        return m_pScanner->GetLedText(value);
    case eRendu::Mode:
        return m_pScanner->GetModeText(value);
    case eRendu::Warning:
        return m_pScanner->GetGS_WarningText(value);
    case eRendu::Erreur:
        return m_pScanner->GetGS_ErrorText(value);
    case eRendu::Action:
        return m_pScanner->GetGS_ActionText(value);
    default:
        return "";
    }
}

std::string CScannerTq4400Status::Ligne(std::size_t row) const
{
    if (row >= scanner_status::NOMBRE_LIGNES_STATUS)
        return "";
    const scanner_status::LigneStatus& line = scanner_status::LIGNES_STATUS[row];
    // Bytes widen without sign; 32-bit words are signed in the decimal rows.
    const std::uint32_t raw = line.taille == 1 ? Octet(line.offset) : Mot32(line.offset);
    const std::int32_t value = static_cast<std::int32_t>(raw);
    const int width = scanner_status::LARGEUR_CHAMP;

    CTracerString text;
    switch (line.rendu)
    {
    case eRendu::Decimal:
        text.AppendFormat(line.format, width, value);
        break;
    case eRendu::DecimalLong:
        // The cast matches the %ld of these rows, since a variadic call does not convert the
        // argument to the format.
        text.AppendFormat(line.format, width, static_cast<long>(value));
        break;
    case eRendu::Hexa:
        text.AppendFormat(line.format, width, static_cast<unsigned long>(raw));
        break;
    case eRendu::FcStatus:
        text.AppendFormat(line.format, width, value, static_cast<unsigned>(raw));
        break;
    default:
        text.AppendFormat(line.format, width, value, Texte(static_cast<int>(line.rendu), value).c_str());
        break;
    }
    return text.Texte();
}

void CScannerTq4400Status::EcritLigne(bool trace, const char* line)
{
    if (m_pSortie)
        m_pSortie->AjouteLigne(line);
    // The line goes in as an argument, so a percent sign in it is not read as a format.
    if (trace)
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s", line);
}

void CScannerTq4400Status::Affiche(bool trace)
{
    // The separator goes to the sink only, even when tracing is asked for.
    EcritLigne(false, SEPARATEUR);
    for (std::size_t row = 0; row < scanner_status::NOMBRE_LIGNES_STATUS; ++row)
        EcritLigne(trace, Ligne(row).c_str());
}
