/*
 * Converts between RGB and studio-range luma and chroma in 16.16 fixed point, and back with
 * floating point. The caller passes the same Precision to both directions, since it sets the clamp
 * limit and the offsets. Inputs are clamped before the sums and results after them, so
 * out-of-range channels saturate.
 */
#pragma once

#include <algorithm>

// Studio-range BT.601 conversion at 8 or 12 bits, as the luminance stretch uses it.
namespace ycc601
{

struct Precision
{
    int max;
    int offsetY;
    int offsetC;
};

inline constexpr Precision PRECISION_8{255, 16, 128};
inline constexpr Precision PRECISION_12{4095, 256, 2048};

struct Ycc
{
    int Y;
    int Cr;
    int Cb;
};

struct Rgb
{
    int R;
    int G;
    int B;
};

// The shifts are arithmetic: negative sums round toward minus infinity.
inline int luminance(int R, int G, int B, const Precision& p)
{
    R = std::clamp(R, 0, p.max);
    G = std::clamp(G, 0, p.max);
    B = std::clamp(B, 0, p.max);
    // The weights add up to 56295, so 8-bit white gives 56295 * 255 >> 16 = 219, plus 16 = 235.
    return std::clamp(((16843 * R + 33030 * G + 6422 * B) >> 16) + p.offsetY, 0, p.max);
}

inline Ycc versYcc(int R, int G, int B, const Precision& p)
{
    R = std::clamp(R, 0, p.max);
    G = std::clamp(G, 0, p.max);
    B = std::clamp(B, 0, p.max);
    Ycc c;
    c.Y = std::clamp(((16843 * R + 33030 * G + 6422 * B) >> 16) + p.offsetY, 0, p.max);
    // These weights add up to 0 and those of Cb to 1, so a grey leaves both chromas on offsetC.
    c.Cr = std::clamp(((28770 * R - 24117 * G - 4653 * B) >> 16) + p.offsetC, 0, p.max);
    c.Cb = std::clamp(((-9699 * R - 19070 * G + 28770 * B) >> 16) + p.offsetC, 0, p.max);
    return c;
}

inline Rgb versRgb(const Ycc& c, const Precision& p)
{
    const double y = 1.164 * (c.Y - p.offsetY);
    const double cr = c.Cr - p.offsetC;
    const double cb = c.Cb - p.offsetC;
    Rgb r;
    // The cast drops the fraction.
    r.R = std::clamp(static_cast<int>(y + 1.596 * cr), 0, p.max);
    r.G = std::clamp(static_cast<int>(y - 0.813 * cr - 0.391 * cb), 0, p.max);
    r.B = std::clamp(static_cast<int>(y + 2.018 * cb), 0, p.max);
    return r;
}

// 12 bits back to 8, rounding on bit 3 without passing 255.
inline unsigned char octetDepuis12(int v)
{
    int o = v >> 4;
    if ((v & 8) && o < 255)
        ++o;
    return static_cast<unsigned char>(o);
}

} // namespace ycc601
