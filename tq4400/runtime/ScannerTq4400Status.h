#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ScannerTq4400StatusInterface.h"
#include "runtime/ScannerTq4400StatusTextes.h"

// Renders the scanner's 1232-byte status record as one text line per field,
// for a display and, on request, for the trace.
class CScannerTq4400Status
{
  public:
    // Copies the record; a record shorter than the full size reads as zeros past its end.
    CScannerTq4400Status(const CScannerTq4400StatusTextes* scanner, const void* record, std::size_t size);
    virtual ~CScannerTq4400Status() = default;

    void AffecteInterface(CScannerTq4400StatusInterface* output) { m_pSortie = output; }

    void Affiche(bool trace);
    void EcritLigne(bool trace, const char* line);

    // The line of one row of the dump (0-based, display order).
    std::string Ligne(std::size_t row) const;

    std::uint8_t Octet(std::size_t offset) const;
    std::uint32_t Mot32(std::size_t offset) const;

  private:
    std::string Texte(int kind, std::int32_t value) const;

    std::vector<std::uint8_t> m_Record;
    const CScannerTq4400StatusTextes* m_pScanner;
    CScannerTq4400StatusInterface* m_pSortie = nullptr;
};
