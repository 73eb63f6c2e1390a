#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Where one target's seeds go: each seed a small file of its corpus folder.
class SeedSink
{
  public:
    SeedSink(std::filesystem::path folder, std::filesystem::path scratch);
    void add(const std::string& name, const Bytes& bytes);
    void add(const std::string& name, const std::string& text);
    // A folder for the files a generator must write before the seed is read back.
    const std::filesystem::path& scratch() const { return m_scratch; }

  private:
    std::filesystem::path m_folder;
    std::filesystem::path m_scratch;
};

// Each target's seed file registers its writer under the target's name.
struct SeedRegistration
{
    SeedRegistration(const char* target, std::function<void(SeedSink&)> writer);
};

Bytes file_bytes(const std::filesystem::path& file);
// A length byte (as FuzzInput::takeText reads it for maxLength) and the text.
Bytes text_prefix(const std::string& text);
void append(Bytes& to, const Bytes& more);
template <class T> void append_value(Bytes& to, const T& value)
{
    const std::size_t at = to.size();
    to.resize(at + sizeof(T));
    std::memcpy(to.data() + at, &value, sizeof(T));
}

namespace seed_members
{

// Stands for any member in a trial initialisation: an aggregate takes as many braced ones as it has
// members (a braced one fills a whole member, an array or a record too).
struct AnyMember
{
    template <class U> operator U() const;
};

template <class T, std::size_t... I> constexpr bool takes(std::index_sequence<I...>)
{
    return requires
    {
        T{{(void(I), AnyMember{})}...};
    };
}

template <class T, std::size_t N = 0> constexpr std::size_t count()
{
    if constexpr (takes<T>(std::make_index_sequence<N + 1>{}))
        return count<T, N + 1>();
    else
        return N;
}

// Calls visit on every member of value in order. The bindings must name every member, so a count that
// missed one does not compile.
template <class T, class Visit> void for_each(const T& value, Visit visit)
{
    constexpr std::size_t members = count<T>();
    static_assert(members >= 1 && members <= 8, "a record of 1 to 8 members");
    if constexpr (members == 1)
    {
        const auto& [a] = value;
        visit(a);
    }
    else if constexpr (members == 2)
    {
        const auto& [a, b] = value;
        (visit(a), visit(b));
    }
    else if constexpr (members == 3)
    {
        const auto& [a, b, c] = value;
        (visit(a), visit(b), visit(c));
    }
    else if constexpr (members == 4)
    {
        const auto& [a, b, c, d] = value;
        (visit(a), visit(b), visit(c), visit(d));
    }
    else if constexpr (members == 5)
    {
        const auto& [a, b, c, d, e] = value;
        (visit(a), visit(b), visit(c), visit(d), visit(e));
    }
    else if constexpr (members == 6)
    {
        const auto& [a, b, c, d, e, f] = value;
        (visit(a), visit(b), visit(c), visit(d), visit(e), visit(f));
    }
    else if constexpr (members == 7)
    {
        const auto& [a, b, c, d, e, f, g] = value;
        (visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g));
    }
    else
    {
        const auto& [a, b, c, d, e, f, g, h] = value;
        (visit(a), visit(b), visit(c), visit(d), visit(e), visit(f), visit(g), visit(h));
    }
}

} // namespace seed_members

// The record's bytes with its padding 0: a copy of the whole object would carry whatever its padding
// held, and the seed would change from run to run. Every member is written, none to forget.
template <class T> void append_members(Bytes& to, const T& value)
{
    static_assert(std::is_aggregate_v<T> && std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
    const std::size_t at = to.size();
    to.resize(at + sizeof(T), 0);
    const auto* base = reinterpret_cast<const std::uint8_t*>(&value);
    seed_members::for_each(value,
                           [&](const auto& member)
                           {
                               const auto* bytes = reinterpret_cast<const std::uint8_t*>(&member);
                               std::memcpy(to.data() + at + std::size_t(bytes - base), bytes, sizeof member);
                           });
}
