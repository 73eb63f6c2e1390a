/*
 * Finds the codes along the sides of a film strip and turns their bits into result fields.
 * decode135 tries the interfaces of both side bands, decodeAps the left one in two row ranges;
 * both hand what they read to takeResults, which picks the fields by code kind. Repeated codes
 * serve against misreads: majorityField votes bit by bit, and takeFrameNumber compares frame
 * numbers with row distances. Nothing is kept between calls, as all output goes into the caller's
 * SDxCode.
 */
#include "DecodeurDx.h"

#include "DxLog.h"
#include "FrameNumberBarcode.h"
#include "TrackLocation.h"
#include "filmcode/DxInterface.h"

#include <algorithm>
#include <string>

namespace dx
{

namespace
{

const char* boolText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

// Six bits, most significant first, give 0..63, and values above 55 wrap to negatives: 56 becomes
// -8, 62 becomes -2 and 63 becomes -1. frameText prints the last two as X and 00.
int frameFromBits(const uint8_t* bits)
{
    int value = 0;
    for (int b = 13; b <= 18; ++b)
        value = (value << 1) | bits[b];
    return value > 55 ? value - 64 : value;
}

std::string frameText(int frame)
{
    if (frame == -2)
        return "X";
    if (frame == -1)
        return "00";
    return std::to_string(frame);
}

} // namespace

CDecodeurDx::CDecodeurDx(uint32_t byteSize, uint32_t width, uint32_t height, const uint32_t* pixels,
                         int interfaceMax, bool debug)
    : m_byteSize(byteSize), m_strip{pixels, int(width), int(height)}, m_interfaceMax(interfaceMax),
      m_debug(debug)
{
}

void CDecodeurDx::decode135(SDxCode& result) const
{
    const TrackLocation location(m_strip, m_interfaceMax);
    const Layer layerA = location.chooseLayer(location.leftBandBegin(), location.leftBandEnd());
    const Layer layerB = location.chooseLayer(location.rightBandBegin(), location.rightBandEnd());
    SideInterface sideA, sideB;
    location.locate135(layerA, layerB, sideA, sideB);
    DX_LOG0("Interface = %d,%d(%d) et %d,%d (%d)", sideA.top, sideA.bottom, sideA.note, sideB.top,
            sideB.bottom, sideB.note);

    // The side with the higher note is read first, a tie going to side B; the other is read only
    // when the first gives no code.
    const bool aFirst = sideA.note > sideB.note;
    const SideInterface& first = aFirst ? sideA : sideB;
    const SideInterface& second = aFirst ? sideB : sideA;
    CBDecodes codes =
        readTrackProfiles(m_strip, first.top, first.bottom, aFirst ? layerA : layerB, 0, 0, 1, 0);
    // The interface may slant, so the larger of its two end columns stands for it in the
    // half-width test of takeResults.
    int interfaceColumn = std::max(first.top, first.bottom);
    if (codes.nb == 0)
    {
        codes = readTrackProfiles(m_strip, second.top, second.bottom, aFirst ? layerB : layerA, 0, 0, 1, 0);
        interfaceColumn = std::max(second.top, second.bottom);
    }

    result = SDxCode{};
    if (codes.nb == 0)
    {
        DX_LOG2("PAS DE CODE BARRE DX DETECTE");
        return;
    }
    takeResults(codes, interfaceColumn, DX_FILM_135, result);
}

void CDecodeurDx::decodeAps(SDxCode& result) const
{
    const TrackLocation location(m_strip, m_interfaceMax);
    const Layer layer = location.chooseLayer(location.leftBandBegin(), location.leftBandEnd());
    const SideInterface side = location.locateAps(layer);
    DX_LOG0("Interface = %d,%d (%d)", side.bottom, side.top, side.note);

    // The first APS_FID_ROWS rows and the remaining ones are read separately, so each range can
    // yield codes of its own kind.
    const CBDecodes fid = readTrackProfiles(m_strip, side.top, side.bottom, layer, 0, APS_FID_ROWS, 3, 1);
    const int interfaceColumn = std::max(side.top, side.bottom);
    const CBDecodes dx = readTrackProfiles(m_strip, side.top, side.bottom, layer, APS_FID_ROWS, 0, 3, 1);

    result = SDxCode{};
    if (fid.nb > 0)
        takeResults(fid, interfaceColumn, DX_FILM_APS, result);
    else
        DX_LOG2("PAS DE CODE BARRE FID DETECTE");
    // Runs second, so its direction overwrites the bBeginLeft of the first reading, while the
    // flags of both add up.
    if (dx.nb > 0)
        takeResults(dx, interfaceColumn, DX_FILM_APS, result);
    else
        DX_LOG2("PAS DE CODE BARRE DX DETECTE");
}

void CDecodeurDx::takeResults(const CBDecodes& codes, int interfaceColumn, int filmType,
                              SDxCode& result) const
{
    result.dwFlags |= DX_HAS_BEGIN_LEFT | DX_HAS_BEGIN_TOP;
    result.bBeginLeft = codes.direction == 1 ? 1 : 0;
    result.bBeginTop = interfaceColumn < m_strip.width / 2 ? 1 : 0;

    // Kind 2 falls to the default and sets nothing beyond the two begin fields.
    switch (codes.kind)
    {
    case 0:
    case 1:
        result.nProductClass = majorityField(codes, 1, 7, "ProductClass", 16);
        result.nFilmSpecifier = majorityField(codes, 9, 4, "FSA", 1);
        result.dwFlags |= DX_HAS_PRODUCT_CLASS | DX_HAS_FILM_SPECIFIER;
        // Kind 0 gets its frame number from a separate barcode in the image. That search reads
        // bBeginLeft and bBeginTop from result, so they have to be set before it.
        if (codes.kind == 0)
            FrameNumberBarcode(m_strip, codes, m_debug).search(result);
        else
            takeFrameNumber(codes, filmType, result);
        break;
    case 3:
        takeApsFields(codes, result);
        break;
    default:
        break;
    }
    DX_LOG0("interface = %d --> bBeginTop = %s - bBeginLeft = %s", interfaceColumn,
            boolText(result.bBeginTop), boolText(result.bBeginLeft));
}

int CDecodeurDx::majorityField(const CBDecodes& codes, int firstBit, int bitCount, const char* label,
                               int logFactor) const
{
    int value = 0;
    for (int k = 0; k < bitCount; ++k)
    {
        int ones = 0;
        for (int c = 0; c < codes.nb; ++c)
            ones += codes.datas[c][firstBit + k];
        // A bit is 1 when at least (nb + 1) / 2 codes have it: 2 of 3 or 3 of 5, but also 2 of 4,
        // so a tie counts as 1. With nb = 0 every bit would become 1, hence the callers pass only
        // readings that hold a code.
        value = (value << 1) | (ones >= (codes.nb + 1) / 2 ? 1 : 0);
    }
    std::string text;
    // The text starts at the least significant bit, the reverse of the reading order: value 8 in
    // four bits prints as ___#.
    for (int k = 0; k < bitCount; ++k)
        text += (value >> k) & 1 ? '#' : '_';
    DX_LOG0("%s = %s = %04x", label, text.c_str(), unsigned(value * logFactor));
    return value;
}

void CDecodeurDx::takeFrameNumber(const CBDecodes& codes, int filmType, SDxCode& result) const
{
    int frame[MAX_CODES] = {}, half[MAX_CODES] = {};
    for (int c = 0; c < codes.nb; ++c)
    {
        frame[c] = frameFromBits(codes.datas[c]);
        half[c] = codes.datas[c][19];
        DX_LOG0("found frame number (%d) = %d%s", c, frame[c], half[c] ? "A" : "");
    }

    const bool aps = filmType == DX_FILM_APS;
    // One step is 264 rows per half frame on 135 and 450 rows per whole frame on APS; halfStep
    // serves to round to the nearest step.
    const int halfStep = aps ? 225 : 132;
    const int step = aps ? 450 : 264;
    int used = 0;
    bool agreed = false;
    for (int i = 0; i < codes.nb && (m_debug || !agreed); ++i)
    {
        for (int j = i + 1; j < codes.nb && (m_debug || !agreed); ++j)
        {
            const int dist = static_cast<int>(codes.position[j] - codes.position[i]);
            // Integer division truncates towards zero, so the half step takes the sign of dist:
            // -300 gives -432 / 264 = -1, whereas adding 132 would give 0.
            const int dr = dist >= 0 ? (dist + halfStep) / step : (dist - halfStep) / step;
            // On 135 the numbers are compared in half frames: 12 and 12A count as 24 and 25, one
            // step apart.
            const int d = aps ? (frame[j] - frame[i]) * codes.direction
                              : ((2 * frame[j] + half[j]) - (2 * frame[i] + half[i])) * codes.direction;
            if (d != dr)
                continue;
            DX_LOG0("On ajoute un couple : %d %d (d = %d dr = %d)", j, i, d, dr);
            // Debug mode goes on to log further pairs, but the first agreeing pair stays the
            // answer.
            if (!agreed)
                used = i;
            agreed = true;
        }
    }

    // Without an agreeing pair used is still 0: the first code is reported and the flags are set
    // all the same.
    result.nFrameNumber = frame[used];
    result.bSemiFrame = half[used];
    result.DxPosition.nBegin = static_cast<int>(codes.position[used]) + DX_POSITION_SHIFT;
    result.DxPosition.nEnd = result.DxPosition.nBegin + DX_POSITION_LENGTH;
    result.dwFlags |= DX_HAS_DX_POSITION | DX_HAS_FRAME_NUMBER | DX_HAS_SEMI_FRAME;
    if (m_debug)
        DX_LOG0("real frame number = %s%s at pos %d/%d", frameText(result.nFrameNumber).c_str(),
                result.bSemiFrame ? "A" : "", result.DxPosition.nBegin, result.DxPosition.nEnd);
    else
        DX_LOG0("real frame number = %d%s at pos %d/%d", result.nFrameNumber, result.bSemiFrame ? "A" : "",
                result.DxPosition.nBegin, result.DxPosition.nEnd);
}

void CDecodeurDx::takeApsFields(const CBDecodes& codes, SDxCode& result) const
{
    const uint8_t* bits = codes.datas[0];
    const int countCode = (bits[31] << 2) | (bits[32] << 1) | bits[33];
    // One set bit selects the count: 001 gives 40, 010 gives 25 and 100 gives 15; other patterns
    // give 0.
    result.nApsFrameCount = countCode == 1 ? 40 : countCode == 2 ? 25 : countCode == 4 ? 15 : 0;
    DX_LOG0("found APS frame count = %d", result.nApsFrameCount);

    uint32_t number = 0;
    for (int b = 1; b <= 30; ++b)
        number = (number << 1) | bits[b];
    // Splits the 30-bit number into decimal groups of three: 123456789 gives 123, 456, 789. It can
    // reach 1073741823, where the first % 1000 drops the billions and leaves 73, 741, 823.
    result.nApsFilmID[0] = int32_t((number / 1000000) % 1000);
    result.nApsFilmID[1] = int32_t((number / 1000) % 1000);
    result.nApsFilmID[2] = int32_t(number % 1000);
    result.FidPosition.nBegin = static_cast<int>(codes.position[0]) + DX_POSITION_SHIFT;
    result.FidPosition.nEnd = 0;
    result.dwFlags |= DX_HAS_FID_POSITION | DX_HAS_APS_FILM_ID | DX_HAS_APS_FRAME_COUNT;
    DX_LOG0("found FID = %03d.%03d.%03d", result.nApsFilmID[0], result.nApsFilmID[1], result.nApsFilmID[2]);
}

} // namespace dx
