/*
 * Turns two raw magnetic tracks into print settings. AjouterDatasTrack releases earlier frames,
 * resets the reader and cuts both tracks into number, block bytes and length; LireDatasTrack must
 * come after it, as it decodes those prepared copies together through one MTRRoll. The print
 * quantity is then taken from the raw frame, and the date, aspect and hand of load from the
 * processed frame. Each frame pointer is paired with an ownership flag that decides whether the
 * reader deletes it. User titles take a separate path, from two codes set by the caller to a key
 * in a language file.
 */
#include "filmmag/LectureAps.h"

#include "magtrack/MTRRoll.h"

#include "toolbase/Ini.h"

#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// LireValeurs passes on C and P as they come and turns other codes into H.
constexpr int kAspectC = 1;
constexpr int kAspectH = 2;
constexpr int kAspectP = 3;
constexpr uint32_t kLeftHandLoad = 1;
constexpr uint16_t kLangueParDefaut = 12;
constexpr uint16_t kDerniereLangue = 13;
constexpr uint16_t kDernierTitre = 99;

// A coded track character as a number.
int AncToInt(uint8_t octet)
{
    // The top bit is masked off first, so 0x46 and 0xC6 both give 70 - 28 = 42. Results run from
    // -28 to 99, and callers must expect negative ones.
    return (octet & 0x7F) - 28;
}

void CopierPiste(const SRawDataAps& source, Track& piste)
{
    piste.id = static_cast<uint8_t>(source.m_NumeroPiste & 0xFF);
    piste.length = source.m_NbOctets;
    // The destination decides the size, so m_Octets must be at least as large as piste.data. Bytes
    // beyond the received block are zero from the preparation.
    std::memcpy(piste.data, source.m_Octets, sizeof(piste.data));
}

} // namespace

CLectureAps::CLectureAps()
{
    // The tracks' own constructor sets a count of 260; without this reset a fresh reader would
    // seem to hold data in ProcessApsData.
    Initialiser();
}

CLectureAps::~CLectureAps()
{
    LibererProcessedFrame();
    DetruireRawFrame();
}

void CLectureAps::Initialiser()
{
    m_bProprioProcessed = true;
    m_bProprioRaw = true;
    m_pProcessedFrame = nullptr;
    m_pRawFrame = nullptr;
    m_Cadrage = 0;
    m_PrintQuantity = 1;
    m_Chol = 1;
    m_Date = CDateHeure();
    // 0xFFFF is above the last title code, so Donne_TitreUser refuses until codes are set.
    // AjouterDatasTrack also passes here, so AffecterCodesTitres has to be called after it.
    m_CodeTitre = 0xFFFF;
    m_LangueTitre = 0xFFFF;
    for (SRawDataAps* piste : {&m_Piste1, &m_Piste2})
    {
        std::memset(piste->m_Octets, 0, sizeof(piste->m_Octets));
        piste->m_NbOctets = 0;
        piste->m_NumeroPiste = 0;
    }
}

bool CLectureAps::AjouterDatasTrack(const SRawDataAps& piste1, const SRawDataAps& piste2, int decalageEntete)
{
    // Frames of an earlier read that were never handed over would be lost by the reset.
    LibererProcessedFrame();
    DetruireRawFrame();
    Initialiser();
    // Both results are stored first, so that && cannot skip the second track.
    const bool premiere = PrepareFramePourMagtrack(piste1, m_Piste1, decalageEntete);
    const bool seconde = PrepareFramePourMagtrack(piste2, m_Piste2, decalageEntete);
    return premiere && seconde;
}

