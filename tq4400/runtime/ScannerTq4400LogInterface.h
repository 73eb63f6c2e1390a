#pragma once

// Receives the display lines of the scanner's firmware log, one call per line.
// The default drops the line: a sink that shows nothing overrides nothing.
class CScannerTq4400LogInterface
{
  public:
    virtual ~CScannerTq4400LogInterface() = default;
    virtual void AjouteLigne(const char*) {}
};
