#pragma once
// The magnetic track of an APS film: each picture's camera record (track C1 as magtrack's producer
// writes it) recorded three times between start and end sentinels over the picture's stretch of
// film, the leader's record in the leader when it has room. The track is a stream of 7-bit groups,
// one every kTopsPerGroup tops from the film's first row; the scanner's head reads one group a
// sample.

#include "film/EdgeMarks.h"

#include <scannersim/FilmProfile.h>

#include <cstdint>
#include <vector>

namespace scannersim::film
{

class MagneticTrack
{
  public:
    // The scanner keeps 4096 samples of the track: one every 40 tops reaches past the last
    // picture of a 40-exposure film.
    static constexpr int kTopsPerGroup = 40;
    static constexpr int kCopies = 3;

    MagneticTrack(const FilmProfile& film, const std::vector<PictureSpan>& pictures);

    // The 7-bit group under the head at this many tops from the film's first row (0 off the film).
    std::uint8_t groupAt(double rel) const;
    // The record written for a picture: the track's format character, then its characters.
    const std::vector<std::uint8_t>& record(int pictureIndex) const;

  private:
    void write(std::size_t firstGroup, std::size_t lastGroup, const std::vector<std::uint8_t>& record);

    std::vector<std::uint8_t> m_groups;
    std::vector<std::vector<std::uint8_t>> m_records; // by frame index
};

} // namespace scannersim::film
