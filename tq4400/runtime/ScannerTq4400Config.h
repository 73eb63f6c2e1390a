#pragma once

#include <cstddef>

#include "runtime/ConfigurationTq4400.h"
#include "runtime/ScannerTq4400ConfigInterface.h"

// Renders the scanner's 52-byte configuration record as text lines: every firmware's version,
// the SCSI switch id and each module's controller, for a display and, on request, for the trace.
class CScannerTq4400Config
{
  public:
    // Copies the record; a record shorter than the full size reads as zeros past its end.
    CScannerTq4400Config(const void* record, std::size_t size);
    virtual ~CScannerTq4400Config() = default;

    void Affecte_Interface(CScannerTq4400ConfigInterface* output) { m_pSortie = output; }

    void Decode(bool trace);
    void Ecrit(bool trace, const char* line);

    const SConfigurationTq4400& Donne_Configuration() const { return m_Configuration; }

    // "ATMEGA8" for 2, "AT4433" for 1, "?????" for anything else.
    static const char* NomProcesseur(int code);

  private:
    SConfigurationTq4400 m_Configuration{};
    CScannerTq4400ConfigInterface* m_pSortie = nullptr;
};
