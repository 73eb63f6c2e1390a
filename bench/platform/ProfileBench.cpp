#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

constexpr int kSections = 20;
constexpr int kKeysPerSection = 25;

struct Key
{
    std::string section;
    std::string key;
};

// A settings file of about 30 KB: 20 sections of 25 keys, values of typical length.
class SettingsFile
{
  public:
    SettingsFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tqbench.XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_folder = pattern;
        m_path = (m_folder / "Parametres.ini").string();
        std::ofstream out(m_path, std::ios::binary);
        char line[128];
        for (int s = 0; s < kSections; ++s)
        {
            std::string section = "Section_Parametres_" + std::to_string(s);
            out << "[" << section << "]\r\n";
            for (int k = 0; k < kKeysPerSection; ++k)
            {
                std::string key = "Cle_Reglage_" + std::to_string(k);
                std::snprintf(line, sizeof line, "%s = %d,%d,%d ; valeur %08d de reglage\r\n", key.c_str(),
                              s * 7, k * 13, s * k, s * 1000 + k);
                out << line;
                m_keys.push_back({section, key});
            }
            out << "\r\n";
        }
        out.close();
        m_bytes = std::filesystem::file_size(m_path);
        // Written well before it is read, as settings files are.
        std::filesystem::last_write_time(m_path,
                                         std::filesystem::last_write_time(m_path) - std::chrono::seconds(10));
    }
    ~SettingsFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    const std::string& path() const { return m_path; }
    const std::vector<Key>& keys() const { return m_keys; }
    std::uintmax_t bytes() const { return m_bytes; }

  private:
    std::filesystem::path m_folder;
    std::string m_path;
    std::vector<Key> m_keys;
    std::uintmax_t m_bytes = 0;
};

void read_all(const SettingsFile& file, benchmark::State& state)
{
    char buffer[100];
    for (const auto& key : file.keys())
    {
        DWORD n = GetPrivateProfileStringA(key.section.c_str(), key.key.c_str(), "@@@@@", buffer,
                                           sizeof buffer, file.path().c_str());
        benchmark::DoNotOptimize(n);
        if (buffer[0] == '@')
            state.SkipWithError("key not found");
    }
}

// Steady state: the file is parsed once and each read checks it is unchanged.
void BM_Read500KeysWin32(benchmark::State& state)
{
    SettingsFile file;
    for (auto _ : state)
        read_all(file, state);
    state.counters["file_bytes"] = static_cast<double>(file.bytes());
    state.counters["keys"] = static_cast<double>(file.keys().size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(file.keys().size()));
}
BENCHMARK(BM_Read500KeysWin32)->Unit(benchmark::kMicrosecond);

// The first load after the file changed: parse included.
void BM_Read500KeysWin32FirstLoad(benchmark::State& state)
{
    SettingsFile file;
    for (auto _ : state)
    {
        platform::profile_flush(file.path());
        read_all(file, state);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(file.keys().size()));
}
BENCHMARK(BM_Read500KeysWin32FirstLoad)->Unit(benchmark::kMicrosecond);

// Right after a write (as when settings are saved, then read back): the file is
// fresh, so each read also compares the bytes on disk with the cached copy.
void BM_Write1Read500KeysWin32(benchmark::State& state)
{
    SettingsFile file;
    int round = 0;
    for (auto _ : state)
    {
        std::string value = std::to_string(++round);
        WritePrivateProfileStringA("Section_Parametres_0", "Cle_Reglage_0", value.c_str(),
                                   file.path().c_str());
        read_all(file, state);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(file.keys().size()));
}
BENCHMARK(BM_Write1Read500KeysWin32)->Unit(benchmark::kMicrosecond);

} // namespace
