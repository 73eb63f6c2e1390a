/*
 * Stands in for the measurement display in tests: each text setter overwrites the entry of its
 * slot, Refresh adds to a count, and the test reads back the latest values, earlier texts being
 * lost.
 */
#pragma once

#include "measure/DibMesureInterface.h"

#include <map>
#include <string>

// Keeps the last text of every report, by slot name.
class RecordingInterface : public CDibMesureInterface
{
  public:
    std::map<std::string, std::string> last;
    int refreshes = 0;

    std::string operator[](const std::string& slot) const
    {
        const auto it = last.find(slot);
        return it == last.end() ? std::string("<none>") : it->second;
    }

    void Refresh() override { ++refreshes; }
    void SetInstructions(const std::string& t) override { last["Instructions"] = t; }
    void SetR(const std::string& t) override { last["R"] = t; }
    void SetG(const std::string& t) override { last["G"] = t; }
    void SetB(const std::string& t) override { last["B"] = t; }
    void SetX(const std::string& t) override { last["X"] = t; }
    void SetY(const std::string& t) override { last["Y"] = t; }
    void SetDX(const std::string& t) override { last["DX"] = t; }
    void SetDY(const std::string& t) override { last["DY"] = t; }
    void SetWidth(const std::string& t) override { last["Width"] = t; }
    void SetHeight(const std::string& t) override { last["Height"] = t; }
    void SetBytesPerPixel(const std::string& t) override { last["BytesPerPixel"] = t; }
};
