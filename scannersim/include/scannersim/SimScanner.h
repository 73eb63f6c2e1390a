#pragma once

#include <scannersim/CcdModel.h>
#include <scannersim/FilmProfile.h>
#include <scannersim/ReceivedBlock.h>
#include <scannersim/SimBelt.h>
#include <scannersim/SimBench.h>
#include <scannersim/SimCcd.h>
#include <scannersim/SimFilmMotor.h>
#include <scannersim/SimLens.h>
#include <scannersim/SimMechanism.h>
#include <scannersim/SimProfile.h>
#include <scannersim/SimState.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scannersim
{

class AutofocusImage;
class BenchPanel;
class BlockScan;
struct FlashContent;
class FlashStore;
class ScannerMemory;
class StateSequence;
namespace film
{
class FilmModel;
}

// The recording rings the dump commands read.
enum class SimDump
{
    Datagram, // DUMP_Datagramme
    Coders,   // DUMP_Coders
};

// The simulated TQ4400: decodes the monitor, control, status and read blocks of the scanner's
// protocol byte by byte and answers them from its device model. Thread-safe: escape calls are
// serialised. Time comes from the clock function (milliseconds, monotonic), by default the
// platform clock, so a virtual clock in tests moves lamps, motors and modes along.
class SimScanner
{
  public:
    using Clock = std::function<std::uint64_t()>;

    static constexpr std::uint32_t kOk = 0;
    static constexpr std::uint32_t kDeviceNotConnected = 0x8007048F;
    static constexpr std::uint32_t kDeviceFailure = 0x8007001F; // the device refused the block
    static constexpr std::uint32_t kInvalidArg = 0x80070057;

    explicit SimScanner(const SimProfile& profile = SimProfile{}, Clock clock = {});
    ~SimScanner();
    SimScanner(const SimScanner&) = delete;
    SimScanner& operator=(const SimScanner&) = delete;

    const SimProfile& Profile() const { return profile_; }

    std::uint32_t Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                         std::uint32_t outSize, std::uint32_t* returned);

    // Power and cable.
    bool IsConnected() const;
    void Disconnect(); // escapes answer 0x8007048F until Reconnect
    void Reconnect();  // back on the bus: the scanner kept its state (a power cycle's off time ends)
    // Switched off and on: the scanner leaves the bus for offMs of its clock (escapes answer 0x8007048F
    // meanwhile) and comes back in its boot monitor, its volatile state lost and its flash kept.
    void PowerCycle(std::uint64_t offMs = 0);

    // Fault injection.
    void FailNextExchanges(std::uint32_t count, std::uint32_t result = kDeviceFailure);
    // The next `count` blocks with this function (0x1001-0x1004) and command number fail.
    void FailCommand(std::uint32_t function, std::uint8_t command, std::uint32_t count = 1,
                     std::uint32_t result = kDeviceFailure);
    // The same after `skip` more such blocks went through.
    void FailCommandAfter(std::uint32_t function, std::uint8_t command, std::uint32_t skip,
                          std::uint32_t count = 1);
    // The same, armed by the first block received whose text (ReceivedBlock::Text) begins with the trigger.
    void FailCommandAfterBlock(const std::string& trigger, std::uint32_t function, std::uint8_t command,
                               std::uint32_t skip = 0, std::uint32_t count = 1);
    void FailReadChunk(std::uint32_t nth); // the n-th read block from now (1-based) fails
    void RaiseHardwareError(std::uint32_t code, std::uint32_t action);
    void RaiseWarning(std::uint32_t code);
    void SetFlashBusy(bool busy);
    void SetNeverReady(bool neverReady); // no boot reaches standby, no timed operation ends
    void SetReadState3(bool on);         // the data read state of both channels reports an error
    void SetLampFailure(bool failed);
    void SetLampOverheating(bool overheating);
    // The n-th filter wheel move ordered from now (1-based) raises this warning; 0 never.
    void RaiseWarningAtFilterMove(std::uint32_t move, std::uint32_t code);
    void SetPhotoMemory(std::uint32_t bytes);
    // The next start of a mechanism's operation runs through these steps instead of its normal
    // sequence; the last step holds for ever (a waiting state there never ends).
    void ScriptMechanism(SimMechanism mechanism, std::vector<SimStateStep> steps);
    // The film carrier's software version (SPI register 1 of the carrier module).
    void SetCarrierSoftwareVersion(std::uint8_t version);
    // The carrier's type byte (SPI register 0), as a carrier of unknown kind or faulty firmware answers it.
    void SetCarrierTypeByte(std::uint8_t type);
    // The next answers of a 4-byte status command come from this script, one per read; held, the
    // last answer stays for every later read (a module busy for ever).
    void ScriptStatus(std::uint8_t command, std::vector<std::uint32_t> answers, bool holdLast = false);
    // Carrier and film as an operator would change them.
    void InsertCarrier(SimCarrier carrier);
    void SetFilmPresent(bool present);
    void SetCartridge(bool present);
    // Another film in the carrier (present, at the motor position of its profile).
    void LoadFilm(const FilmProfile& film);
    // The line camera's lens over the focus target from now on (as an operator turns its screws).
    void SetLens(const SimLens& lens);
    // The film has moved this many tops on the motor since it was loaded (a film slipping between
    // prescan and scan).
    void SetFilmOffset(int tops);
    void SetEncoderInfos(std::vector<std::array<std::uint8_t, 8>> infos);
    // Film motor, encoder and current faults from now on (none by default).
    void SetMotorFaults(const SimMotorFaults& faults);
    // ---- the APS cartridge's door sensor (status byte 20): it reads open while a cartridge sits in the
    // carrier (SetCartridge, byte 19), closed once it is out or ejected, unless a faulty sensor sticks
    // at one reading (nothing: it works again).
    void SetCartridgeDoorStuck(std::optional<bool> open);
    // ---- the APS carrier's status byte (carrier register 2): bit 0 film seen, bit 1 reel arm (the film
    // drawn out onto the carrier's reel), bit 2 no cartridge, bit 3 gate opened; 255 while the controller,
    // held in reset, answers nothing. The operator opens or closes the APS gate.
    void SetApsGateOpen(bool open);
    // The positions the film-level records carry (100 apart from 0 unless set; empty: back to that).
    void SetFilmLevelPositions(std::vector<std::uint32_t> positions);
    // The operator holds the carrier's jam sensor open (status byte 21) or releases it.
    void SetJamSensorOpen(bool open);
    // The carrier motor's play from now on (the profile's TransmissionPlay until then).
    void SetTransmissionPlay(std::int32_t play);
    // The level the carrier's film sensor reads (SPI register 8), -1 for the film's own.
    void SetFilmSensorLevel(int level);
    // The slide carrier's focus motor stops this many encoder counts past a commanded position near
    // its zero, and up to spread counts more towards the far end of its travel.
    void SetFocusInertia(std::int32_t counts, std::int32_t spread = 0);
    // What MT_Status_InfoMagnetique answers until the next run with magnetic read (32768 bytes kept).
    void SetMagneticBuffer(const std::vector<std::uint8_t>& buffer);
    void SetTimeStamps(std::uint8_t selector, std::vector<std::uint32_t> values);
    void SetFilmLevels(std::vector<std::uint32_t> levels);
    // The header and ring of the block a dump command returns, as given: position and count may
    // be anything a faulty firmware sends; values beyond the ring's 16000 are dropped.
    void SetDumpRing(SimDump dump, std::uint32_t position, std::uint32_t count, std::uint32_t extra,
                     const std::vector<std::uint32_t>& values);
    // A module answers an SPI register request this long after it (5 ms unless set).
    void SetSpiAnswerDelay(std::uint32_t ms);
    // The value the SCSI controller register at this address reads as.
    void SetScsiRegister(std::uint8_t address, std::uint32_t value);
    void SetAutofocusLines(std::vector<std::uint32_t> values);
    void SetPeripheralSignature(std::uint8_t module, std::array<std::uint8_t, 3> signature);
    void SetPeripheralEeprom(std::uint8_t module, const std::array<std::uint8_t, 255>& content);
    void SetFlashFile(std::uint32_t number, std::vector<std::uint8_t> content);
    // The flash file area as on a scanner whose area was never set up: no file, write state 0 until
    // the first write (the profile's FlashInitialised=0).
    void SetFlashBlank();
    // Why the profile's flash file was last not taken (damaged: the flash started empty) or not written
    // (the flash kept the change for this simulator's life only); empty while nothing went wrong. Each
    // is also told on the standard error, and a damaged file in the firmware's log when it next starts.
    std::string FlashFileError() const;

    // The bench without film: carrier LEDs, filter disk, supply rails, lamp ADC, SCSI switch, front panel.
    void SetCarrierLeds(SimLed top, SimLed bottom);
    void SetFilterDisk(SimFilterDisk disk);
    // Rail 0 5 V, 1 8 V, 2 17 V, 3 24 V.
    void SetSupplyRail(int rail, std::uint8_t raw);
    // The lamp ADC reading at each commanded volt 0..20 (the lamp's own curve when empty).
    void SetLampAdc(std::vector<std::uint8_t> adcPerVolt);
    // The operator turns the SCSI address switch.
    void SetScsiSwitch(std::uint8_t position);
    // The APS carrier's belt: the band of light its film gate leaves on the CCD line.
    void SetBelt(const SimBelt& belt);
    // The next reads of a module's register answer these bytes; held, the last stays.
    void ScriptSpiRegister(std::uint8_t module, std::uint8_t reg, std::vector<std::uint8_t> answers,
                           bool holdLast = false);
    // A module's version in the configuration record, by the profile's [Versions] order (0 Flash ..
    // 9 TQ44RAM); 0-0-0 for a module never programmed.
    void SetModuleVersion(int index, std::uint32_t major, std::uint32_t minor, std::uint32_t build);
    // The motor current samples waiting in the interface FIFO (its fill level is 4 bytes a sample).
    void SetIntensityFifo(std::vector<std::uint32_t> samples);
    // The front panel modes (13 to 20) set so far.
    std::vector<std::uint8_t> PanelModes() const;

    // The bench panel of the profile, read when the simulator starts and again before the first block
    // after each change of the file. Its [Bench] keys act as the setters above when their value
    // changes (a key left as it was does not undo what happened since):
    //   Carrier (135|APS|120|SLIDE|NONE: the carrier in, empty), Film (a film profile's name, beside
    //   the panel or in TQ4400_FILMS: that film in the carrier), FilmPresent (0|1), Cartridge (0|1),
    //   ScsiSwitch (0..255), JamSensorOpen (0|1: held open), ApsGateOpen (0|1).
    // Why its last reading left something as it was, empty when nothing did.
    std::string BenchPanelError() const;

    // The CCD line of the sensor's bench tests: its shaped profile and faults, from the next fixed
    // acquisition on.
    void SetCcdLine(const SimCcdLine& line);
    // The sensor's response to a colour (0 R .. 3 IR) from the next acquisition on, as a factor on the
    // lamp's light: a red as weak as an aged sensor's makes the calibration integrate red longer, and
    // its red log value (the line's gate end less the red integration) smaller.
    void SetColourResponse(int colour, double factor);
    // The colour black's shift during the prescan's sweep ("r,g,b" levels), from the next acquisition on.
    void SetPrescanBlack(const std::array<int, 3>& levels);

    // Record of received blocks.
    std::vector<ReceivedBlock> Received() const;
    std::vector<std::string> ReceivedText() const;
    void ClearReceived();

    // The model, for inspection while no escape runs.
    const SimState& State() const { return state_; }
    // The byte at this offset of a channel that no acquisition filled yet: little-endian pixel words
    // on the colour channel (word n: red 3n, green n / 4, blue n, each to its width), bytes on the
    // infrared one.
    static std::uint8_t IdleByte(int channel, std::uint64_t offset);
    // The optical model behind line sums and fixed acquisitions.
    const CcdModel& Ccd() const { return ccd_; }
    std::uint64_t Now() const;
    // The film in the carrier, whether or not it is present.
    const FilmProfile& Film() const;
    // The film's pass through the carrier: 1 once loaded, one more each time the motor draws it back
    // out of the gate (a rewind or an ejection).
    int FilmPass() const;

  private:
    struct Block
    {
        std::uint8_t number = 0;
        std::uint8_t param1 = 0;
        std::uint32_t param2 = 0;
        std::uint32_t length = 0;
    };
    struct FailRule
    {
        std::uint32_t count = 0;
        std::uint32_t result = 0;
        std::uint32_t skip = 0;
    };

    void ResetVolatile(bool running);
    bool OnTheBus() const;
    void EnterRunning();
    void Advance(std::uint64_t now);
    void AdvancePeripheral(std::uint64_t now);
    void StartPeripheral(PeripheralOperation operation, std::uint32_t duration);
    void AddLog(FirmwareLog::Type type, std::uint16_t module, std::uint16_t line, std::uint32_t category,
                const char* text, std::uint32_t v1 = 0, std::uint32_t v2 = 0);
    void LoadNextError();
    void PutWarning(std::uint32_t code);

    // Applies what changed on the bench panel since it was last read.
    void ReadBenchPanel();

    std::uint32_t DoEscape(std::uint32_t function, const std::uint8_t* in, std::uint32_t inSize,
                           std::uint8_t* out, std::uint32_t outSize, ReceivedBlock& record);
    bool TakeFailure(std::uint32_t function, std::uint8_t command, std::uint32_t& result);

    std::uint32_t Monitor(std::uint8_t command, std::uint8_t value, const std::uint8_t* data,
                          std::uint32_t size);
    bool ProgramLine(LoadedImage& image, const std::uint8_t* data, std::uint32_t size);
    std::uint32_t Control(const Block& b, const std::uint8_t* data);
    std::uint32_t Status(const Block& b, std::uint8_t* data);
    std::uint32_t Read(std::uint8_t flags, std::uint32_t length, std::uint8_t* data);
    void Identity(std::uint8_t* out) const;

    bool ControlGeneral(const Block& b, const std::uint8_t* data);
    bool ControlModules(const Block& b, const std::uint8_t* data);
    bool ControlMotion(const Block& b, const std::uint8_t* data);
    bool ControlElectronics(const Block& b, const std::uint8_t* data);
    bool ControlRecords(const Block& b, const std::uint8_t* data);
    bool StatusGeneral(const Block& b, std::uint8_t* data);
    bool StatusModules(const Block& b, std::uint8_t* data);
    bool StatusMotion(const Block& b, std::uint8_t* data);
    bool StatusElectronics(const Block& b, std::uint8_t* data);
    bool StatusRecords(const Block& b, std::uint8_t* data);

    void SetMode(std::int32_t mode);
    void RunFilmOut();
    // A move of the film motor from `from` to `to` that draws the film back out of the gate ends its pass.
    void NoteFilmMove(std::int32_t from, std::int32_t to);
    void StartScan();
    void BuildStatusRecord(std::uint8_t* out);
    void BuildLampRecord(std::uint8_t* out);
    bool LampSteady(std::uint64_t now) const;
    std::uint8_t LightSourceStatus() const;
    void BuildConfigRecord(std::uint8_t* out) const;
    std::uint8_t SpiRegister(std::uint8_t module, std::uint8_t reg);
    std::uint8_t CarrierRegister(std::uint8_t reg, std::uint32_t versionIndex);
    std::uint8_t SoftwareVersion(std::uint8_t module, std::uint32_t versionIndex) const;
    std::uint64_t DataReady(int channel) const;
    std::int32_t MotorNow(std::uint64_t now) const;
    std::uint32_t LineSum(int colour) const;
    void StartFixedAcquisition();
    // Light reaching a CCD pixel through the filter disk's slot under the lamp (0 closed): the
    // slot's edge crosses the beam along the line as the disk turns.
    double FilterTransmission(int pixel = CcdModel::kPixels / 2) const;
    // The raw level of a shaped line's colour at a CCD pixel, or nothing when the line is not shaped.
    std::optional<double> ShapedRaw(int colour, int pixel, bool lit, double dark, int variant) const;
    // Raw levels a lit barcode LED adds to a colour at a CCD pixel.
    double LedLight(int colour, int pixel) const;
    // The share of the lamp's light reaching a CCD pixel through the APS belt's gate at that motor position.
    double BeltTransmission(int pixel, std::int32_t motor) const;
    // A scripted answer for the register, if one is waiting.
    std::optional<std::uint8_t> ScriptedSpi(std::uint8_t module, std::uint8_t reg);
    std::uint8_t BenchRegister(std::uint8_t module, std::uint8_t reg) const;
    void ReadFixed(std::uint32_t length, std::uint8_t* data);
    // The focus target's transmission along a fixed line where the film stands (empty: no target).
    std::vector<double> TargetTransmission(bool infrared, int pixels, int bin) const;
    bool FlashOpen(const Block& b, std::uint8_t* data);
    // ---- the flash kept in the profile's flash file (SimFlash.cpp)
    // The file's flash taken as this scanner's; at start a damaged one leaves the flash empty.
    void TakeStoredFlash(bool atStart);
    // Another simulator wrote the file since: its flash is this one's too, as on one scanner.
    void FollowStoredFlash();
    // A change of the flash made, and kept in the file when there is one.
    void ChangeFlash(const std::function<void(FlashContent&)>& change);
    void FlashFault(const std::string& reason);
    void FillDefaultTables();
    std::uint32_t FilmLevelAt(std::int32_t motor) const;
    std::uint32_t SensorLevel(std::int32_t motor) const;
    void StartAutofocus();
    void FillMagneticBuffer();
    bool EncoderFromScan() const;
    StateSequence& Sequence(SimMechanism mechanism);
    std::uint32_t SequenceValue(SimMechanism mechanism);
    void StartSequence(SimMechanism mechanism, std::vector<SimStateStep> steps);
    std::uint64_t SequenceNow() const;
    std::uint32_t FocusNow(std::uint64_t now) const;
    // Film motor runs: switched on with the set-points, off, and what they record as time goes by
    // (carrier encoder records, motor current samples, the coder dump, the overtorque).
    void StartRun(std::uint64_t now);
    void StopRun(std::uint64_t now);
    std::int32_t RunPosition(std::uint64_t now) const;
    // A motion that reached the end of the motor's travel stalls there: its overtorque is raised once.
    void StallAtEndStop(std::uint64_t now);
    void StartMoveRecords(std::uint64_t now);
    void RecordMotion(std::uint64_t now);
    // The speed loop's control periods up to `to`: the tables it records and register 1's speed.
    void RecordSpeed(std::uint64_t to);
    void ShowSpeed(std::uint32_t speed);
    void RecordDump(std::uint64_t from, std::uint64_t to);
    void RecordCurrent(std::uint64_t from, std::uint64_t to);
    void RecordEncoder(std::uint64_t from, std::uint64_t to);
    bool Moving(std::uint64_t ms) const;

    SimProfile profile_;
    CcdModel ccd_;
    SimBench bench_;
    SimBelt belt_;
    SimCcdLine ccdLine_;
    std::uint32_t spiAnswerDelay_;
    Clock clock_;
    mutable std::mutex mutex_;
    SimState state_;
    bool connected_ = true;
    std::uint64_t poweredOnAt_ = 0; // off until this time of the clock after a power cycle
    bool neverReady_ = false;
    bool readState3_ = false;
    bool flashBusy_ = false;
    std::unique_ptr<FlashStore> flashStore_; // null: the flash lives as long as the simulator
    std::string flashError_;
    bool flashLost_ = false;              // a damaged flash file, told in the log at the next firmware start
    std::uint32_t filterWarningMove_ = 0; // in filterMoves, 0 for none
    std::uint32_t filterWarningCode_ = 0;
    FailRule nextFailures_;
    std::map<std::uint32_t, FailRule> commandFailures_; // function << 8 | command
    std::uint32_t failReadChunk_ = 0;
    std::string armPrefix_; // a failure waiting for its trigger block
    std::uint32_t armKey_ = 0;
    FailRule armRule_;
    std::uint32_t exchangeCount_ = 0;
    std::map<std::uint8_t, std::deque<std::uint32_t>> scripts_;
    std::set<std::uint8_t> heldScripts_;
    std::vector<ReceivedBlock> received_;
    std::uint64_t bootTime_ = 0;

    // The film and what the last acquisition left in the channel memories.
    std::shared_ptr<const film::FilmModel> film_;
    std::unique_ptr<ScannerMemory> memory_;
    BlockScan* block_ = nullptr;          // memory_ when it holds a block
    AutofocusImage* autofocus_ = nullptr; // memory_ when it holds an autofocus image
    bool havePhotoRecord_ = false;
    std::vector<std::uint8_t> photoRecord_;
    int filmOffset_ = 0;
    SimLens lens_;
    std::int64_t zeroTravel_ = 0; // the film's travel before the motor's last zero
    int filmPass_ = 1;
    bool tablesFromScan_ = false; // the encoder tables answer from the last block

    std::map<SimMechanism, std::vector<SimStateStep>> scriptedMechanisms_;
    std::map<SimMechanism, std::unique_ptr<StateSequence>> sequences_;
    std::int32_t focusFrom_ = 0; // focus encoder: where the last move started, its end and timing
    std::int32_t focusTo_ = 0;
    std::uint64_t focusStartAt_ = 0;
    std::uint64_t focusEndAt_ = 0;
    SimMotorFaults motorFaults_;
    std::int32_t focusInertia_ = 10;
    std::int32_t focusInertiaSpread_ = 0;
    // ---- the slide carrier's focus motor and carriage (SimSlide.cpp)
    static constexpr std::int32_t kFocusPwmDefault = 200;
    // The focus turns forward to a position: the encoder's zero exactly, any other with its overshoot.
    void StartFocusMove(std::uint32_t position, std::uint64_t now);
    // The carrier module's registers 7 (run), 9 (focus target) and 10 (focus motor PWM).
    void SlideRegisterWritten(std::uint8_t reg, std::uint8_t value, std::uint64_t now);
    std::int32_t FocusOvershoot(std::int32_t target, std::int32_t travel) const;
    // How far past a commanded position the carriage stops (signed, in the move's direction).
    static std::int32_t CarriageCoast(std::int64_t from, std::int64_t target);
    std::int32_t focusPwm_ = kFocusPwmDefault;
    bool focusRunning_ = false; // turning on its own since focusStartAt_, from focusFrom_
    bool jamOpen_ = false;
    // ---- the APS cartridge's door sensor
    std::optional<bool> doorStuck_;
    bool CartridgeDoorOpen() const;
    // ---- the APS carrier's status byte and removal states
    std::uint8_t CarrierStatusByte(std::uint32_t filmLevel) const;
    // The engagement and removal state words: 0 on a carrier that is not an APS one; a positioning to
    // the film's start is the partial removal, reported on the removal word as well.
    std::uint32_t ApsEngageWord() const;
    std::uint32_t ApsRemovalWord() const;
    bool apsGateOpen_ = false;
    bool apsPartialRemoval_ = false;
    std::vector<std::uint32_t> filmLevelPositions_;
    int sensorLevel_ = -1;
    // ---- the bench panel (SimBenchPanel.cpp); taken before mutex_, never while it is held
    mutable std::mutex panelMutex_;
    std::unique_ptr<BenchPanel> panel_;
    std::string panelError_;
};

} // namespace scannersim
