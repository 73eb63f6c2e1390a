// Faults of the simulated scanner, one a row, each on a fresh scanner with the sweep's data root and
// operator: the tests that measure the fault end Rejected with the text that names it, and tests of
// other parts of the scanner still pass on the same faulty scanner.
#include "SweepBench.h"

#include <scannersim/SimCcd.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

namespace fault_sweep
{

using namespace sweep;

struct SMesure
{
    int test;
    const char* resultat;
};

struct SPanne
{
    const char* nom;
    std::function<void(scannersim::SimScanner&)> panne;
    // The tests that measure it, with the result text each ends Rejected with.
    std::vector<SMesure> mesurent;
    // Tests of other parts, which end Accepted all the same.
    std::vector<int> passent;
};

scannersim::SimMotorFaults MoteurInverse()
{
    scannersim::SimMotorFaults pannes;
    pannes.reversedWiring = true;
    return pannes;
}

scannersim::SimCcdLine LignePoussiere()
{
    scannersim::SimCcdLine ligne;
    ligne.shaped = true;
    ligne.dustPixel = 1500;
    ligne.dustLevel = 200;
    return ligne;
}

const SPanne PANNES[] = {
    {"a low 5v rail",
     [](scannersim::SimScanner& s) { s.SetSupplyRail(0, 150); },
     {{8, "FAIL : 5v  too low"}},
     {7, 20}},
    {"a failed lamp",
     [](scannersim::SimScanner& s) { s.SetLampFailure(true); },
     {{11, "Fail: LIGHT HOUSE detetect Lamp Failure"}},
     {7, 8}},
    {"a perforated filter disk",
     [](scannersim::SimScanner& s) { s.SetFilterDisk(scannersim::SimFilterDisk::Perforated); },
     {{12, "Light source with grid no more supported"}},
     {8, 20}},
    {"a reversed film motor",
     [](scannersim::SimScanner& s) { s.SetMotorFaults(MoteurInverse()); },
     {{20, "Fail"}},
     {8, 11}},
    {"a dust pixel on the CCD line",
     [](scannersim::SimScanner& s) { s.SetCcdLine(LignePoussiere()); },
     {{14, "Fail"}, {15, "Fail"}, {16, "Fail"}},
     {8, 20}},
    {"a lost scanner",
     [](scannersim::SimScanner& s) { s.Disconnect(); },
     {{8, CDiagnostic::RESULTAT_SCANNER_PERDU}, {20, CDiagnostic::RESULTAT_SCANNER_PERDU}},
     {}},
};

TEST(FaultSweep, TheTestsMeasuringAFaultRejectItAndTheOthersStillPass)
{
    for (const SPanne& panne : PANNES)
    {
        SweepBench b;
        b.panne = panne.panne;
        for (const SMesure& mesure : panne.mesurent)
        {
            const SFin fin = b.Lance(mesure.test);
            EXPECT_TRUE(fin.etat == CDiagnostic::ETAT_REJETE && fin.resultat.rfind(mesure.resultat, 0) == 0)
                << "fault: " << panne.nom << "; test " << mesure.test << " ended " << NomEtat(fin.etat)
                << " \"" << fin.resultat << "\", expected Rejected \"" << mesure.resultat << "\""
                << fin.DernieresLignes();
        }
        for (int test : panne.passent)
        {
            const SFin fin = b.Lance(test);
            EXPECT_EQ(fin.etat, CDiagnostic::ETAT_ACCEPTE)
                << "fault: " << panne.nom << "; test " << test << " ended " << NomEtat(fin.etat) << " \""
                << fin.resultat << "\", expected Accepted" << fin.DernieresLignes();
        }
    }
}

} // namespace fault_sweep
