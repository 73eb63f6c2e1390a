#pragma once

#include "autobalance/AnalysisManager.h"
#include "giainterface/GIAInterface.h"

#include "Options.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zscan
{

// The analysis manager a host owns: initialised from the data root's two AnalysisParams folders with
// the chosen analysis for every film, its modules started, restarted after an error before each
// prescan, and stopped and unloaded when the run ends. With no analysis it holds nothing and the
// driver gets an empty record.
class HostAnalysis
{
  public:
    HostAnalysis();
    ~HostAnalysis();
    HostAnalysis(const HostAnalysis&) = delete;
    HostAnalysis& operator=(const HostAnalysis&) = delete;

    // Loads and starts the analysis; false with a message when the modules cannot be used.
    bool Start(AnalysisChoice choice, const std::filesystem::path& root, std::string& error);
    // The record for the next prescan, after a restart of an analysis left in error; nothing when
    // the restart fails.
    std::optional<_GIAInterface> ForPrescan();
    // Whether the chosen engine could not be used and film exposure took its place.
    bool FellBack() const { return m_fellBack; }
    // The manager itself, for a module factory of one's own before Start.
    CAnalysisManager& Manager() { return *m_manager; }

  private:
    std::unique_ptr<CAnalysisManager> m_manager;
    bool m_started = false;
    bool m_fellBack = false;
};

// The name of an analysis as the command line gives it: film, eyetech, orbel or none.
const char* AnalysisName(AnalysisChoice choice);

} // namespace zscan
