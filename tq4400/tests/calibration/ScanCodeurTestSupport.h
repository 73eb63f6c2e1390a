#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// The four files of an encoder calibration scan, made up from a film of zones along its length:
// plain zones of one level, and perforation zones where each period is low, then high for its last
// five lines. Lines come every 1000 ticks and encoder tops every 2000 (one code every two lines);
// the IR line sees what the RGB line saw `decalage` codes earlier (later when the encoder runs
// backward, as for APS and slides). Time stamps are 24-bit counters starting at `debut`.
struct SScanCodeur
{
    struct SZone
    {
        int lignes = 0;
        unsigned niveau = 0;       // plain zone
        std::vector<int> periodes; // perforation zone: line periods, used in turn
    };

    int typePasseVue = 0;
    int masque = 1;
    int pixels = 1000;
    double decalage = 403;
    bool arriere = false;
    std::uint32_t debut = 1000;
    int premierCode = 0;
    int nbTops = -1;     // all the scan long
    unsigned bas = 1100; // no window mean falls on the band's edge
    unsigned haut = 3000;
    std::vector<SZone> zones = Film135();

    // Leader, three views of 3000 lines with a perforation every 15 lines, and a trailer; both ends
    // longer than the IR line's lag.
    static std::vector<SZone> Film135()
    {
        const SZone vue{3000, 0, {15}};
        const SZone entre{300, 3000, {}};
        return {{1500, 3000, {}}, vue, entre, vue, entre, vue, {1500, 3000, {}}};
    }

    int NbLignes() const
    {
        int n = 0;
        for (const SZone& z : zones)
            n += z.lignes;
        return n;
    }

    unsigned Niveau(int ligne) const
    {
        ligne = std::max(0, std::min(ligne, NbLignes() - 1));
        for (const SZone& z : zones)
        {
            if (ligne >= z.lignes)
            {
                ligne -= z.lignes;
                continue;
            }
            if (z.periodes.empty())
                return z.niveau;
            for (std::size_t k = 0;; k = (k + 1) % z.periodes.size())
            {
                if (ligne < z.periodes[k])
                    return ligne >= z.periodes[k] - 5 ? haut : bas;
                ligne -= z.periodes[k];
            }
        }
        return haut;
    }

    void Ecrit(const std::filesystem::path& dossier) const
    {
        const int n = NbLignes();
        const int decalageLignes = static_cast<int>(std::lround(decalage * 2)) * (arriere ? -1 : 1);
        auto temps = [&](long long t) { return static_cast<int>((debut + t) & 0xFFFFFF); };
        std::FILE* f = std::fopen((dossier / "CalCod_rgb.txt").c_str(), "w");
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%10d\tts:%10d\tsum:%10d\n", i, temps(1000LL * i),
                         static_cast<int>(Niveau(i)) * pixels);
        std::fclose(f);
        f = std::fopen((dossier / "CalCod_ir.txt").c_str(), "w");
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%10d\tts:%10d\tsum:%10d\n", i, temps(1000LL * i),
                         static_cast<int>(Niveau(i - decalageLignes)) * pixels);
        std::fclose(f);
        f = std::fopen((dossier / "CalCod_tops.txt").c_str(), "w");
        const int tops = nbTops >= 0 ? nbTops : n / 2;
        for (int k = 0; k < tops; ++k)
        {
            const int code = ((premierCode + (arriere ? -k : k)) % 500 + 500) % 500;
            std::fprintf(f, "%10d\tcod:%10d\ttm:%10d\n", k, code, temps(2000LL * k + 500));
        }
        std::fclose(f);
        f = std::fopen((dossier / "CalCod_Infos.txt").c_str(), "w");
        std::fprintf(f, "%d\n%d\n%d\n", pixels, typePasseVue, masque);
        std::fclose(f);
    }
};
