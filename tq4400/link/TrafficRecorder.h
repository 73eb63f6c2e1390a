#pragma once

#include <stillimage/DeviceBackend.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Passes every exchange on to the device it wraps (a simulator, real hardware) and keeps one line per
// exchange in the driver's own words, so a whole operation's traffic can be compared with a
// known-good log:
//   "MON 00 CPU_Monitor_ProgramLine v=0 len=248 >1f0c33a2"   monitor block, data to the scanner
//   "CTL 0C GEN_Control_SetParam p1=1 p2=42 len=0"           control block
//   "STA 61 ERR_Status_ErreurScanner p1=0 p2=0 len=36 <9d41e2c7" status block, data from the scanner
//   "RD flags=10 len=65536 <..."  bulk read    "ID len=144 <..."  identity
// param2 is decimal below 0x10000 and hexadecimal from there on (packed fields, addresses, negative
// positions). '>' and '<' give the direction of the data and a digest of its bytes; a failed exchange ends
// with " !" and its result instead of a digest of data that never came. A number the driver never sends is
// named "?".
class TrafficRecorder final : public stillimage::DeviceBackend
{
  public:
    explicit TrafficRecorder(std::shared_ptr<stillimage::DeviceBackend> device);

    bool IsConnected() const override;
    std::string LockPath() const override;
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override;

    std::vector<std::string> Lines() const;
    void Clear();

    // The line of one exchange: its escape function, input block, data area and result.
    static std::string Line(std::uint32_t function, const void* in, std::uint32_t inSize, const void* data,
                            std::uint32_t dataSize, stillimage::HRESULT result);

  private:
    std::shared_ptr<stillimage::DeviceBackend> device_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
