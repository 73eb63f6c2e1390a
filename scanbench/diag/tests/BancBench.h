#pragma once

#include "DiagBench.h"

#include "measure/MeasureVector.h"
#include "platform/clock.h"

#include <string>
#include <vector>

// A diagnostic page that also keeps the curves it was given, by name.
class BancPage : public RecordingDiagnosticInterface
{
  public:
    struct Courbe
    {
        std::string nom;
        std::vector<double> valeurs;
        COLORREF couleur;
    };

    int AddCurve(const CMeasureVector* values, COLORREF colour, bool) override
    {
        Courbe courbe{values->Donne_Nom(), {}, colour};
        for (int i = 0; i < values->Donne_Nombre(); ++i)
            courbe.valeurs.push_back(values->Donne_Valeur(i));
        courbes.push_back(courbe);
        return static_cast<int>(courbes.size()) - 1;
    }
    // Null when no curve has that name.
    const Courbe* Curve(const std::string& nom) const
    {
        for (const Courbe& courbe : courbes)
            if (courbe.nom == nom)
                return &courbe;
        return nullptr;
    }

    std::vector<Courbe> courbes;
};

// The diagnostic bench with the curve-keeping page and a carrier of choice in the simulator.
class BancBench
{
  public:
    BancBench()
    {
        bench.Manager().SetInterface(&page);
        bench.Serial();
        // The scanner object starts up on its own thread, on this thread's clock: a test sets the
        // simulator up once the start-up has greeted the carrier, so the two never interleave.
        if (bench.r.Sim().State().carrier != scannersim::SimCarrier::None)
            bench.r.WaitCarrierGreeting();
    }

    // The carrier in the simulator, once the scanner object has set it up (or dropped it).
    void Carrier(scannersim::SimCarrier carrier)
    {
        bench.r.Sim().InsertCarrier(carrier);
        AwaitCarrier(carrier != scannersim::SimCarrier::None);
    }
    // Until the scanner object has set a carrier up (or dropped it), as after a carrier's module restarts.
    void AwaitCarrier(bool present = true)
    {
        bench.AttendPasseVue(present);
        ASSERT_EQ(bench.scanner->Donne_PasseVueCourante() != nullptr, present);
    }
    CDiagnostic& Test(int id) { return bench.Test(id); }
    scannersim::SimScanner& Sim() { return bench.r.Sim(); }

    // Before the bench: the manager's tests hold it until they go.
    BancPage page;
    DiagBench bench;
    ActingMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    // The clock waits for this thread: a loaded machine never makes the scanner's waits time out.
    platform::ClockParticipant participant;
};
