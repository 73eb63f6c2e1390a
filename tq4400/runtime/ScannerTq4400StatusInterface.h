#pragma once

// Receives the rendered lines of the scanner's status record, one call per line.
// The default drops the line: a sink that shows nothing overrides nothing.
class CScannerTq4400StatusInterface
{
  public:
    virtual ~CScannerTq4400StatusInterface() = default;
    virtual void AjouteLigne(const char*) {}
};
