#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CScannerTq4400;

// The photo objects a cycle is made of, as the scanner object asks for them.
enum class eTypePhoto
{
    PrePrescan, // edge-code (DX) pass
    Prescan,
    Scan,
    ScanIR,             // scan with infrared defect removal
    ScanIRDiapo,        // slide with infrared; the second of a pair is linked to the first
    ScanCodeur,         // encoder calibration scan
    Decoupeur,          // reframing of the kept strip
    DecoupeurPositions, // the host's frame positions on the kept strip
};

struct SPhotoDemandee
{
    eTypePhoto type = eTypePhoto::Prescan;
    int indexDocument = 0;
    int ordre = 0;                              // acquisition order within the cycle
    bool manuel = false;                        // reframing: manual framing
    bool liee = false;                          // slide with infrared: linked to the photo added just before
    std::vector<std::pair<int, int>> positions; // host frame positions, begin and end, sorted
};

// The acquisition worker of a scanner object and the photo manager it holds: the scanner object
// prepares a cycle's photos and asks the worker to run it.
class ITravailleurScanner
{
  public:
    virtual ~ITravailleurScanner() = default;

    virtual bool EstCycleEnCours() const = 0;
    // False when a cycle already runs.
    virtual bool DemarreCycle() = 0;
    virtual void AbortUtilisateur() = 0;

    virtual void VideCollection() = 0;
    virtual void AjoutePhoto(const SPhotoDemandee& photo) = 0;
    // The cycle's size option: 2 no automatic cutting, 0 prescan or scan, 1 reframing, 3 positions.
    virtual void Affecte_OptionTaille(int option) = 0;
    // Frees the pre-prescan buffer and clears the scan process record.
    virtual void ReinitialiseScanProcess() = 0;
    // Clears the manager's image descriptor.
    virtual void EffaceDescripteurImage() = 0;
    // Stops the worker and waits for its thread: nothing calls back from it afterwards. The scanner
    // object stops it before it lets it go, since a last step may still start a cycle through it.
    virtual void Arrete() = 0;
};

// The calibration of the light path that the pass before a prescan runs.
class ICalibrationScanner
{
  public:
    virtual ~ICalibrationScanner() = default;
    virtual bool Calibre(int typePasseVue) = 0;
    virtual bool CalibreCourte(int typePasseVue) = 0;
    virtual void TraceResultats() = 0;
};

// What a scanner object builds at opening and for each calibration pass. Empty members leave the
// scanner without a worker (start operations refuse) or without a calibration (the pass fails).
struct SServicesScanner
{
    std::function<std::unique_ptr<ITravailleurScanner>(CScannerTq4400& scanner)> travailleur;
    std::function<std::unique_ptr<ICalibrationScanner>(CScannerTq4400& scanner)> calibration;
};
