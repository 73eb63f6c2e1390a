#pragma once

// Receives the display lines of the scanner's firmware log, one call per line.
class CScannerTq4400LogInterface
{
  public:
    virtual ~CScannerTq4400LogInterface() = default;
    virtual void AjouteLigne(const char* line) = 0;
};
