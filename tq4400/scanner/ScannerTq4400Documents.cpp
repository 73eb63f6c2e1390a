// What the host reads after a prescan: documents, barcodes, DMin, bitmaps, and the analysis state.
#include <cstdlib>
#include <cstring>

#include "image/BandePrescan.h"
#include "link/TextesGS.h"
#include "platform/global_memory.h"
#include "platform/window.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Answers the host's questions about a finished prescan. The per-document calls look up their
// document by index through Donne_PhotoPrescan and give a neutral answer when there is none, such
// as false, zero or null. RenduPrescan leaves a rendered picture in the document's pDib, and
// Donne_DibPrescanDocument takes it out again as a global memory block. The bar-code record, the
// DMin values, the full prescan buffer and the analysis flags belong to the scanner object itself,
// so they are shared by all documents. Fixed-layout records are read and written by byte offset
// with Mot and EcritMot.
constexpr const char* ORIGINE = "ScanTq4400";
constexpr UINT MESSAGE_PROGRESSION = WM_APP + 8;

// Copying the four bytes allows any offset, aligned or not, and keeps the machine's own byte
// order.
std::uint32_t Mot(const std::uint8_t* octets, std::size_t position)
{
    std::uint32_t mot = 0;
    std::memcpy(&mot, octets + position, 4);
    return mot;
}

void EcritMot(std::uint8_t* octets, std::size_t position, std::uint32_t mot)
{
    std::memcpy(octets + position, &mot, 4);
}

// A 24-bit bitmap of a document's size and the descriptor the analysis fills it through.
ALGImage Descripteur(CDib& dib)
{
    ALGImage image{};
    image.dwFlags = 0xDF;
    image.dwFormat = ALG_FORMAT_BITMAP8;
    image.nWidth = static_cast<std::uint32_t>(dib.Width());
    image.nHeight = static_cast<std::uint32_t>(dib.Height());
    // The descriptor only points into the bitmap, so the CDib has to outlive every use of the
    // image.
    image.pPixels = dib.GetBits();
    image.nBytesPerRow = static_cast<std::uint32_t>(dib.Pitch());
    image.nByteSize = static_cast<std::uint32_t>(dib.Pitch() * dib.Height());
    image.nChannels = 3;
    return image;
}

} // namespace

bool CScannerTq4400::Affecte_EtatSelection(int index, bool selectionne)
{
    CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
        return false;
    document->bSelectionne = selectionne;
    return true;
}

// A document counts as printable once its bAnalyse flag is set.
bool CScannerTq4400::Donne_Imprimabilite(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    return document && document->bAnalyse;
}

// A result of 0.0 can mean a missing document as well as a stored value of zero.
double CScannerTq4400::Donne_ValeurPhotoPrescan(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    return document ? document->fValeur : 0.0;
}

void CScannerTq4400::SetImageFramingOffset(int index, int offset)
{
    CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                     "SetImageFramingOffset : index trop grand (%d >= %d)", index, Donne_NbDocuments());
        return;
    }
    document->nDecalageCadrage = offset;
}

int CScannerTq4400::GetImageFramingOffset(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                     "GetImageFramingOffset : index trop grand (%d >= %d)", index, Donne_NbDocuments());
        return 0;
    }
    return document->nDecalageCadrage;
}

CMTR_RawFrame* CScannerTq4400::Donne_TrameMtrBrute(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    return document ? document->RemetTrameBrute() : nullptr;
}

CMTR_ProcessedFrame* CScannerTq4400::Donne_TrameMtrTraitee(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    return document ? document->RemetTrameTraitee() : nullptr;
}

bool CScannerTq4400::Donne_DonneesMagnetiquesDocument(void* destination128, int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document || !destination128)
        return false;
    // The length comes from the document's own array, so the destination must have room for that
    // whole array.
    std::memcpy(destination128, document->donneesMagnetiques.data(), document->donneesMagnetiques.size());
    return true;
}

int CScannerTq4400::Donne_ParOptiqueAps(int index)
{
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
        return 3;
    // The stored aspect is renumbered for the host: 0 becomes 1, 1 becomes 2 and 2 becomes 0.
    // Anything else gives 3, the same answer as for a missing document.
    switch (document->nAspectAps)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 0;
    default:
        return 3;
    }
}

namespace
{
// The edge-code fields of the bar-code record, as both its getter and its setter trace them.
void TraceBarCodeInfo(CTracer* tracer, const std::uint8_t* b)
{
    // The second argument of Mot is a byte offset into the record. The last field read starts at
    // 68, so the record must hold at least 72 bytes.
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.dwFlags        = %08x",
              Mot(b, 4));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nApsFilmID[0]  = %03d",
              Mot(b, 56));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nApsFilmID[1]  = %03d",
              Mot(b, 60));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nApsFilmID[2]  = %03d",
              Mot(b, 64));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nApsFrameCount = %d",
              Mot(b, 68));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nFilmSpecifier = %04x",
              Mot(b, 52));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "    m_BarCodeInfo.DxCode.nProductClass  = %04x",
              Mot(b, 48));
}
} // namespace

