#pragma once

// Receives the rendered lines of the scanner's status record, one call per line.
class CScannerTq4400StatusInterface
{
  public:
    virtual ~CScannerTq4400StatusInterface() = default;
    virtual void AjouteLigne(const char* line) = 0;
};
