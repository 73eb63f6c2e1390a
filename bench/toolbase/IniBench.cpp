// Loading a settings object: 500 typed keys read through CIni from a 30 KB
// file, as the parameter set does when the driver opens a scanner.
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

constexpr int NB_SECTIONS = 10;
constexpr int CLES_PAR_SECTION = 50;

// 10 sections of 50 keys with values padded so the file weighs about 30 KB;
// removed when the program ends.
struct FichierReglages
{
    FichierReglages()
    {
        std::ofstream out(chemin);
        for (int s = 0; s < NB_SECTIONS; ++s)
        {
            out << "[Section" << s << "]\n";
            for (int k = 0; k < CLES_PAR_SECTION; ++k)
                out << "Parametre_" << k << "=" << (s * 1000 + k)
                    << ".125000 ; reglage de la chaine d'acquisition\n";
        }
    }
    ~FichierReglages() { std::filesystem::remove(chemin); }

    const std::filesystem::path chemin =
        std::filesystem::temp_directory_path() / ("inibench_" + std::to_string(::getpid()) + ".ini");
};

std::string fichierReglages()
{
    static const FichierReglages fichier;
    return fichier.chemin.string();
}

void BM_CIniLecture500Cles(benchmark::State& state)
{
    const std::string fichier = fichierReglages();
    state.counters["octets"] = static_cast<double>(std::filesystem::file_size(fichier));
    for (auto _ : state)
    {
        CIniLecture ini(fichier.c_str());
        double somme = 0;
        for (int s = 0; s < NB_SECTIONS; ++s)
        {
            const std::string section = "Section" + std::to_string(s);
            for (int k = 0; k < CLES_PAR_SECTION; ++k)
            {
                double v = 0;
                ini.Echange(v, 0.0, ("Parametre_" + std::to_string(k)).c_str(), section.c_str());
                somme += v;
            }
        }
        benchmark::DoNotOptimize(somme);
    }
    state.SetItemsProcessed(state.iterations() * NB_SECTIONS * CLES_PAR_SECTION);
}
BENCHMARK(BM_CIniLecture500Cles)->Unit(benchmark::kMillisecond);

} // namespace
