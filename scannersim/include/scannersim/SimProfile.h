#pragma once

#include <scannersim/FilmProfile.h>
#include <scannersim/SimCarrier.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scannersim
{

enum class SimBus
{
    Scsi,
    Usb
};

struct SimErrorPair
{
    std::uint32_t code = 0;
    std::uint32_t action = 0;
};

// Everything that describes one simulated scanner. Read from a small INI file:
//
//   [Device]   Name, Vendor, Model, InternalName, Bus (USB|SCSI), Port, Carrier (135|APS|120|SLIDE|NONE),
//              Film (the film loaded: "<name>.film" beside the profile, else in the folder named by
//              TQ4400_FILMS; "135-neg-24" is built in), FilmPresent (0|1), Cartridge (0|1), Seed,
//              Booted (0|1: firmware already running at power-on), FlashInitialised (0|1: the flash file
//              area set up at the factory; 0 reports it never written, and the service program then saves
//              to a removable medium), BenchPanel (the bench panel file, beside the profile unless absolute)
//   [Firmware] ProtocolVersion, CpuImageCrc, AcexImageCrc (optional CRC-32 the monitor checks before boot),
//              BootMs (ACEX boot to standby), PhotoMemory (bytes)
//   [Versions] Flash, ACEX, MAX, Motor, Filter, FC_120, FC_135, FC_APS, FC_DIA, TQ44RAM ("a.b.c")
//   [Controllers] Motor, Filter, FC_135, FC_APS, FC_120, FC_DIA (each module's controller code, 0..255),
//              ProgramEnableReply (the four bytes the carrier's controller, held in reset, answers to the
//              programming-enable word, first byte in the top bits: 0x00AC5300)
//   [Mechanics] TransmissionPlay (the carrier motor's play in tops, signed), PlaySpread (each calibration
//              measures it up to this many tops either side, from the seed), FocusInertia (the slide
//              carrier's focus motor stops this many encoder counts past its target), FocusInertiaSpread
//              (and up to this many more towards the far end of its travel, 0..249)
//   [Optics]   FilmWindow ("first,last" CCD pixels of the carrier's window), Film120Window (the same for the
//              120 carrier, whose gate opens onto its wider film's pictures), DsnuLevels (dark spread of
//              a pixel, levels either side), PrnuPercent (response spread of a pixel, percent either side)
//   [Converter] PrescanBlack ("r,g,b": converter levels the colour black moves by while the carrier
//              sweeps at the prescan's pace, -100..100; 0 as built)
//   [Faults]   Disconnected, NeverReady, FlashBusy, ReadState3 (0|1), FailExchange (n-th escape fails),
//              FailReadChunk (n-th read chunk fails), HardwareErrors ("code:action,code:action")
struct SimProfile
{
    std::string name = "TQ4400";
    std::string vendor = "QYX";
    std::string model = "TQ4400";
    std::string internalName = "QYX-TQ4400-SIM\\0000";
    SimBus bus = SimBus::Usb;
    std::string port = "USB001";
    SimCarrier carrier = SimCarrier::Film135;
    FilmProfile film = DefaultFilm();
    bool filmPresent = true;
    bool cartridge = false;
    std::uint32_t seed = 1;
    bool booted = false;
    bool flashInitialised = true;
    // The bench panel: an INI file whose [Bench] section the person at the bench edits while the
    // simulator runs, as he would turn the scanner's switches and change its carrier (SimScanner.h).
    // Empty: none.
    std::filesystem::path benchPanel;
    // The file the scanner's flash (its file area and options block) is kept in, so that the next
    // simulator made on it meets what this one wrote, as a real scanner's memory is met after the
    // program's restart. Empty: the flash lives as long as the simulator. The device folder gives each
    // of its profiles one beside it (stillimage/SimulatedDevices.h); a profile file names none.
    std::filesystem::path flashFile;

    std::uint32_t protocolVersion = 0x02000000;
    bool checkCpuCrc = false;
    std::uint32_t cpuImageCrc = 0;
    bool checkAcexCrc = false;
    std::uint32_t acexImageCrc = 0;
    std::uint32_t bootMs = 1500;
    std::uint32_t photoMemory = 0x10000000;

    // Module versions, in the order of the configuration record: Flash, ACEX, MAX, Motor, Filter,
    // FC_120, FC_135, FC_APS, FC_DIA, TQ44RAM; each {major, minor, build}.
    std::uint32_t versions[10][3] = {{5, 0, 0},  {5, 0, 2},  {5, 0, 0},  {26, 0, 0}, {40, 0, 0},
                                     {27, 0, 0}, {27, 0, 0}, {37, 0, 0}, {17, 0, 0}, {3, 1, 3}};
    // Controller codes of the modules, in the order of the configuration record: Motor, Filter,
    // FC_135, FC_APS, FC_120, FC_DIA (the firmware knows 1 and 2; the others show as unknown).
    std::uint32_t controllers[6] = {2, 2, 1, 2, 0, 3};
    // Each byte shifted out while the next goes in: the second byte echoes the first, the third the second.
    std::uint32_t programEnableReply = 0x00AC5300;
    std::int32_t transmissionPlay = 12;
    std::uint32_t playSpread = 0;
    std::int32_t focusInertia = 10;
    std::int32_t focusInertiaSpread = 0;

    // The carrier's window: 3100 pixels centred where the shipped 135 line windows are (1424 to 4376),
    // so that the calibration finds it wide enough and centres the photo on the film's pictures.
    std::uint32_t filmWindowFirst = 1350;
    std::uint32_t filmWindowLast = 4450;
    // The 120 carrier's gate: 3500 pixels centred on the 120 film's pictures (the shipped 120 line windows,
    // 1300 to 4700, take them whole), with a little of the film beside them.
    std::uint32_t film120WindowFirst = 1250;
    std::uint32_t film120WindowLast = 4750;
    std::uint32_t dsnuLevels = 3;
    std::uint32_t prnuPercent = 4;

    // The film motor's drive at the prescan's pace (8 tops a line) couples into the converters: their
    // colour black sits this many levels off the black the calibration measured on still lines. The
    // slower scans do not show it; the prescan's over-exposure compensation is what makes up for it.
    std::array<int, 3> prescanBlack{0, 0, 0};

    bool disconnected = false;
    bool neverReady = false;
    bool flashBusy = false;
    bool readState3 = false;
    std::uint32_t failExchange = 0;  // 0 = never
    std::uint32_t failReadChunk = 0; // 0 = never
    std::vector<SimErrorPair> hardwareErrors;
};

// Reads a profile file over the defaults above. False with a message naming the file, section and
// key for an unreadable file or a value that does not parse; the profile is then left unchanged.
bool LoadSimProfile(const std::filesystem::path& path, SimProfile& profile, std::string& error);

// Profile names as a lock or file name may use them: letters, digits, '-' and '_' only.
std::string SafeFileName(const std::string& text);

} // namespace scannersim