// Packs selected words of the 72-byte record into 44 bytes, leaving out the words at 0 and from 8
// to 28. The trace is written even when the caller passes null.
void CScannerTq4400::GetBarCodeInfo(void* record44)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "GetBarCodeInfo()");
    const std::uint8_t* b = m_BarCodeInfo.data();
    TraceBarCodeInfo(tracer, b);
    if (!record44)
        return;
    auto* sortie = static_cast<std::uint8_t*>(record44);
    // The mask lets through bits 2 to 5, 8 and 9 only, so flags of 0xFFF reach the host as 0x33C.
    EcritMot(sortie, 0, Mot(b, 4) & 0x33C);
    // Source offsets 32, 36, 40 and 44 land at 4, 8, 12 and 16, just before the word written at
    // 20.
    for (int i = 0; i < 4; ++i)
        EcritMot(sortie, 4 + 4 * i, Mot(b, 32 + 4 * i));
    EcritMot(sortie, 20, Mot(b, 48));
    EcritMot(sortie, 24, Mot(b, 52));
    for (int i = 0; i < 3; ++i)
        EcritMot(sortie, 28 + 4 * i, Mot(b, 56 + 4 * i));
    EcritMot(sortie, 40, Mot(b, 68));
}

// A null record leaves the stored one as it was. Otherwise the trace comes after the copy, so it
// shows what GetBarCodeInfo will read from then on.
void CScannerTq4400::Affecte_BarCodeInfo(const void* record72)
{
    if (!record72)
        return;
    std::memcpy(m_BarCodeInfo.data(), record72, m_BarCodeInfo.size());
    CTracer* tracer = GetTracer();
    const std::uint8_t* b = m_BarCodeInfo.data();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Affecte_BarCodeInfo()");
    TraceBarCodeInfo(tracer, b);
}

void CScannerTq4400::Donne_CodeBarreDocument(void* record28, int index)
{
    if (!record28)
        return;
    auto* sortie = static_cast<std::uint8_t*>(record28);
    // Clearing first gives an all-zero record for a missing document, and also zeroes the gaps at
    // bytes 6, 7 and 13 to 15 that the fields below don't fill.
    std::memset(sortie, 0, 28);
    const CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
        return;
    const DxCode& code = document->CodeBarre;
    // Only bits 0, 1, 6 and 7 of the flags are passed on.
    EcritMot(sortie, 0, code.dwFlags & 0xC3);
    sortie[4] = code.bBeginLeft;
    sortie[5] = code.bBeginTop;
    EcritMot(sortie, 8, static_cast<std::uint32_t>(code.nFrameNumber));
    sortie[12] = code.bSemiFrame;
    EcritMot(sortie, 16, static_cast<std::uint32_t>(code.nFrameConfidence));
    EcritMot(sortie, 20, static_cast<std::uint32_t>(code.nSecondFrameNumber));
    EcritMot(sortie, 24, static_cast<std::uint32_t>(code.nSecondFrameConfidence));
}

// Copies 12 bytes in the order Affecte_DMinFilm stores them: red, green, blue.
void CScannerTq4400::Donne_DMinFilm(void* record12)
{
    if (record12)
        std::memcpy(record12, m_DMin.data(), 12);
}

void CScannerTq4400::Affecte_DMinFilm(std::uint32_t rouge, std::uint32_t vert, std::uint32_t bleu)
{
    m_DMin = {rouge, vert, bleu};
}

// Renders into a fresh 24-bit bitmap and replaces whatever pDib held. On failure pDib ends up
// null, which is how Donne_DibPrescanDocument learns of it.
void CScannerTq4400::RenduPrescan(int index)
{
    CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
        return;
    auto dib = std::make_unique<CDib>(document->Cadre.nLargeur, document->Cadre.dwHauteur, 24);
    ALGImage image = Descripteur(*dib);
    GIAPrescanRenderParam param{};
    if (!m_InterfaceAnalyse.RenderPrescan(index, &param, &image))
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                     "SetGSError(GS_ERROR_SW_IMAGE_PROCESSING,GS_ACTION_HW_RUN_CANCEL_OPERATION)");
        // SetGS_Error makes the error pending, while PostError tells the client window and may put
        // the scanner's own code in its place. Both calls are needed.
        SetGS_Error(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        PostError(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        dib.reset();
    }
    document->pDib = std::move(dib);
}

