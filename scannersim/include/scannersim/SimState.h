#pragma once

#include <scannersim/FirmwareLog.h>
#include <scannersim/SimFilmMotor.h>
#include <scannersim/SimProfile.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace scannersim
{

// Bytes loaded at addresses through program lines; later lines overwrite earlier bytes.
struct LoadedImage
{
    std::map<std::uint32_t, std::uint8_t> bytes;
    std::uint32_t lines = 0;

    void Clear()
    {
        bytes.clear();
        lines = 0;
    }
    bool Empty() const { return bytes.empty(); }
    // CRC-32 (IEEE) of the bytes in address order.
    std::uint32_t Crc() const;
    std::vector<std::uint8_t> Flat() const; // bytes in address order, gaps left out
};

struct SimLamp
{
    std::uint32_t config[4] = {20000, 90000, 1800000, 30000}; // ms: steady, fan off, shutdown, idle on
    std::uint32_t millivolt = 0;
    bool ir = false;
    std::uint64_t changedAt = 0; // clock when the voltage last changed
    bool fromCold = true;        // the last change switched a cold lamp on
    std::uint64_t offAt = 0;
    bool pending = false; // an order waits for its delay
    std::uint32_t cmdMillivolt = 0;
    bool cmdIr = false;
    std::uint32_t cmdDelay = 0;
    std::uint64_t applyAt = 0;
    std::uint32_t timeCommand = 0; // lamp clock when the last order was applied
    std::uint32_t rejects = 0;
    bool failed = false;      // lamp broken: never steady, bOk 0
    bool overheating = false; // the light source module says so in its status register
};

struct SimPeripheral
{
    std::array<std::uint8_t, 3> signature{0x1E, 0x93, 0x07}; // ATmega8
    std::uint64_t signatureReadyAt = 0;
    bool signatureRequested = false;
    std::vector<std::uint8_t> program; // what the module holds
    std::array<std::uint8_t, 255> eeprom{};
    int softwareVersion = -1; // read from the last image programmed; -1 the profile's
    int typeByte = -1;        // a carrier's type byte when set; -1 the inserted carrier's
};

// The module operation the CPU runs until peripheralDoneAt.
enum class PeripheralOperation
{
    None,
    Program,
    Verify,
    Eeprom
};

// The whole device model. Tests read it through SimScanner::State() while no escape runs.
struct SimState
{
    enum class Boot
    {
        Monitor,
        Running
    };

    Boot boot = Boot::Monitor;
    std::int32_t mode = 0;        // firmware mode (3 standby)
    std::uint64_t standbyAt = 0;  // when the ACEX boot reaches standby (0: not scheduled)
    std::uint64_t modeEndsAt = 0; // end of a timed mode (ejection, calibration, prescan, scan)
    bool acexBooted = false;
    LoadedImage cpuImage;
    LoadedImage acexImage;
    std::uint32_t cpuLinesRefused = 0;
    std::uint32_t acexLinesRefused = 0; // since the current logic device download began

    // Peripheral programming through the CPU: bus code 0 carriers, 1 motor, 2 light source.
    LoadedImage peripheralImage; // loaded with write-block monitor commands
    std::map<std::uint8_t, SimPeripheral> peripherals;
    std::uint8_t signatureModule = 0;
    std::array<std::uint8_t, 3> signatureAnswer{}; // what status 0x0B answers
    std::uint32_t programState = 0;                // ConfigDone: 0x8000 finished, below 0x8000 bytes done
    std::uint32_t verifyState = 0;                 // VerifDone: 0x8004 ok, 0x8008 bad program
    std::uint32_t eepromState = 0;                 // EEPROM state: 0x8004 read done, 0x8000 written
    PeripheralOperation peripheralOperation = PeripheralOperation::None;
    std::uint64_t peripheralStartAt = 0;
    std::uint64_t peripheralDoneAt = 0;
    std::array<std::uint8_t, 255> eepromCopy{};
    std::vector<std::uint8_t> peripheralData; // data exchanged with 0x31 / 0x35 and monitor 11
    bool carrierResetLow = false;             // the carrier's controller held in reset (0x30)
    bool eepromDataSent = false;              // monitor 11 came after the last EEPROM read: a write takes it

    // Error record and errors still to come.
    std::array<std::uint32_t, 9> errorRecord{};
    std::deque<SimErrorPair> pendingErrors;
    std::uint32_t warningStamp = 0;
    std::array<std::uint32_t, 3> errorPosition{}; // last ERR_Positionnement words

    FirmwareLog log;

    // Registers and memories.
    std::map<std::uint8_t, std::uint32_t> acexRegs;
    std::map<std::uint16_t, std::uint32_t> adcRegs; // front end << 8 | register
    std::array<std::array<std::uint8_t, 24>, 4> adcGains{};
    std::map<std::uint8_t, std::uint32_t> maxRegs;
    std::map<std::uint8_t, std::uint32_t> cpuScsiRegs;
    std::map<std::uint8_t, std::array<std::uint8_t, 256>> spiRegs; // module -> registers
    std::map<std::uint16_t, std::uint64_t> spiReadyAt;             // module << 8 | register: answer ready
    std::map<std::uint32_t, std::uint32_t> sram;
    std::array<std::vector<std::uint16_t>, 7> luts; // tables 0-2 colour, 4-6 black levels
    std::array<std::uint32_t, 10> timingRegs{};
    std::array<std::uint32_t, 10> apsTimings{};
    std::uint8_t apsTimingsResolution = 0;
    std::array<std::uint32_t, 3> dmaRecord{};
    bool dmaRunning = false;
    std::uint64_t dmaEndsAt = 0;
    std::array<std::uint32_t, 3> fifoRecord{};
    std::vector<std::uint32_t> fifo;
    std::array<std::uint8_t, 20> prnuParams{};
    std::uint64_t prnuEndsAt = 0;
    // What a fixed acquisition of the PRNU engine leaves to read on channel 0: the first lines
    // while the CCD settles, then the settled line, over and over; a scan start forgets it.
    bool fixedActive = false;
    std::array<std::vector<std::uint8_t>, 2> fixedLines;    // settling, settled
    std::vector<std::vector<std::uint8_t>> fixedNoisyLines; // with noise: more settled lines, in turn
    std::uint64_t fixedStart = 0;                           // read offset when it began
    bool simulationMode = false;
    std::uint8_t simulationMask = 0;
    std::uint32_t simulationPeriod = 0;
    std::map<std::uint8_t, std::array<std::uint8_t, 64>> debugInfo;
    std::map<std::uint32_t, std::uint32_t> params; // GEN_Control_SetParam
    std::uint8_t testNumber = 0;
    bool spiStressTest = false; // GEN_Control_Test 1 starts it, 0 stops it
    bool loop = false;

    SimLamp lamp;
    std::int32_t filterPosition = 0;
    std::int32_t filterTarget = 0;
    std::uint32_t filterPeriod = 0;
    std::uint64_t filterArriveAt = 0;
    std::uint32_t filterMoves = 0;     // moves ordered
    std::uint32_t filterMovesDone = 0; // moves the wheel finished: its register 5

    // Film motor and carriers.
    SimCarrier carrier = SimCarrier::Film135;
    bool carrierNew = true;
    bool filmPresent = false;
    bool cartridge = false;
    bool cartridgeDoorOpen = false;
    bool motorOn = false;
    std::int32_t motorPosition = 0; // where the last move started
    std::int32_t motorTarget = 0;
    std::uint64_t motorStartAt = 0;
    std::uint64_t motorArriveAt = 0;
    // The overtorque the motor reports when its motion reaches the end of its travel, 0 for none.
    std::uint32_t endStopOvertorque = 0;
    std::int32_t topEndPrescan = 0;
    std::int32_t topEndScan = 0;
    std::int32_t backlash = 12;
    std::uint32_t backlashCalibrations = 0; // play calibrations run since power-on
    std::int32_t backlashCompensation = 0;
    std::array<std::uint8_t, 28> motorSetpoints{};
    // A run of the motor switched on: when it started, from where, along which way and how fast.
    bool running = false;
    std::uint64_t runStartAt = 0;
    std::int32_t runFrom = 0;
    std::int32_t runWay = 1;
    double runStepsPerMs = 0.0;
    bool overtorqueRaised = false;
    SimSpeedLoop speedLoop;
    // What the speed loop records from the start of a run, a value each control period: the measured
    // speed (the HSYNC delays), the PWM and the motor current. Fixed numbers until the first run.
    bool loopTablesRecorded = false;
    std::uint32_t loopRecords = 0;
    std::vector<std::uint32_t> hsyncDelays = std::vector<std::uint32_t>(1024);
    std::vector<std::uint32_t> pwmTable = std::vector<std::uint32_t>(1024);
    std::vector<std::uint32_t> motorCurrents = std::vector<std::uint32_t>(1024);
    // What the motion recorded up to this time of the clock: carrier encoder records (their count
    // and the time stamp of the next, in ticks of 0.25 us), motor current samples, the coder dump.
    std::uint64_t recordedUntil = 0;
    bool encoderScripted = false; // SetEncoderInfos' records stay until the next power-on
    std::int32_t carrierCount = 0;
    double nextRecordUs = 0.0;
    double recordPeriodUs = 0.0;
    std::uint32_t recordsMade = 0;
    std::uint32_t moveRecordsDone = 0;
    bool currentArmed = false; // INT_Control_InfoAcq arms the current samples
    std::uint32_t currentSamples = 0;
    bool dumpArmed = false; // DUMP_Coders_Init arms the coder dump
    std::vector<std::uint32_t> coderSamples;
    double filmPosition = 0.0; // where the film stands behind the transmission's play
    std::array<std::array<std::uint8_t, 52>, 3> apsSetpoints{};
    std::array<std::uint8_t, 20> acqInfo{};
    std::uint32_t filmLevelThreshold = 0;
    std::uint32_t filmDetectionThreshold = 128; // written to the carrier module's register 1
    bool detectCartridge = false;
    bool apsMotorOn = false;
    std::uint32_t apsEngage = 0, apsP4 = 0, apsDisengage = 0, apsPosition = 0, apsPerfo = 0;
    std::uint64_t apsDoneAt = 0;
    std::vector<std::uint8_t> magneticBuffer = std::vector<std::uint8_t>(32768);

    // Slide carrier.
    bool carriageAtZero = false;
    std::uint64_t carriageZeroAt = 0;
    std::array<std::uint8_t, 16> autofocusParams{};
    std::uint32_t autofocusState = 0;
    std::uint64_t autofocusEndsAt = 0;
    std::uint32_t autofocusPosition = 0;
    std::uint32_t autofocusSetpoint = 0;
    std::vector<std::uint32_t> autofocusLines;

    // Scan and data channels (0 colour, 1 infrared).
    std::uint8_t resolution = 3;
    std::array<std::uint8_t, 132> scanPhoto{};
    std::uint32_t photosQueued = 0;
    bool scanRunning = false;
    bool paused = false;
    std::uint64_t scanStartAt = 0;
    std::array<std::uint64_t, 2> scanTotal{};
    std::array<std::uint32_t, 2> lba{};
    std::array<std::uint32_t, 2> lbaMax{};
    std::array<std::uint64_t, 2> acquired{};  // bytes the scan produced
    std::array<std::uint64_t, 2> readBytes{}; // bytes already read
    std::uint32_t photoMemory = 0x10000000;
    bool pcRestarted = false;

    // Encoder tables and dumps.
    std::vector<std::array<std::uint8_t, 8>> encoderInfos;
    std::array<std::vector<std::uint32_t>, 4> timeStamps;
    std::array<std::uint8_t, 8> currentTop{};
    std::vector<std::uint32_t> filmLevels;    // film presence levels along the strip
    std::vector<std::uint32_t> filmLevelDump; // what the film level dump holds
    bool recordingFilmLevels = false;         // armed by DUMP_FilmLevel_Init
    std::vector<std::uint8_t> datagramDump = std::vector<std::uint8_t>(64012);
    std::vector<std::uint8_t> codersDump = std::vector<std::uint8_t>(64012);

    // Flash file area.
    std::map<std::uint32_t, std::vector<std::uint8_t>> flashFiles;
    std::optional<std::uint32_t> flashOpen; // file number
    char flashAccess = 0;                   // 'r' or 'w'
    std::uint32_t flashReadOffset = 0;
    std::vector<std::uint8_t> flashWriting;
    std::uint64_t flashBusyUntil = 0;
    bool flashWritten = false;
    std::vector<std::uint8_t> flashOptions;
    std::uint8_t flashOptionsParam = 0;
    std::uint32_t flashOptionsState = 0;
};

} // namespace scannersim
