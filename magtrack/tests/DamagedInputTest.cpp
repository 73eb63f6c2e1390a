/*
 * Feeds random or altered input to the roll decoder and the title database and checks that they
 * come through it with an expected result. The track test decodes four random tracks per round and
 * encodes the raw frame again; the two database tests write a file into the fixture's folder, load
 * it and look up a title. Each test draws from a generator with a constant seed, so a failing
 * round can be repeated. An added or moved draw changes all the input after it.
 */
#include "MagtrackTestSupport.h"

#include "magtrack/MTRRoll.h"
#include "platform/seeded_random.h"

#include <fstream>

using namespace mtr_test;

namespace
{

// Tracks of random characters, with valid-looking blocks now and then, must decode
// without reading past their area, whatever they hold.
class DamagedInputTest : public WithTitleDatabase
{
};

Track RandomTrack(platform::SeededRandom& random)
{
    Track track;
    track.id = static_cast<uint8_t>(random.next());
    // Gives lengths from -5 to 134, so negative ones are tried too.
    track.length = static_cast<int32_t>(random.next() % 140) - 5;
    for (uint8_t& byte : track.data)
        byte = static_cast<uint8_t>(random.next());
    if (random.next() % 3 == 0)
    {
        // A correct block header so that the readers run on random data.
        static const uint8_t ids[] = {0x0C, 0x0B, 0x0A, 0x09, 0x0D, 0x06, 0x07,
                                      0x17, 0x19, 0x00, 0x01, 0x08, 0x18};
        // Drawn in statements of their own: a call's arguments come in no fixed order, and a seed must
        // give the same track whichever compiler built the test.
        const auto value = static_cast<uint8_t>(random.next() & 0x3F);
        const uint8_t id = ids[random.next() % std::size(ids)];
        auto block = FieldBlock(id, value);
        const size_t count = random.next() % 40;
        for (size_t i = 0; i < count; ++i)
            block.Char(static_cast<uint8_t>(random.next()));
        const auto bytes = block.Bytes();
        // The copy stops at the end of the track's data. The random length set above stays, so it
        // need not fit the block.
        std::copy_n(bytes.begin(), std::min(bytes.size(), sizeof(track.data)), track.data);
    }
    return track;
}

TEST_F(DamagedInputTest, RandomTracksDecodeSafely)
{
    platform::SeededRandom random(20261212, 0);
    for (int round = 0; round < 400; ++round)
    {
        // The two conditions run through all four combinations of the roll's arguments within the
        // first four rounds.
        MTRRoll roll(round % 2 == 0, round % 3 != 0);
        Data data;
        for (Track* track : {&data.C1, &data.C2, &data.P1, &data.P2})
            *track = RandomTrack(random);
        OpticalFrameDataIn optical;
        optical.par = static_cast<uint8_t>(random.next());
        Data* pData = &data;
        OpticalFrameDataIn* pOptical = &optical;
        const uint32_t result = roll.AddFrame(1 + round % 40, pData, pOptical);
        EXPECT_NE(0u, result);
        CMTR_ProcessedFrame* processed = nullptr;
        CMTR_RawFrame* raw = nullptr;
        // Both pointers start as null and may remain so: encoding is skipped without a raw frame,
        // and deleting null does nothing.
        roll.getProcessedFrame(1 + round % 40, processed);
        roll.getRawFrame(1 + round % 40, raw);
        if (raw)
        {
            Data again{};
            // Values decoded from damaged tracks now take the opposite way, so the writing side
            // meets them as well.
            roll.ProduceRawFrame(1, raw, again, nullptr);
            EXPECT_LE(again.C1.length, 4 * 99 * 16);
        }
        delete processed;
        delete raw;
    }
    char message[256];
    // Takes out messages until none is left.
    while (MTRRoll().GetNextError(message))
    {
    }
}

TEST_F(DamagedInputTest, RandomTitleDatabasesLoadSafely)
{
    platform::SeededRandom random(7, 0);
    const auto good = StandardDatabase().Bytes();
    for (int round = 0; round < 200; ++round)
    {
        auto bytes = good;
        // Changes one to four bytes; a position may be drawn twice, and the new byte may equal the
        // old one.
        const int changes = 1 + static_cast<int>(random.next() % 4);
        for (int i = 0; i < changes; ++i)
            bytes[random.next() % bytes.size()] = static_cast<uint8_t>(random.next());
        // Every fifth file is also cut to a random shorter length, which may be zero.
        if (round % 5 == 0)
            bytes.resize(random.next() % bytes.size());
        const auto file = m_folder.path() / "damaged.dat";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        CMTRTitleDatabase db;
        const int result = db.Load(file.string().c_str());
        EXPECT_TRUE(result == 0 || result == MLER_FILE_CORRUPTED) << result;
        std::u16string first;
        std::u16string second;
        // The lookup runs even after a refused load; what counts here is that the text stays
        // within its limit.
        db.LookupTitle(1, 5, first, second);
        EXPECT_LE(first.size(), CMTRTitleDatabase::MAX_TEXT);
    }
}

TEST_F(DamagedInputTest, RandomRecordsWithAGoodSumLoadSafely)
{
    platform::SeededRandom random(11, 0);
    static const uint16_t tags[] = {0xFFF6, 0xFFF5, 0xFFF4, 0, 1, 0x41};
    for (int round = 0; round < 300; ++round)
    {
        TitleDbWriter writer = StandardDatabase();
        std::vector<uint16_t> words;
        const size_t count = random.next() % 300;
        // About a third of the words come from the tag list, far more often than random 16-bit
        // values would hit them.
        for (size_t i = 0; i < count; ++i)
            words.push_back(random.next() % 3 == 0 ? tags[random.next() % std::size(tags)]
                                                   : static_cast<uint16_t>(random.next()));
        writer.AddWords(words);
        const auto file = m_folder.path() / "walk.dat";
        writer.Write(file);
        CMTRTitleDatabase db;
        const int result = db.Load(file.string().c_str());
        EXPECT_TRUE(result == 0 || result == MLER_FILE_CORRUPTED) << result;
        std::u16string first;
        std::u16string second;
        // Stricter than the test above: the lookup has to succeed whichever of the two results
        // Load gave.
        EXPECT_EQ(0, db.LookupTitle(1, 5, first, second));
        std::u16string text;
        bool end = false;
        const uint8_t bytes[] = {65, 14, 66};
        // The result is not checked; the call only has to return for any set number from 0 to 19.
        db.Decode(static_cast<uint32_t>(random.next() % 20), bytes, 3, text, end);
    }
}

} // namespace