// The returned block is not kept or freed here, so releasing it falls to the caller. Null means no
// document, a failed render or a failed allocation.
HGLOBAL CScannerTq4400::Donne_DibPrescanDocument(int index, bool analyse)
{
    CPhotoPrescan* document = Donne_PhotoPrescan(index);
    if (!document)
        return nullptr;
    std::unique_ptr<CDib> dib;
    if (analyse)
    {
        if (!document->pDib || !document->pDib->IsOK())
            RenduPrescan(index);
        // Moving the bitmap out empties the document's cache, so the next analysed request renders
        // again.
        dib = std::move(document->pDib);
    }
    else
    {
        dib = std::make_unique<CDib>(document->Cadre.nLargeur, document->Cadre.dwHauteur, 24);
        ALGImage image = Descripteur(*dib);
        if (!m_InterfaceAnalyse.UnrenderedPrescan(index, &image))
            dib.reset();
        // Asking for the unrendered picture also drops any cached render, even if the call above
        // failed.
        document->pDib.reset();
    }
    if (!dib)
        return nullptr;
    return CopieDibEnMemoireGlobale(dib.get());
}

// Lays out header, palette and pixels one after the other in a single movable block, the usual
// packed form of a DIB.
HGLOBAL CScannerTq4400::CopieDibEnMemoireGlobale(const CDib* dib)
{
    if (!dib || !dib->GetInfo())
        return nullptr;
    const std::size_t entete = sizeof(BITMAPINFOHEADER);
    // An 8-bit bitmap carries 256 palette entries of 4 bytes, hence 1024. Other depths are copied
    // without a palette.
    const std::size_t palette = dib->BitCount() == 8 ? 1024 : 0;
    // The height of a top-down DIB is negative, so its absolute value is used: a pitch of 304 and
    // a height of -200 give 60800 bytes.
    const std::size_t image =
        static_cast<std::size_t>(dib->Pitch()) * static_cast<std::size_t>(std::labs(dib->Height()));
    HGLOBAL bloc = GlobalAlloc(GMEM_MOVEABLE, entete + palette + image);
    if (!bloc)
        return nullptr;
    auto* octets = static_cast<std::uint8_t*>(GlobalLock(bloc));
    // One copy takes header and palette together, which relies on the palette following the header
    // directly in GetInfo's memory.
    std::memcpy(octets, dib->GetInfo(), entete + palette);
    std::memcpy(octets + entete + palette, dib->GetBits(), image);
    GlobalUnlock(bloc);
    // The counter is shared by all scanner objects and serves only to number the blocks in the
    // trace.
    static std::atomic<int> compteur{0};
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "GlobalAlloc() numero #%d", ++compteur);
    return bloc;
}

const SDescripteurImage* CScannerTq4400::Donne_BufferPrescan() const
{
    return m_BufferComplet.pPixels ? &m_BufferComplet : nullptr;
}

// Takes over the pixels of the given descriptor: they are later released here with LibereMots, so
// they must come from a matching allocation. Null just empties the buffer.
void CScannerTq4400::Affecte_BufferPrescan(const SDescripteurImage* descripteur)
{
    // Handing back the buffer already held must not free it, since the copy below would then point
    // to released pixels. The other fields of the descriptor are ignored in that case.
    if (descripteur && descripteur->pPixels == m_BufferComplet.pPixels)
        return;
    if (!descripteur || m_BufferComplet.pPixels)
    {
        LibereMots(m_BufferComplet.pPixels);
        m_BufferComplet = SDescripteurImage{};
    }
    if (descripteur)
        m_BufferComplet = *descripteur;
}

std::unique_ptr<CDib> CScannerTq4400::Donne_DibBandePrescan(bool analyse) const
{
    return DibBandePrescan(m_BufferComplet, analyse);
}

// Refreshes only entries 2 and 3 of the flags and returns a pointer into the object, so a later
// call changes what an earlier caller sees.
const std::uint8_t* CScannerTq4400::Donne_InfoAnalyse()
{
    GIAAnalysisInfo info{};
    if (!m_InterfaceAnalyse.GetAnalysisInfo(&info))
        return nullptr;
    m_FlagsAnalyse[2] = info.nAutomaticDensityLut == 1 ? 1 : 0;
    // This flag is inverted: it is 1 when the field is zero.
    m_FlagsAnalyse[3] = info.nReserved0 == 0 ? 1 : 0;
    return m_FlagsAnalyse.data();
}

bool CScannerTq4400::Donne_EtatAnalyse()
{
    GIAAnalysisInfo info{};
    return m_InterfaceAnalyse.GetAnalysisInfo(&info) && info.nRendersScanToFile == 1;
}

// Repeated values are dropped, so the client window gets one message per change.
void CScannerTq4400::Affecte_Progression(int valeur)
{
    if (valeur == m_nProgression)
        return;
    m_nProgression = valeur;
    PostMessageClient(MESSAGE_PROGRESSION, 0, static_cast<LPARAM>(valeur));
}
