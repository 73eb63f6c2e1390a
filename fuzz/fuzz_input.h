#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Takes typed values and byte runs off a fuzz input, front to back. Past the
// end every value reads as zero, so any input makes a complete call.
class FuzzInput
{
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    template <class T> T take()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        std::size_t n = std::min(sizeof(T), remaining());
        if (n > 0)
            std::memcpy(&value, m_data + m_used, n);
        m_used += n;
        return value;
    }

    bool takeBool() { return take<std::uint8_t>() & 1; }

    // A value in lo..hi (inclusive), from as few bytes as the range needs.
    std::uint32_t takeInRange(std::uint32_t lo, std::uint32_t hi)
    {
        const std::uint64_t span = std::uint64_t(hi) - lo + 1;
        std::uint64_t raw = span <= 0x100     ? take<std::uint8_t>()
                            : span <= 0x10000 ? take<std::uint16_t>()
                                              : take<std::uint32_t>();
        return static_cast<std::uint32_t>(lo + raw % span);
    }

    std::vector<std::uint8_t> takeBytes(std::size_t count)
    {
        count = std::min(count, remaining());
        std::vector<std::uint8_t> bytes(m_data + m_used, m_data + m_used + count);
        m_used += count;
        return bytes;
    }

    // A text of up to maxLength bytes, its length taken first.
    std::string takeText(std::size_t maxLength)
    {
        auto bytes = takeBytes(takeInRange(0, static_cast<std::uint32_t>(maxLength)));
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::uint8_t> rest() { return takeBytes(remaining()); }
    std::size_t remaining() const { return m_size - m_used; }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_used = 0;
};

// A finding: the target saw a broken promise, not just refused input.
[[noreturn]] inline void fuzz_finding(const char* what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}
