#pragma once
// A scanned photo with painted damage: the clean colour frame (three planes of
// 12-bit samples in 16 bits: red, green, blue), a copy of it with dust and
// scratches, the infrared plane of the same scan and the true defect mask.
// The infrared plane is stored as the driver hands it over: 8-bit samples,
// rows bottom-up (image row y is memory row height - 1 - y), each row padded
// to a multiple of four bytes unless asked otherwise. A defect at colour
// position (x, y) shows in the infrared plane at (x + shiftX, y + shiftY).

#include "algframe/ALGImage.h"

#include <cstdint>
#include <vector>

namespace defectpainter
{

enum class DefectKind
{
    Dust,
    Scratch
};

// One painted defect in colour coordinates; right and bottom are one past the last pixel.
struct PaintedDefect
{
    DefectKind kind;
    int left;
    int top;
    int right;
    int bottom;
    int area;
};

struct PixelPosition
{
    int x;
    int y;
};

// Pixels of the painted shapes.
std::vector<PixelPosition> rectPixels(int left, int top, int width, int height);
std::vector<PixelPosition> discPixels(int centreX, int centreY, int radius);
// Exactly thickness pixels across a horizontal or vertical line; ends included.
std::vector<PixelPosition> linePixels(int x0, int y0, int x1, int y1, int thickness);

// How clear film and damage look.
struct FrameLook
{
    int infraredBase = 200;  // clear film in the infrared plane
    int infraredRipple = 3;  // amplitude of its slow variation
    int infraredDefect = 30; // infrared value under a defect
    int defectLift = 1500;   // added to every colour sample under a defect
    bool padInfraredRows = true;
};

class PaintedFrame
{
  public:
    static constexpr int kSampleMax = 4095;

    PaintedFrame(int width, int height, int shiftX = 0, int shiftY = 0, const FrameLook& look = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    int shiftX() const { return m_shiftX; }
    int shiftY() const { return m_shiftY; }
    int infraredBytesPerRow() const { return m_infraredBytesPerRow; }
    const FrameLook& look() const { return m_look; }

    uint16_t clean(int plane, int x, int y) const { return m_clean[index(plane, x, y)]; }
    uint16_t damaged(int plane, int x, int y) const { return m_damaged[index(plane, x, y)]; }
    // Infrared sample at image position (x, y).
    uint8_t infrared(int x, int y) const { return m_infrared[infraredIndex(x, y)]; }
    bool isDefect(int x, int y) const { return m_mask[size_t(y) * size_t(m_width) + size_t(x)] != 0; }

    const std::vector<uint16_t>& cleanPlanes() const { return m_clean; }
    std::vector<uint16_t>& damagedPlanes() { return m_damaged; }
    const std::vector<uint16_t>& damagedPlanes() const { return m_damaged; }
    std::vector<uint8_t>& infraredRows() { return m_infrared; }
    const std::vector<uint8_t>& infraredRows() const { return m_infrared; }
    // One byte per colour pixel, rows top-down: 1 on a defect, 0 elsewhere.
    const std::vector<uint8_t>& mask() const { return m_mask; }
    const std::vector<PaintedDefect>& defects() const { return m_defects; }

    // Paints one defect made of these colour pixels; pixels outside the frame, or
    // whose infrared position falls outside it, are left out. False when none is left.
    bool paintDefect(DefectKind kind, const std::vector<PixelPosition>& pixels);
    bool paintRect(DefectKind kind, int left, int top, int width, int height);
    bool paintDisc(int centreX, int centreY, int radius);
    bool paintLine(int x0, int y0, int x1, int y1, int thickness);

    // Descriptors as the driver builds them: the damaged colour planes (flags
    // 0x8F, three channels) and the infrared plane (flags 0x9F, one channel,
    // bytes per row and byte size set). They point into this frame.
    ALGImage colourDescriptor();
    ALGImage infraredDescriptor();

  private:
    size_t index(int plane, int x, int y) const
    {
        return size_t(plane) * size_t(m_width) * size_t(m_height) + size_t(y) * size_t(m_width) + size_t(x);
    }
    size_t infraredIndex(int x, int y) const
    {
        return size_t(m_height - 1 - y) * size_t(m_infraredBytesPerRow) + size_t(x);
    }
    void paintClean();

    int m_width;
    int m_height;
    int m_shiftX;
    int m_shiftY;
    FrameLook m_look;
    int m_infraredBytesPerRow;
    std::vector<uint16_t> m_clean;
    std::vector<uint16_t> m_damaged;
    std::vector<uint8_t> m_infrared;
    std::vector<uint8_t> m_mask;
    std::vector<PaintedDefect> m_defects;
};

} // namespace defectpainter
