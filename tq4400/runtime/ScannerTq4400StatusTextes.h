#pragma once

#include <string>

// The texts that name a status record's modes, lights and GS codes; the
// scanner object provides them.
class CScannerTq4400StatusTextes
{
  public:
    virtual ~CScannerTq4400StatusTextes() = default;
    virtual std::string GetModeText(int mode) const = 0;
    virtual std::string GetLedText(int led) const = 0;
    virtual std::string GetGS_WarningText(int warning) const = 0;
    virtual std::string GetGS_ErrorText(int code) const = 0;
    virtual std::string GetGS_ActionText(int action) const = 0;
};
