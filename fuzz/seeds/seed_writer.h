#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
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
// The value's bytes with its padding 0: a copy of the whole object would carry whatever its padding
// held, and the seed would change from run to run.
template <class T, class... Member> void append_members(Bytes& to, const T& value, Member T::*... members)
{
    const std::size_t at = to.size();
    to.resize(at + sizeof(T), 0);
    const auto* base = reinterpret_cast<const std::uint8_t*>(&value);
    (...,
     [&](const auto& member)
     {
         const auto* bytes = reinterpret_cast<const std::uint8_t*>(&member);
         std::memcpy(to.data() + at + std::size_t(bytes - base), bytes, sizeof member);
     }(value.*members));
}
