/*
 * Keeps a bitmap as a header with its palette plus the pixel rows, either owned or borrowed from a
 * caller. Init and ChargerPacked allocate owned blocks, and allouerPixels ends the pixels with
 * guard bytes that Check later compares to notice writes past the image. The colour count sizes
 * the palette, so it is settled before the header is allocated. Copy and Transfert call Free
 * before taking new contents, because Free still needs the old pointers to check the guard, detach
 * an open drawing surface and release what is owned.
 */
#include "rasterlib/Dib.h"

#include "DibFormat.h"
#include "DibLog.h"
#include "rasterlib/DibDC.h"
#include "rasterlib/PixelMemory.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

unsigned char* allouerPixels(std::size_t tailleImage)
{
    unsigned char* bloc = pixel_memory::allouer(tailleImage + CDib::TAILLE_ZONE_GARDE);
    std::memset(bloc + tailleImage, CDib::OCTET_GARDE, CDib::TAILLE_ZONE_GARDE);
    return bloc;
}

BITMAPINFO* allouerEnTete(std::size_t octets)
{
    // Allocated as raw bytes because the palette length varies; zeroing makes fields nobody sets,
    // such as biClrUsed, read as 0.
    auto* bloc = new unsigned char[octets];
    std::memset(bloc, 0, octets);
    return reinterpret_cast<BITMAPINFO*>(bloc);
}

void libererEnTete(BITMAPINFO* header)
{
    // Must go back through the same byte type that allouerEnTete used with new[].
    delete[] reinterpret_cast<unsigned char*>(header);
}

} // namespace

CDib::CDib() = default;

CDib::CDib(int width, int height, int bits)
{
    Init(width, height, bits, nullptr);
}

CDib::CDib(const CDib& other) : CPurify(other)
{
    if (other.IsOK())
        Init(other.Width(), other.Height(), other.BitCount(), other.m_pBits);
}

CDib::CDib(BITMAPINFO* header, unsigned char* bits)
{
    if (!header)
        return;
    m_pBMI = header;
    // Runs after m_pBMI is set, so that a non-zero biClrUsed in the caller's header decides the
    // count.
    NbCouleursDansPalette(header->bmiHeader.biBitCount);
    // Without separate bits, the rows are taken to follow the palette: 256 colours put them at 40
    // + 4 * 256 = 1064 bytes.
    m_pBits =
        bits ? bits : reinterpret_cast<unsigned char*>(header) + sizeof(BITMAPINFOHEADER) + 4 * m_NbCouleurs;
    // The caller keeps ownership: Free will not release these blocks, and Check expects no guard
    // after them.
    m_bProprietaire = false;
}

CDib::~CDib()
{
    delete m_pDC;
    // Cleared so that Free does not call detachDib on the deleted surface.
    m_pDC = nullptr;
    Free();
}

