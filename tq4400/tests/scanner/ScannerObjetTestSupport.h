/*
 * Gives the scanner tests a complete scanner object on a simulated device, with its worker and
 * calibration replaced by doubles that record calls. ScannerSimule hands the scanner two
 * factories; the scanner owns what they make, while the fixture keeps a pointer to the worker and
 * the state of the calibration. A test sets how the doubles answer, acts on the scanner, then
 * reads their counts. The fixture also controls the order of destruction, as the scanner uses the
 * clock, the window and the simulator until it closes.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ParametresTestSupport.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/InstalledScanners.h"

// A worker that records what the scanner object asks of it.
class CTravailleurDeTest : public ITravailleurScanner
{
  public:
    bool EstCycleEnCours() const override { return cycleEnCours; }
    // A start is refused while a cycle runs and only accepted starts are counted. Starting does
    // not set cycleEnCours: the test decides when a cycle is running.
    bool DemarreCycle() override
    {
        if (cycleEnCours)
            return false;
        ++nbDemarrages;
        return true;
    }
    void AbortUtilisateur() override { ++nbAborts; }
    void VideCollection() override { photos.clear(); }
    void AjoutePhoto(const SPhotoDemandee& photo) override { photos.push_back(photo); }
    void Affecte_OptionTaille(int o) override { option = o; }
    void ReinitialiseScanProcess() override { ++nbReinitialisations; }
    void EffaceDescripteurImage() override {}
    void Arrete() override {}

    bool cycleEnCours = false;
    int nbDemarrages = 0;
    int nbAborts = 0;
    int nbReinitialisations = 0;
    // Stays at -1 until an option is given, so a test can tell option 0 from none.
    int option = -1;
    std::vector<SPhotoDemandee> photos;
};

// A calibration that answers as told and counts its runs; a complete one that succeeds leaves its
// results in the scanner's data, as the real one does.
class CCalibrationDeTest : public ICalibrationScanner
{
  public:
    // Lives outside the calibration object, so a test can choose the answer beforehand and still
    // read the counts once the scanner has dropped the calibration.
    struct Etat
    {
        bool reussit = true;
        int nbCompletes = 0;
        int nbCourtes = 0;
    };
    CCalibrationDeTest(Etat& etat, CGestionDonnees& donnees) : m_Etat(etat), m_Donnees(donnees) {}
    bool Calibre(int) override
    {
        ++m_Etat.nbCompletes;
        // Stores result 4 over itself: the setter is called but the values stay the same. The
        // result must exist, as the pointer is dereferenced. A failed run stores nothing, and
        // neither does a short one.
        if (m_Etat.reussit)
            m_Donnees.Affecte_ResultatCalibration(4, *m_Donnees.Donne_ResultatCalibration(4));
        return m_Etat.reussit;
    }
    bool CalibreCourte(int) override
    {
        ++m_Etat.nbCourtes;
        return m_Etat.reussit;
    }
    void TraceResultats() override {}

  private:
    Etat& m_Etat;
    CGestionDonnees& m_Donnees;
};

// One simulated scanner with the shipped driver files under a root of the test's own, the virtual
// clock, a client window and the scanner object opened on it with recording doubles.
class ScannerSimule
{
  public:
    explicit ScannerSimule(scannersim::SimProfile profil = testsupport::sim_profile("running"))
        : m_Scanners({profil})
    {
        SServicesScanner services;
        // Ownership goes to the scanner; the raw pointer kept here is good only as long as the
        // scanner holds this worker. The factories capture this, so the fixture must stay at one
        // address.
        services.travailleur = [this](CScannerTq4400&)
        {
            auto travailleur = std::make_unique<CTravailleurDeTest>();
            m_pTravailleur = travailleur.get();
            return std::unique_ptr<ITravailleurScanner>(std::move(travailleur));
        };
        services.calibration = [this](CScannerTq4400& scanner)
        {
            return std::unique_ptr<ICalibrationScanner>(
                std::make_unique<CCalibrationDeTest>(m_Calibration, *scanner.Donne_GestionDonnees()));
        };
        // The name opens the simulator installed from the same profile, so a test that renames the
        // profile still reaches its device.
        m_pScanner = std::make_unique<CScannerTq4400>(m_Fenetre, profil.name.c_str(), std::move(services));
    }
    ~ScannerSimule()
    {
        // The scanner holds the window's handle, so it is closed before the window is destroyed.
        m_pScanner.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner() const { return *m_pScanner; }
    scannersim::SimScanner& Sim() const { return *m_Scanners.scanner(0); }
    CTravailleurDeTest& Travailleur() const { return *m_pTravailleur; }
    CCalibrationDeTest::Etat& Calibration() { return m_Calibration; }
    HWND Fenetre() const { return m_Fenetre; }
    const RacineDonnees& Racine() const { return m_Racine; }
    CurrentTestTracer& Tracer() { return m_Tracer; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }
    // Closes the scanner early, so a test can look at what closing writes. After this, Scanner()
    // and Travailleur() must not be used; the destructor's own reset then finds nothing to do.
    void Detruit() { m_pScanner.reset(); }

  private:
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    testsupport::InstalledScanners m_Scanners;
    CTravailleurDeTest* m_pTravailleur = nullptr;
    CCalibrationDeTest::Etat m_Calibration;
    // Declared last so that it is built after, and destroyed before, the members it depends on.
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

// Takes a plain function pointer, so a lambda passed here cannot capture.
inline scannersim::SimProfile Profil(void (*modifie)(scannersim::SimProfile&))
{
    scannersim::SimProfile profil = testsupport::sim_profile("running");
    modifie(profil);
    return profil;
}
