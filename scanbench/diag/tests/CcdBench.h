#pragma once

#include "BancBench.h"

#include "platform/memory_message_box.h"

#include <scannersim/SimCcd.h>

#include <algorithm>
#include <functional>
#include <string>

// A page that calls back on each log line: the scripted operator acts at chosen passes.
class CcdPage : public BancPage
{
  public:
    void AddLogLine(const char* line) override
    {
        BancPage::AddLogLine(line);
        if (surLigne)
            surLigne(line);
    }
    std::function<void(const std::string&)> surLigne;
};

// The in-memory message box that lets the operator act as a box shows.
class CcdBox : public platform::MemoryMessageBox
{
  public:
    int show(std::string_view text, std::string_view caption, UINT type) override
    {
        if (surBoite)
            surBoite(std::string(text));
        return MemoryMessageBox::show(text, caption, type);
    }
    std::function<void(const std::string&)> surBoite;
};

// The bench of the CCD line's tests: no carrier unless asked, the sensor shaped as the ideal line,
// and an in-memory message box that keeps the tones.
class CcdBench
{
  public:
    CcdBench()
    {
        bench.Manager().SetInterface(&page);
        bench.Serial();
        scannersim::SimCcdLine ligne;
        ligne.shaped = true;
        Line(ligne);
    }
    void Line(const scannersim::SimCcdLine& ligne) { bench.r.Sim().SetCcdLine(ligne); }
    void Carrier(scannersim::SimCarrier carrier)
    {
        bench.r.Sim().InsertCarrier(carrier);
        bench.AttendPasseVue(carrier != scannersim::SimCarrier::None);
    }
    CDiagnostic& Run(int id)
    {
        CDiagnostic& test = bench.Test(id);
        test.Run(bench.fenetre);
        return test;
    }
    bool Logged(const std::string& ligne) const
    {
        const std::vector<std::string> log = page.LogTexts();
        return std::find(log.begin(), log.end(), ligne) != log.end();
    }
    bool LoggedStart(const std::string& debut) const
    {
        for (const std::string& ligne : page.LogTexts())
            if (ligne.rfind(debut, 0) == 0)
                return true;
        return false;
    }
    scannersim::SimScanner& Sim() { return bench.r.Sim(); }

    CcdPage page;
    DiagBench bench;
    CcdBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    // The clock waits for this thread: a loaded machine never makes the scanner's waits time out.
    platform::ClockParticipant participant;
};
