#pragma once

#include "DiagBench.h"

#include "carriers/PasseVue.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "stillimage/StiTypes.h"

#include "platform/clock.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace moteurbench
{

// The diagnostic bench with a carrier in the simulator, the acting box, and the test's constants.
class MotorBench
{
  public:
    explicit MotorBench(scannersim::SimCarrier carrier)
    {
        Carrier(carrier, true);
        bench.Manager();
    }

    // A test that starts with a slide carrier waits for the scanner's own zero search on insertion too:
    // the focus goes to its zero first and the carriage last, and the test counts its own orders after.
    void Carrier(scannersim::SimCarrier carrier, bool awaitZeroSearch = false)
    {
        // The carrier types of the driver in the simulator's order: 135, APS, 120, slide.
        const int type = carrier == scannersim::SimCarrier::None ? -1 : static_cast<int>(carrier);
        auto seen = [&]
        {
            const CPasseVue* current = bench.scanner->Donne_PasseVueCourante();
            return current ? current->Donne_Type() : -1;
        };
        // A carrier already in place was greeted or is about to be: only a new one's greeting is awaited.
        if (seen() != type)
            bench.r.Sim().ClearReceived();
        bench.r.Sim().InsertCarrier(carrier);
        for (int i = 0; i < 200 && seen() != type; ++i)
            Sleep(100);
        ASSERT_EQ(seen(), type);
        // The scanner greets a new carrier on its own thread (its intensity record, the FIFO emptied).
        if (type != -1)
            bench.r.WaitCarrierGreeting();
        constexpr std::uint8_t carriageZero = 0xA0;
        if (awaitZeroSearch && carrier == scannersim::SimCarrier::MountedSlide)
            bench.r.WaitControlOrder(carriageZero,
                                     "the scanner object never sent the slide carriage to its zero");
        bench.r.Sim().ClearReceived();
    }

    // Keys of the test's section of the diagnostic constants file.
    void Constants(int id, const platform::ProfilePairs& keys)
    {
        ASSERT_TRUE(platform::profile_write_keys(bench.Manager().Donne_FichierConstantes(),
                                                 bench.Test(id).Donne_NomSection(), keys));
    }

    CDiagnostic& Run(int id)
    {
        CDiagnostic& test = bench.Test(id);
        bench.Manager().Affecte_TestCourant(id);
        test.Run(bench.fenetre);
        return test;
    }
    CDiagnostic& RunToTheEnd(int id) { return bench.RunToTheEnd(id); }

    // Whether the simulated motor is switched on, asked of the scanner itself.
    bool MotorOn()
    {
        std::uint32_t on = 0;
        EXPECT_TRUE(bench.scanner->MT_Status_EstAllume(&on));
        return on != 0;
    }

    bool Logged(const std::string& text) const
    {
        for (const std::string& line : bench.page.LogTexts())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    CGestionDonnees& Settings() { return *bench.scanner->Donne_GestionDonnees(); }
    scannersim::SimScanner& Sim() { return bench.r.Sim(); }

    DiagBench bench;
    // Time stands still while the procedure works: a motor runs for the time the procedure waits.
    platform::ClockParticipant participant;
    ActingMessageBox box{IDOK};
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
};

} // namespace moteurbench
