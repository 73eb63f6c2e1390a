#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "acquisition/PagesEnPlace.h"

namespace
{

// The pages of [debut, debut + octets) not in memory.
std::size_t PagesAbsentes(void* debut, std::size_t octets)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> presentes((octets + page - 1) / page);
    if (mincore(debut, octets, presentes.data()) != 0)
        return presentes.size();
    std::size_t absentes = 0;
    for (const unsigned char p : presentes)
        absentes += (p & 1) ? 0 : 1;
    return absentes;
}

} // namespace

// A large fresh block has every whole page in memory before anything is written to it, holding zeros;
// a small block is left to its first writes.
TEST(PagesEnPlace, ALargeFreshBlockHasItsPagesInPlaceBeforeItsFirstWrite)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t OCTETS = 6 * 1024 * 1024;
    void* bloc = mmap(nullptr, OCTETS, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(bloc, MAP_FAILED);
    // Pages of their own size, whatever the system's huge-page setting.
    madvise(bloc, OCTETS, MADV_NOHUGEPAGE);
    ASSERT_EQ(PagesAbsentes(bloc, OCTETS), OCTETS / page);
    // A range that starts and ends inside pages: only its whole pages.
    auto* octets = static_cast<unsigned char*>(bloc);
    if (!MetPagesEnPlace(octets + 100, OCTETS - 200))
    {
        munmap(bloc, OCTETS);
        GTEST_SKIP() << "the kernel cannot put pages in place ahead";
    }
    EXPECT_EQ(PagesAbsentes(octets + page, OCTETS - 2 * page), 0u);
    EXPECT_EQ(PagesAbsentes(octets, page), 1u);
    EXPECT_EQ(PagesAbsentes(octets + OCTETS - page, page), 1u);
    std::size_t nonNuls = 0;
    for (std::size_t i = page; i < OCTETS - page; ++i)
        nonNuls += octets[i] != 0;
    EXPECT_EQ(nonNuls, 0u);

    EXPECT_FALSE(MetPagesEnPlace(octets, page));
    EXPECT_EQ(PagesAbsentes(octets, page), 1u);
    munmap(bloc, OCTETS);
}