bool CLectureAps::PrepareFramePourMagtrack(const SRawDataAps& source, SRawDataAps& prepared,
                                           int decalageEntete)
{
    // With offset 0, source byte 0 becomes the track number, byte 1 moves to position 0, and byte
    // 3, kept at position 2, also gives the length. A source too short to hold that byte keeps the
    // count at 0.
    std::memset(prepared.m_Octets, 0, sizeof(prepared.m_Octets));
    prepared.m_NbOctets = 0;
    const int utilises = std::clamp<int32_t>(source.m_NbOctets, 0, SRawDataAps::TAILLE);
    for (int i = std::max(0, decalageEntete); i < utilises; ++i)
    {
        const uint8_t octet = source.m_Octets[i];
        if (i == decalageEntete)
        {
            prepared.m_NumeroPiste = AncToInt(octet);
            continue;
        }
        const int cible = i - decalageEntete - 1;
        if (cible < 0 || cible >= SRawDataAps::TAILLE)
            continue;
        prepared.m_Octets[cible] = octet;
        if (i == decalageEntete + 3)
        {
            // The count comes from the track itself and not from the number of bytes received. A
            // character of 0x05 gives -23, which is stored as 0.
            const int nombre = AncToInt(octet);
            prepared.m_NbOctets = nombre < 0 || nombre > SRawDataAps::TAILLE ? 0 : nombre;
        }
    }
    return true;
}

bool CLectureAps::LireDatasTrack()
{
    return ProcessApsData();
}

bool CLectureAps::ProcessApsData()
{
    // One track with a count is enough; with neither, no frame is created and the values stay as
    // they were.
    if (m_Piste1.m_NbOctets == 0 && m_Piste2.m_NbOctets == 0)
        return false;

    MTRRoll roll(true, true);
    Data data;
    CopierPiste(m_Piste1, data.C1);
    CopierPiste(m_Piste2, data.C2);
    OpticalFrameDataIn optique;
    optique.frameNumber = 0;
    optique.par = 0;
    Data* pData = &data;
    OpticalFrameDataIn* pOptique = &optique;
    // Decoding problems do not stop the read: the frames carry what could be decoded.
    roll.AddFrame(1, pData, pOptique);

    // The old frame must go while its flag still tells who owns it. Setting the flag first would
    // delete a frame that belongs to the caller.
    DetruireRawFrame();
    m_bProprioRaw = true;
    roll.getRawFrame(1, m_pRawFrame);
    if (m_pRawFrame)
        LireValeurs(*m_pRawFrame);

    LibererProcessedFrame();
    m_bProprioProcessed = true;
    roll.getProcessedFrame(1, m_pProcessedFrame);
    if (m_pProcessedFrame)
        LireValeurs(*m_pProcessedFrame);
    return true;
}

void CLectureAps::LireValeurs(const CMTR_RawFrame& frame)
{
    m_PrintQuantity = frame.m_PrintQuantity.valid == 1 ? static_cast<int>(frame.m_PrintQuantity.value) : 1;
}

void CLectureAps::LireValeurs(const CMTR_ProcessedFrame& frame)
{
    const MTRDateTime& date = frame.m_CameraExposureDateAndTime;
    if (date.valid == 1)
    {
        // Two-digit years turn at 70: 69 becomes 2069 and 70 becomes 1970.
        const int annee = date.year + (date.year < 70 ? 2000 : 1900);
        m_Date = CDateHeure(annee, date.month, date.day, date.hour, date.minute, 0);
    }
    const auto cadrage = static_cast<int>(frame.m_CombinedPrintAspectRatio);
    m_Cadrage = cadrage == kAspectC || cadrage == kAspectP ? cadrage : kAspectH;
    m_Chol = frame.m_CombinedCHOL == kLeftHandLoad ? 0 : 1;
}

bool CLectureAps::Donne_Date(CDateHeure& date) const
{
    // On failure the caller's date is left untouched.
    if (!m_Date.EstValide())
        return false;
    date = m_Date;
    return true;
}

void CLectureAps::AffecterCodesTitres(uint16_t langue, uint16_t codeTitre)
{
    m_LangueTitre = langue;
    m_CodeTitre = codeTitre;
}

