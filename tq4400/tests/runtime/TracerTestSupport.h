#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"
#include "runtime/Tracer.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

// The module's current tracer for one test, writing under a temp root with
// Show_Debug on (every entry reaches the file when the next one arrives) and
// a header reduced to "file(line): tag origin".
class CurrentTestTracer
{
  public:
    explicit CurrentTestTracer(std::initializer_list<std::pair<const char*, const char*>> settings = {})
    {
        const auto ini = m_Root.path() / "Tracer.ini";
        for (const auto& [key, value] : {std::pair<const char*, const char*>{"Show_Debug", "1"},
                                         {"Header_Date", "0"},
                                         {"Header_Time", "0"}})
            platform::profile_write(ini.string(), "Tracer", key, value);
        for (const auto& [key, value] : settings)
            platform::profile_write(ini.string(), "Tracer", key, value);
        m_Tracer = std::make_unique<CTracer>("Logs/Test", "Tracer.ini", false, false, 20, 4194304);
        SetTracer(m_Tracer.get());
    }
    ~CurrentTestTracer() { SetTracer(nullptr); }

    CTracer* Get() const { return m_Tracer.get(); }

    // Everything written so far, after pushing the last held entry out.
    std::vector<std::string> Lines()
    {
        TraceWarning(m_Tracer.get(), "End", "end", 0, "end");
        auto lines = testsupport::split_lines(testsupport::read_file(m_Tracer->Donne_NomFichier()));
        lines.pop_back();
        // The alignment blanks depend on every entry the module made before: keep one.
        for (auto& line : lines)
        {
            const std::size_t prefix = line.find("):");
            if (prefix == std::string::npos)
                continue;
            const std::size_t text = line.find_first_not_of(' ', prefix + 2);
            line = line.substr(0, prefix + 2) + " " + (text == std::string::npos ? "" : line.substr(text));
        }
        return lines;
    }

    // Lines written after the tracer's own configuration report.
    std::vector<std::string> LinesAfterReport()
    {
        auto lines = Lines();
        std::vector<std::string> after;
        bool seen = false;
        for (auto& line : lines)
        {
            if (seen)
                after.push_back(line);
            if (line.find("Visual Trace") != std::string::npos ||
                line.find("Debug events'") != std::string::npos)
                seen = true, after.clear();
        }
        return after;
    }

  private:
    testsupport::TempRoot m_Root{"tq_runtime"};
    std::unique_ptr<CTracer> m_Tracer;
};
