#pragma once

// Receives the decoded lines of the scanner's configuration record, one call per line.
// The default drops the line: a sink that shows nothing overrides nothing.
class CScannerTq4400ConfigInterface
{
  public:
    virtual ~CScannerTq4400ConfigInterface() = default;
    virtual void AjouteLigne(const char*) {}
};