bool CLectureAps::Donne_TitreUser(std::string& titre)
{
    titre.clear();
    if (m_CodeTitre > kDernierTitre)
        return false;
    // The replacement is stored in the member, so later calls use language 12 as well.
    if (m_LangueTitre == 0 || m_LangueTitre > kDerniereLangue)
        m_LangueTitre = kLangueParDefaut;
    char nom[32];
    std::snprintf(nom, sizeof(nom), "%d_%s", m_LangueTitre, "Aps.cst");
    char cle[16];
    std::snprintf(cle, sizeof(cle), "%d", m_CodeTitre);
    const std::string dossier = platform::join_path(platform::data_root().string(), "Constantes/Aps");
    const std::string fichier = platform::join_path(dossier, nom);
    // Language 3 with code 5 reads key "5" of section TITRES in 3_Aps.cst. A missing file or key
    // still counts as success, with an empty title.
    CIni::StaticDonne(titre, cle, "", "TITRES", fichier.c_str());
    return true;
}

CMTR_ProcessedFrame* CLectureAps::Donne_pProcessedFrame()
{
    // The pointer stays in the reader, so a second call returns the same frame; with the flag
    // cleared, later releases just forget it.
    m_bProprioProcessed = false;
    return m_pProcessedFrame;
}

CMTR_RawFrame* CLectureAps::Donne_pRawFrame()
{
    m_bProprioRaw = false;
    return m_pRawFrame;
}

void CLectureAps::LireProcessedFrame(CMTR_ProcessedFrame* frame)
{
    // Releasing comes before the flag changes, otherwise a decoded frame the reader owns would
    // leak.
    LibererProcessedFrame();
    m_pProcessedFrame = frame;
    m_bProprioProcessed = false;
    if (frame)
        LireValeurs(*frame);
}

void CLectureAps::LireRawFrame(CMTR_RawFrame* frame)
{
    DetruireRawFrame();
    m_pRawFrame = frame;
    m_bProprioRaw = false;
    if (frame)
        LireValeurs(*frame);
}

void CLectureAps::DetruireRawFrame()
{
    if (m_pRawFrame && m_bProprioRaw)
        delete m_pRawFrame;
    m_pRawFrame = nullptr;
}

void CLectureAps::LibererProcessedFrame()
{
    if (m_pProcessedFrame && m_bProprioProcessed)
        delete m_pProcessedFrame;
    m_pProcessedFrame = nullptr;
}

CMTR_ProcessedFrame* GenererMTRProcessedFrameNul()
{
    auto* frame = new CMTR_ProcessedFrame;
    if (!frame)
        return nullptr;
    constexpr uint32_t kTailleNonDefinie = 1;
    constexpr uint32_t kSurfaceNonDefinie = 16;
    constexpr uint32_t kForcageIndefini = 2;
    frame->m_CombinedFramePaperSize = kTailleNonDefinie;
    frame->m_ReorderFramePaperSize2 = kTailleNonDefinie;
    frame->m_ReorderFramePaperSize3 = kTailleNonDefinie;
    frame->m_ReorderFramePaperSize4 = kTailleNonDefinie;
    frame->m_CombinedFramePaperSurface = kSurfaceNonDefinie;
    frame->m_ReorderFramePaperSurface2 = kSurfaceNonDefinie;
    frame->m_ReorderFramePaperSurface3 = kSurfaceNonDefinie;
    frame->m_ReorderFramePaperSurface4 = kSurfaceNonDefinie;
    frame->m_ForcePrintFlag1 = kForcageIndefini;
    frame->m_ForcePrintFlag2 = kForcageIndefini;
    frame->m_ForcePrintFlag3 = kForcageIndefini;
    frame->m_ForcePrintFlag4 = kForcageIndefini;
    frame->m_MakeOverFlag = 2;
    frame->m_CombinedDateFormat = 4;
    frame->m_CombinedTimeFormat = 4;
    // Read back through LireValeurs, this code gives aspect H, and the CHOL code 2 below gives 1.
    frame->m_CombinedPrintAspectRatio = 4;
    frame->m_CombinedIlluminant = 8;
    frame->m_CombinedSeriesScene = 4;
    frame->m_CombinedPrintLocation = 4;
    frame->m_CombinedCameraOrientation = 8;
    frame->m_CombinedCHOL = 2;
    frame->m_SceneBrightnessValue = 5;
    frame->m_ExpBeyondRange = 4;
    return frame;
}
