/*
 * Checks that split_rows hands out every row exactly once, reuses its threads between passes, and
 * finishes when calls are nested or made from several threads. A Passage serves as the work: each
 * slice calls it with its range, and it counts the rows and notes the thread. Its counts are read
 * only after split_rows has returned or the calling threads are joined.
 */
#include "platform/row_slices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// How often each row was worked, and by which threads.
struct Passage
{
    // Atomic, so that a row wrongly given to two threads at once shows up as a count of 2 instead
    // of a data race.
    std::vector<std::atomic<int>> fois;
    std::mutex verrou;
    std::set<pid_t> threads; // kernel thread ids: a new thread never takes an id just freed

    explicit Passage(std::uint32_t rows) : fois(rows) {}

    // The range is half open: end itself belongs to the next slice.
    void operator()(std::uint32_t first, std::uint32_t end)
    {
        for (std::uint32_t r = first; r < end; ++r)
            ++fois[r];
        // The counts need no lock, but inserting into the set does, as slices may finish together.
        std::lock_guard lock(verrou);
        threads.insert(::gettid());
    }

    bool ChaqueLigneUneFois() const
    {
        for (const auto& f : fois)
            if (f.load() != 1)
                return false;
        return true;
    }
};

} // namespace

TEST(RowSlices, EveryRowIsWorkedOnceWhateverTheCut)
{
    struct Cas
    {
        std::uint32_t rows;
        std::uint32_t minRows;
    };
    // The cases cover no rows at all, fewer rows than the minimum (15 under 16), a count that does
    // not divide evenly (1001 is 62 * 16 + 9) and a minimum of 0.
    for (const Cas cas : {Cas{0, 16}, Cas{1, 16}, Cas{15, 16}, Cas{64, 16}, Cas{1001, 16}, Cas{4032, 256},
                          Cas{100, 0}, Cas{7, 1}})
    {
        Passage passage(cas.rows);
        platform::split_rows(cas.rows, cas.minRows, [&](std::uint32_t a, std::uint32_t b) { passage(a, b); });
        EXPECT_TRUE(passage.ChaqueLigneUneFois()) << cas.rows << " rows by " << cas.minRows;
    }
}

TEST(RowSlices, PassesKeepTheirThreadsFromOneToTheNext)
{
    std::set<pid_t> vus;
    for (int passe = 0; passe < 20; ++passe)
    {
        Passage passage(4096);
        platform::split_rows(4096, 16, [&](std::uint32_t a, std::uint32_t b) { passage(a, b); });
        EXPECT_TRUE(passage.ChaqueLigneUneFois());
        // Ids are gathered over all passes: if each pass started fresh threads, the set would
        // outgrow the limit below.
        vus.insert(passage.threads.begin(), passage.threads.end());
    }
    // The calling thread and at most three others, however many passes.
    EXPECT_LE(vus.size(), 4u);
}

TEST(RowSlices, PassesFromSlicesAndFromSeveralThreadsAtOnceAllEnd)
{
    // A slice that splits rows of its own, while other threads split theirs: whoever finds the row
    // threads busy starts threads of its own.
    constexpr int APPELANTS = 3;
    // Twelve inner passages: up to four outer slices for each of the three callers.
    std::vector<std::unique_ptr<Passage>> internes;
    for (int i = 0; i < APPELANTS * 4; ++i)
        internes.push_back(std::make_unique<Passage>(512));
    std::atomic<int> suivant{0};
    std::vector<std::unique_ptr<Passage>> externes;
    for (int i = 0; i < APPELANTS; ++i)
        externes.push_back(std::make_unique<Passage>(1024));
    std::vector<std::thread> appelants;
    for (int i = 0; i < APPELANTS; ++i)
        appelants.emplace_back(
            [&, i]
            {
                platform::split_rows(1024, 16,
                                     [&](std::uint32_t a, std::uint32_t b)
                                     {
                                         (*externes[static_cast<std::size_t>(i)])(a, b);
                                         // The atomic increment gives each outer slice a passage
                                         // of its own; sharing one would count its rows twice.
                                         Passage& interne = *internes[static_cast<std::size_t>(suivant++)];
                                         platform::split_rows(512, 16,
                                                              [&](std::uint32_t c, std::uint32_t d)
                                                              { interne(c, d); });
                                     });
            });
    for (std::thread& t : appelants)
        t.join();
    for (const auto& p : externes)
        EXPECT_TRUE(p->ChaqueLigneUneFois());
    // Only the passages handed out are checked, since the unused ones still have counts of 0.
    for (int i = 0; i < suivant.load(); ++i)
        EXPECT_TRUE(internes[static_cast<std::size_t>(i)]->ChaqueLigneUneFois());
}