CDib& CDib::operator=(const CDib& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void CDib::Copy(const CDib& other)
{
    // On itself, Free would release the very pixels about to be copied.
    if (this == &other)
        return;
    Free();
    if (other.IsOK())
        Init(other.Width(), other.Height(), other.BitCount(), other.m_pBits);
}

void CDib::Init(int width, int height, int bits, const unsigned char* src)
{
    // The old pointers are dropped, not released, so a caller holding blocks must call Free first.
    // A null header also makes the colour count come from the depth alone.
    m_pBMI = nullptr;
    m_pBits = nullptr;
    m_NbCouleurs = 0;

    NbCouleursDansPalette(bits);
    // A negative or oversized request leaves the bitmap empty instead of
    // allocating from a wrapped size.
    const std::int64_t pitch = ScanBytes(width, bits);
    // Computed in 64 bits: a pitch of 120000 over 40000 rows gives 4800000000, which is refused
    // below instead of wrapping.
    const std::int64_t taille = pitch * static_cast<std::int64_t>(height);
    if (width < 0 || height < 0 || bits <= 0 || taille > 0x7FFFFFFFll - TAILLE_ZONE_GARDE)
    {
        dib_log::avertir("CDib::Init refused a negative or oversized bitmap");
        return;
    }

    m_pBMI = allouerEnTete(sizeof(BITMAPINFOHEADER) + 4u * static_cast<std::size_t>(m_NbCouleurs));
    BITMAPINFOHEADER& h = m_pBMI->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = bits == 32 ? BI_BITFIELDS : BI_RGB;
    if (bits == 1 && m_NbCouleurs == 2)
    {
        // Black and white reads better than the grey step of 128.
        m_pBMI->bmiColors[0] = {0, 0, 0, 0};
        m_pBMI->bmiColors[1] = {255, 255, 255, 0};
    }
    else if (bits == 4 || bits == 8)
    {
        PaletteGrise();
    }
    h.biSizeImage = static_cast<DWORD>(taille);

    m_bProprietaire = true;
    m_pBits = allouerPixels(static_cast<std::size_t>(taille));
    // src must hold at least taille bytes in the same row layout; when it is null, the pixels are
    // left unset.
    if (src)
        std::memcpy(m_pBits, src, static_cast<std::size_t>(taille));
}

void CDib::Free()
{
    // Last chance to report an overrun, while the guard bytes still exist.
    Check();
    // An open drawing surface still reading rows from these pixels takes them all first.
    if (m_pDC)
        m_pDC->detachDib();
    if (m_bProprietaire)
    {
        libererEnTete(m_pBMI);
        pixel_memory::liberer(m_pBits);
    }
    m_pBMI = nullptr;
    m_pBits = nullptr;
}

void CDib::Transfert(CDib& other)
{
    Free();
    m_pBMI = other.m_pBMI;
    m_pBits = other.m_pBits;
    m_NbCouleurs = other.m_NbCouleurs;
    m_bProprietaire = other.m_bProprietaire;
    other.m_pBMI = nullptr;
    other.m_pBits = nullptr;
    other.m_bProprietaire = false;
}

void CDib::NbCouleursDansPalette(int bits)
{
    if (m_pBMI && m_pBMI->bmiHeader.biClrUsed != 0)
    {
        m_NbCouleurs = static_cast<int>(m_pBMI->bmiHeader.biClrUsed);
        return;
    }
    // An unsupported depth is only logged, and the previous count stays.
    if (const auto n = dib_format::palette_par_profondeur(bits))
        m_NbCouleurs = *n;
    else
        dib_log::profondeur_non_supportee();
}

void CDib::PaletteGrise()
{
    if (!m_pBMI || m_NbCouleurs <= 0)
        return;
    // 16 colours give a step of 16 and greys 0 to 240; 256 colours give a step of 1 and greys 0 to
    // 255.
    const int pas = 256 / m_NbCouleurs;
    for (int i = 0; i < m_NbCouleurs; ++i)
    {
        const auto v = static_cast<BYTE>(i * pas);
        m_pBMI->bmiColors[i] = {v, v, v, 0};
    }
}

bool CDib::Check() const
{
    // Borrowed or absent pixels have no guard to compare, so they count as intact.
    if (!m_pBits || !m_bProprietaire || !m_pBMI)
        return true;
    const unsigned char* garde = m_pBits + SizeImage();
    bool intact = true;
    for (int i = 0; i < TAILLE_ZONE_GARDE && intact; ++i)
        intact = garde[i] == OCTET_GARDE;
    if (intact)
        return true;

    char debut[64];
    std::snprintf(debut, sizeof debut,
                  "this=0x%" PRIdPTR "-Donnees =", reinterpret_cast<std::intptr_t>(this));
    std::string ligne = debut;
    // Each guard byte prints as a space and two hex digits, three characters.
    ligne.reserve(ligne.size() + 3 * TAILLE_ZONE_GARDE);
    for (int i = 0; i < TAILLE_ZONE_GARDE; ++i)
    {
        char octet[8];
        std::snprintf(octet, sizeof octet, " %02x", garde[i]);
        ligne += octet;
    }
    dib_log::avertir(ligne.c_str());
    return false;
}

bool CDib::IsOK() const
{
    // Called for its log message only: a damaged guard does not change the answer.
    Check();
    return m_pBits != nullptr && m_pBMI != nullptr;
}

bool CDib::ChargerPacked(const unsigned char* block, std::size_t size)
{
    if (!block || size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    // Copied out because block may not be aligned for a header structure.
    std::memcpy(&h, block, sizeof h);
    const auto valide = dib_format::valider_en_tete(h, size);
    if (!valide)
        return false;
    const std::size_t octetsEnTete =
        sizeof(BITMAPINFOHEADER) + 4u * static_cast<std::size_t>(valide->nbCouleurs);
    if (size - octetsEnTete < valide->tailleImage)
        return false;

    // Every refusal comes before this point, so a false return leaves the members as they were.
    m_pBMI = allouerEnTete(octetsEnTete);
    std::memcpy(m_pBMI, block, octetsEnTete);
    // The validated size replaces whatever the block claimed, since Check finds the guard through
    // SizeImage.
    m_pBMI->bmiHeader.biSizeImage = static_cast<DWORD>(valide->tailleImage);
    m_NbCouleurs = valide->nbCouleurs;
    m_bProprietaire = true;
    m_pBits = allouerPixels(valide->tailleImage);
    std::memcpy(m_pBits, block + octetsEnTete, valide->tailleImage);
    return true;
}
