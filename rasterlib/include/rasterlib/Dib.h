#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/Size.h"
#include "rasterlib/BitmapInfo.h"

#include "toolbase/Cadrage.h"
#include "toolbase/Purify.h"

#include <cstddef>
#include <memory>
#include <string>

class CDibDC;

namespace platform
{
class DrawingSurface;
struct DibImage;
struct FontSpec;
} // namespace platform

// The bitmap of the whole suite: a BITMAPINFO header with palette and bottom-up
// rows padded to four bytes (1, 4, 8, 24 or 32 bits per pixel), followed by a
// guard zone of 1024 bytes that Check verifies.
class CDib : public CPurify
{
  public:
    static constexpr int TAILLE_ZONE_GARDE = 1024;
    static constexpr unsigned char OCTET_GARDE = 0xA5;
    // Largest width or height accepted from a file or a packed block.
    static constexpr long DIMENSION_MAX = 100000;

    // Share of the second picture in a blend, in eighths.
    enum e_Pourcent_Merge : int
    {
        Merge_0 = 0,
        Merge_12 = 1,
        Merge_25 = 2,
        Merge_37 = 3,
        Merge_50 = 4,
        Merge_62 = 5,
        Merge_75 = 6,
        Merge_87 = 7,
        Merge_100 = 8,
    };

    CDib();
    CDib(int width, int height, int bits);
    CDib(const CDib& other);
    // A packed bitmap (header, palette, pixels one after the other, as on the
    // clipboard) in a platform global memory block; stays empty when the block
    // cannot be locked or does not hold a bitmap.
    explicit CDib(void* hGlobal);
    // The same packed form from size bytes of memory.
    CDib(const void* packed, std::size_t size);
    // Wraps memory that stays the caller's for the object's lifetime.
    CDib(BITMAPINFO* header, unsigned char* bits);
    ~CDib() override;

    CDib& operator=(const CDib& other);
    void Copy(const CDib& other);

    bool Check() const;
    bool IsOK() const;

    // Header fields; an empty bitmap answers 0.
    DWORD Size() const { return m_pBMI ? m_pBMI->bmiHeader.biSize : 0; }
    LONG Width() const { return m_pBMI ? m_pBMI->bmiHeader.biWidth : 0; }
    LONG Height() const { return m_pBMI ? m_pBMI->bmiHeader.biHeight : 0; }
    WORD BitCount() const { return m_pBMI ? m_pBMI->bmiHeader.biBitCount : 0; }
    DWORD Compression() const { return m_pBMI ? m_pBMI->bmiHeader.biCompression : 0; }
    DWORD SizeImage() const { return m_pBMI ? m_pBMI->bmiHeader.biSizeImage : 0; }
    LONG XPelsPerMeter() const { return m_pBMI ? m_pBMI->bmiHeader.biXPelsPerMeter : 0; }
    LONG YPelsPerMeter() const { return m_pBMI ? m_pBMI->bmiHeader.biYPelsPerMeter : 0; }

    static long ScanBytes(long width, int bits) { return ((width * bits + 31) >> 5) * 4; }
    long Pitch() const { return ScanBytes(Width(), BitCount()); }
    long XOffset(int x) const { return static_cast<long>(static_cast<unsigned>(x) * BitCount() / 8u); }
    long YOffset(int y) const { return static_cast<long>(y) * Pitch(); }

    // y counts rows in memory order: 0 is the bottom row of the picture.
    unsigned char* PixelPtr(int x, int y) const { return m_pBits + XOffset(x) + YOffset(y); }
    unsigned char* PixelPtrBottomLeft(int x, int y) const { return PixelPtr(x, y); }
    // y counts rows from the top of the picture.
    unsigned char* PixelPtrTopLeft(int x, int y) const { return PixelPtr(x, Height() - y - 1); }

    unsigned char* GetBits() const { return m_pBits; }
    BITMAPINFO* GetInfo() const { return m_pBMI; }
    int NbCouleurs() const { return m_NbCouleurs; }
    CDibDC* Donne_pDC() const { return m_pDC; }

    bool ReadBMP(const char* path);
    bool WriteBMP(const char* path);

    // Geometry. Crop's rectangle counts y from the top row.
    void Crop(CRect* rect);
    // e_Angle (shared with the crop frame) in degrees: 0, 90, 180 or 270.
    bool Rotation_Multiple_90(e_Angle angle);
    void Miroir_Horizontal();
    void Miroir_Vertical();
    bool Moyennage2x2();
    void Reechantillonne(int width, int height);
    void ReechantillonneNN(int width, int height);
    // The bitmap resampled as ReechantillonneNN does, as a new bitmap; null where it leaves this one as it
    // is.
    std::unique_ptr<CDib> CopieReechantillonneeNN(int width, int height) const;
    void ReechantilloneDansRectangle(const CRect& rect);
    void ReechantilloneDansRectangleNN(const CRect& rect);

    // Drawing on a device and on the bitmap itself.
    bool Display(platform::DrawingSurface* surface, CRect* destination, CRect* source = nullptr);
    void BeginDrawGDI();
    void EndDrawGDI();
    // Lines separated by '|', centred vertically in rect; a null font keeps the current one.
    void DrawTextGDI(const std::string& text, CRect* rect, const platform::FontSpec* font,
                     bool fillBackground, COLORREF backgroundColour, COLORREF textColour, bool alignByMode,
                     int alignMode);
    void IncrustationGDI(CDib* other, CRect& destination, DWORD rasterOperation, CRect* source = nullptr);
    void CopyToClipboard();
    // The bitmap as a drawing call reads it (valid while the bitmap is unchanged).
    platform::DibImage DonneDibImage() const;

    // Pixel operations and conversions.
    void Fill24Bits(COLORREF colour);
    void ReplaceColor(COLORREF from, COLORREF to);
    void SwitchPlane(int a, int b);
    void MirroirHorizSwitchPlane(int a, int b);
    int Couleur8Vers24();
    void CouleurVersComposante(int plane);
    void CouleurVersNoirBlanc();
    void CouleurVersNegatif();

    // Compositing.
    bool Paste(CDib* source, const CPoint& from, const CRect& rect);
    bool Paste(CDib* source, CRect rect);
    bool Incrustation(CDib* source, CRect& rect);
    bool IncrustationTopLeft(CDib* source, CRect& rect);
    bool IncrustationParTransfo(CDib* source, CRect& from, CRect& to, bool resample);
    CDib* Merge(CDib* other, int percent, CPoint offset);
    void Merge(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset);
    void MergeAvecTransparence(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset);
    static int DonnePourcent(e_Pourcent_Merge share);
    CDib* Compare(CDib& other) const;

  protected:
    void Init(int width, int height, int bits, const unsigned char* src);
    void Free();
    void Transfert(CDib& other);
    void NbCouleursDansPalette(int bits);
    void PaletteGrise();

    static void MergeBits(unsigned char*& out, const unsigned char*& first, const unsigned char*& second,
                          e_Pourcent_Merge share, long count);
    static void MergeBitsAvecTransparence(unsigned char*& out, const unsigned char*& first,
                                          const unsigned char*& second, e_Pourcent_Merge share, long count);

  private:
    bool ChargerPacked(const unsigned char* block, std::size_t size);
    void MergeCommun(CDib* first, CDib* second, e_Pourcent_Merge share, CPoint offset, bool transparence);

    BITMAPINFO* m_pBMI = nullptr;
    unsigned char* m_pBits = nullptr;
    bool m_bProprietaire = false;
    int m_NbCouleurs = 0;
    CDibDC* m_pDC = nullptr;
};
