#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "acquisition/ParLignes.h"
#include "giainterface/GIAInterface.h"

// The smallest analysis a scan renders through: its information word 2 is 0 (the driver writes the
// JPEG), and its rendering writes each 16-bit sample >> 4 (at most 255) into the 24-bit bitmap,
// blue, green, red, rows in memory order. It can write the file itself or refuse to render.
struct AnalyseRenduTest
{
    AnalyseRenduTest()
    {
        gia.pContext = this;
        gia.cbOpenOrder = [](void*, GIAOpenOrderParam*) { return true; };
        gia.cbGetAnalysisInfo = &Info;
        gia.cbRenderScan = &Rendu;
    }

    static std::uint8_t Octet(std::uint16_t echantillon)
    {
        return static_cast<std::uint8_t>(std::min(echantillon >> 4, 255));
    }

    static bool Info(void* contexte, GIAAnalysisInfo* info)
    {
        *info = GIAAnalysisInfo{};
        info->nRendersScanToFile = static_cast<AnalyseRenduTest*>(contexte)->ecritFichier ? 1 : 0;
        return true;
    }

    static bool Rendu(void* contexte, int index, ALGImage* scan, GIAScanRenderParam* param, ALGImage* sortie,
                      GIAScanRenderInfo* info)
    {
        auto& analyse = *static_cast<AnalyseRenduTest*>(contexte);
        ++analyse.rendus;
        if (analyse.surRendu)
            analyse.surRendu(index);
        if (analyse.refuse || !scan || !scan->pPixels)
            return false;
        if (!sortie)
        {
            std::snprintf(info->szOutput, sizeof(info->szOutput), "%s", param->szDestination);
            return true;
        }
        const auto* plans = static_cast<const std::uint16_t*>(scan->pPixels);
        const std::size_t plan = static_cast<std::size_t>(scan->nWidth) * scan->nHeight;
        const std::uint32_t largeur = std::min(sortie->nWidth, scan->nWidth);
        // Each row alone, as a scan's rendering goes: split among threads.
        ParLignes(static_cast<int>(std::min(sortie->nHeight, scan->nHeight)),
                  [&](int premiere, int fin)
                  {
                      for (int y = premiere; y < fin; ++y)
                      {
                          const std::size_t debut = static_cast<std::size_t>(y) * scan->nWidth;
                          const std::uint16_t* rouge = plans + debut;
                          const std::uint16_t* vert = plans + plan + debut;
                          const std::uint16_t* bleu = plans + 2 * plan + debut;
                          auto* ligne = static_cast<std::uint8_t*>(sortie->pPixels) +
                                        static_cast<std::size_t>(y) * sortie->nBytesPerRow;
                          for (std::uint32_t x = 0; x < largeur; ++x)
                          {
                              ligne[3 * x] = Octet(bleu[x]);
                              ligne[3 * x + 1] = Octet(vert[x]);
                              ligne[3 * x + 2] = Octet(rouge[x]);
                          }
                      }
                  });
        return true;
    }

    _GIAInterface gia{};
    bool ecritFichier = false;
    bool refuse = false;
    std::atomic<int> rendus{0};
    // Called on the treatment thread as a photo's rendering starts, with the photo's index.
    std::function<void(int)> surRendu;
};
