// The magnetic block of an APS prescan, read straight from the simulator: cut per picture over the
// motor range the driver uses, its copies of each frame's record decode through filmmag to the
// camera values the film's profile wrote.
#include "FilmReading.h"

#include <scannersim/FilmProfile.h>

#include <filmmag/LectureAps.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{

using namespace simtest;

struct Sample
{
    std::uint8_t head;
    std::int32_t motor;
};

// The head bytes read between two motor positions, one sample before and five after, behind the
// block's first byte (as the driver cuts a picture out of the block).
std::vector<std::uint8_t> Cut(const std::vector<Sample>& samples, std::int32_t first, std::int32_t last)
{
    std::vector<std::uint8_t> raw{samples[0].head};
    std::size_t c = 1;
    while (c < samples.size() && samples[c].motor < first)
        ++c;
    c = std::max<std::size_t>(c, 2) - 1;
    std::size_t e = c;
    while (e < samples.size() && samples[e].motor <= last)
        ++e;
    e = std::min(e + 5, samples.size());
    for (std::size_t i = c; i < e && raw.size() < 256; ++i)
        raw.push_back(samples[i].head);
    return raw;
}

// The copies between 0x02 0x83 and 0x04 0x85 in the 7-bit stream of the head bytes.
std::vector<std::vector<std::uint8_t>> Copies(const std::vector<std::uint8_t>& raw)
{
    std::vector<bool> bits;
    for (std::uint8_t byte : raw)
        for (int bit = 6; bit >= 0; --bit)
            bits.push_back((byte >> bit) & 1);
    auto byteAt = [&](std::size_t at)
    {
        int value = 0;
        for (std::size_t k = 0; k < 8; ++k)
            value = value << 1 | (at + k < bits.size() && bits[at + k]);
        return value;
    };
    std::vector<std::vector<std::uint8_t>> copies;
    for (std::size_t at = 0; at + 32 <= bits.size(); ++at)
    {
        if (byteAt(at) != 0x02 || byteAt(at + 8) != 0x83)
            continue;
        std::vector<std::uint8_t> copy;
        std::size_t k = at + 16;
        for (; k + 16 <= bits.size() && !(byteAt(k) == 0x04 && byteAt(k + 8) == 0x85); k += 8)
            copy.push_back(std::uint8_t(byteAt(k)));
        if (k + 16 <= bits.size() && copy.size() <= 64)
            copies.push_back(copy);
        at = k;
    }
    return copies;
}

TEST(MagneticTest, EachPicturesRecordDecodesToTheFilmsCameraValues)
{
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    scannersim::FilmProfile film;
    std::string error;
    ASSERT_TRUE(scannersim::LoadFilmProfile(
        std::filesystem::path(source ? source : ".") / "data" / "sim" / "aps-25.film", film, error))
        << error;
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    Harness h(profile);
    h.sim->LoadFilm(film);
    LightOn(h);
    LoadLut(h, Lut::Log);
    Acquisition prescan;
    const double pitch = film.frameLength + film.gap;
    prescan.rgbEnd = std::int32_t(film.leader + 5 * pitch) / 8 * 8;
    Acquire(h, prescan);

    std::vector<std::uint8_t> block(32768);
    ASSERT_EQ(h.Status(0x50, 0, 0, block), 0u);
    std::vector<Sample> samples;
    for (std::size_t n = 0; n < 4096; ++n)
        samples.push_back({block[8 * n + 1], std::int32_t(Le32(&block[8 * n + 4]))});

    for (int frame = 0; frame < 4; ++frame)
    {
        const auto beginRow = std::int32_t((film.leader + frame * pitch) / 8);
        const auto endRow = std::int32_t((film.leader + frame * pitch + film.frameLength) / 8);
        const auto copies = Copies(Cut(samples, 8 * beginRow - 4400, 8 * endRow - 3600));
        ASSERT_EQ(copies.size(), 3u) << "frame " << frame;
        EXPECT_EQ(copies[0], copies[1]);
        EXPECT_EQ(copies[0], copies[2]);

        // As the driver hands a copy on: 64 bytes, zero behind the record, on the first track.
        std::vector<std::uint8_t> record(copies[0]);
        record.resize(64, 0);
        CLectureAps reader;
        reader.AjouterDatasTrack(SRawDataAps(record.data(), 64), SRawDataAps(nullptr, 0), 0);
        ASSERT_TRUE(reader.LireDatasTrack()) << "frame " << frame;
        const int format = film.printFormats[std::size_t(frame) % film.printFormats.size()];
        EXPECT_EQ(reader.Donne_Cadrage(), format) << "frame " << frame;
        CDateHeure date;
        ASSERT_TRUE(reader.Donne_Date(date));
        EXPECT_EQ(date.Donne_Annee(), 1900 + film.date[0]);
        EXPECT_EQ(date.Donne_Mois(), film.date[1]);
        EXPECT_EQ(date.Donne_Jour(), film.date[2]);
        EXPECT_EQ(date.Donne_Heure(), film.date[3]);
        EXPECT_EQ(date.Donne_Minute(), film.date[4] + frame);
        delete reader.Donne_pRawFrame();
        delete reader.Donne_pProcessedFrame();
    }
}

} // namespace
