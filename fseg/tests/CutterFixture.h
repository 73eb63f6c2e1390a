#pragma once
// Painted strips, the carrier parameter sets the driver hands over, and a
// context that closes itself.

#include "fseg/FsegInterface.h"
#include "prescanstrip/RollLayout.h"

#include <vector>

namespace fsegtest
{

// The 135 prescan set: kernel 10 with 5 zero taps, band 10-90 %, photo 504
// rows, gap 21, weights 1.0, 0.5, 0.3.
SFsegParamDecoup params135();

// A 135 roll as the prescan shows it: noise, picture content, soft frame
// lines and irregular spacing.
prescanstrip::RollLayout roll135(int frameCount);

class Cutter
{
  public:
    explicit Cutter(prescanstrip::PrescanStrip& strip);
    explicit Cutter(const ALGImage* image);
    ~Cutter();
    Cutter(const Cutter&) = delete;
    Cutter& operator=(const Cutter&) = delete;

    FSEG_HANDLE handle() const { return m_handle; }
    // The driver's switches for 135 film: cropping and packer on.
    void use135Switches();
    int count() const;
    std::vector<SFsegPhotoInfo> photos() const;
    std::vector<uint32_t> cut(int index) const;

  private:
    FSEG_HANDLE m_handle;
};

} // namespace fsegtest
