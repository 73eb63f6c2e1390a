/*
 * Turns a film profile and its picture spans into a zero-filled strip of 7-bit groups and reads it
 * back by position. The constructor does the building: it sizes the strip, then has the leader and
 * picture records produced, framed as bits and OR-ed into place by write(). The picture records
 * are also kept by index, so what was recorded can be compared with what is read. After
 * construction the const readers only look things up.
 */
#include "film/MagneticTrack.h"

#include <magtrack/MTRRecord.h>
#include <magtrack/MTRRoll.h>
#include <magtrack/MTR_RawLeader.h>

#include <algorithm>
#include <cmath>

namespace scannersim::film
{
namespace
{

constexpr std::uint8_t kStart[2] = {0x02, 0x83};
constexpr std::uint8_t kEnd[2] = {0x04, 0x85};
// Room before a picture's copies and between them, in groups: the head needs a few blank groups.
constexpr std::size_t kLeadGroups = 6;
constexpr std::size_t kGapGroups = 4;

// Track C1 as the scanner hands it on: the format character, then the used characters.
std::vector<std::uint8_t> RecordOf(const Track& track)
{
    // The clamp keeps the copy inside track.data whatever length says; a negative length leaves
    // the format character alone, which write() then skips.
    const auto used =
        std::size_t(std::clamp<std::int32_t>(track.length, 0, std::int32_t(sizeof(track.data))));
    std::vector<std::uint8_t> record(1 + used);
    record[0] = track.id;
    std::copy_n(track.data, used, record.begin() + 1);
    return record;
}

std::vector<std::uint8_t> FrameRecord(const FilmProfile& film, int index)
{
    // Pictures are numbered from 1 here, index 0 passing 1, while the leader passes 0.
    CMTRRecord empty;
    empty.Combine(std::uint32_t(index + 1), CMTRRecord::PRIORITY_CAMERA, false);
    CMTR_RawFrame frame;
    empty.Fill(frame);
    // Each picture is dated one minute after the one before, with the minutes carried into the
    // hour: from 10:50, index 15 gives minute 65, so 11:05.
    const int minute = film.date[4] + index;
    frame.m_CameraExposureDateAndTime = MTRDateTime{1,
                                                    std::uint16_t(film.date[0]),
                                                    std::uint16_t(film.date[1]),
                                                    std::uint16_t(film.date[2]),
                                                    std::uint16_t((film.date[3] + minute / 60) % 24),
                                                    std::uint16_t(minute % 60),
                                                    0,
                                                    1,
                                                    2};
    // The profile's formats repeat along the roll: with three of them, index 4 takes entry 1.
    frame.m_PrintAspectRatio = std::uint32_t(
        film.printFormats.empty() ? 2 : film.printFormats[std::size_t(index) % film.printFormats.size()]);
    MTRRoll roll;
    Data data{};
    roll.ProduceRawFrame(std::uint32_t(index + 1), &frame, data, nullptr);
    return RecordOf(data.C1);
}

std::vector<std::uint8_t> LeaderRecord()
{
    CMTRRecord empty;
    empty.Combine(0, CMTRRecord::PRIORITY_CAMERA, false);
    CMTR_RawLeader leader;
    empty.Fill(leader);
    MTRRoll roll;
    LeaderDataIn data{};
    roll.ProduceRawLeader(&leader, data, nullptr);
    return RecordOf(data.first.C1);
}

// Sentinels around the record, as a bit sequence, most significant bit first.
std::vector<bool> Bits(const std::vector<std::uint8_t>& record)
{
    std::vector<bool> bits;
    auto add = [&bits](std::uint8_t byte)
    {
        for (int bit = 7; bit >= 0; --bit)
            bits.push_back((byte >> bit) & 1);
    };
    for (std::uint8_t byte : kStart)
        add(byte);
    for (std::uint8_t byte : record)
        add(byte);
    for (std::uint8_t byte : kEnd)
        add(byte);
    return bits;
}

} // namespace

MagneticTrack::MagneticTrack(const FilmProfile& film, const std::vector<PictureSpan>& pictures)
{
    // Starting from the leader keeps the strip long enough for it when there are no pictures.
    double end = film.leader;
    for (const PictureSpan& picture : pictures)
        end = std::max(end, picture.end);
    m_groups.assign(std::size_t(std::ceil((end + film.trailer) / kTopsPerGroup)) + 1, 0);
    m_records.resize(std::size_t(std::max(film.frames, 0)) * (film.halfFrames ? 2 : 1));

    const auto leader = LeaderRecord();
    write(kLeadGroups, std::size_t(film.leader / kTopsPerGroup), leader);
    for (const PictureSpan& picture : pictures)
    {
        if (!film.cameraRecords || picture.index < 0 || std::size_t(picture.index) >= m_records.size())
            continue;
        m_records[std::size_t(picture.index)] = FrameRecord(film, picture.index);
        // Rounding the begin up and the end down keeps the copies within the picture: tops 1010 to
        // 2990 give groups 26 up to, not including, 74.
        write(std::size_t(std::max(0.0, std::ceil(picture.begin / kTopsPerGroup))),
              std::size_t(std::max(0.0, picture.end / kTopsPerGroup)), m_records[std::size_t(picture.index)]);
    }
}

void MagneticTrack::write(std::size_t firstGroup, std::size_t lastGroup,
                          const std::vector<std::uint8_t>& record)
{
    if (record.size() <= 1)
        return;
    const std::vector<bool> bits = Bits(record);
    // Rounds up to whole groups: a 10-byte record and 4 sentinel bytes make 112 bits, 16 groups,
    // so copies start 6, 26 and 46 groups after firstGroup.
    const std::size_t groupsPerCopy = (bits.size() + 6) / 7;
    std::size_t group = firstGroup + kLeadGroups;
    for (int copy = 0; copy < kCopies; ++copy)
    {
        // A copy that does not fit before the stretch's end is left out.
        if (group + groupsPerCopy > std::min(lastGroup, m_groups.size()))
            return;
        // The first bit goes to the top of a group's seven: bit 9 sets 0x10 in the copy's second
        // group. OR-ing relies on the groups starting at 0.
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i])
                m_groups[group + i / 7] |= std::uint8_t(0x40 >> (i % 7));
        group += groupsPerCopy + kGapGroups;
    }
}

std::uint8_t MagneticTrack::groupAt(double rel) const
{
    // Tested before the conversion, which would truncate -20 tops to group 0.
    if (rel < 0)
        return 0;
    const auto group = std::size_t(rel / kTopsPerGroup);
    return group < m_groups.size() ? m_groups[group] : 0;
}

const std::vector<std::uint8_t>& MagneticTrack::record(int pictureIndex) const
{
    // Static, so the reference returned for an index out of range stays valid.
    static const std::vector<std::uint8_t> none;
    if (pictureIndex < 0 || std::size_t(pictureIndex) >= m_records.size())
        return none;
    return m_records[std::size_t(pictureIndex)];
}

} // namespace scannersim::film
