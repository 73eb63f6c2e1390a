/*
 * Unpacks 32-bit prescan words into one buffer of three consecutive planes, red, green, then blue.
 */
#include "ConversionOrbel.h"

#include "TraceOrbel.h"

std::shared_ptr<std::vector<std::uint16_t>> ConvertirRawFormatOrbelPlanar(const void* pixels, int width,
                                                                          int height)
{
    if (!pixels || width < 0 || height < 0)
    {
        TraceOrbel("***ERREUR*** ORBEL ConvertirRawFormatOrbelPlanar: Buffer Source inférieur à la taille "
                   "spécifiée.",
                   3);
        return nullptr;
    }
    // Widened before multiplying, so the product is not computed in int.
    const std::size_t plan = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    auto plans = std::make_shared<std::vector<std::uint16_t>>(3 * plan);
    const auto* mots = static_cast<const std::uint32_t*>(pixels);
    std::uint16_t* rouge = plans->data();
    std::uint16_t* vert = rouge + plan;
    std::uint16_t* bleu = vert + plan;
    for (std::size_t i = 0; i < plan; ++i)
    {
        const std::uint32_t p = mots[i];
        // Times 4 the largest codes still fit 16 bits: 1023 becomes 4092 and a blue 4095 becomes
        // 16380. The word 0x00801002 holds the codes 2, 1 and 2 and gives 8, 4 and 8.
        rouge[i] = static_cast<std::uint16_t>((p >> 22) * 4);
        vert[i] = static_cast<std::uint16_t>(((p >> 12) & 0x3FF) * 4);
        bleu[i] = static_cast<std::uint16_t>((p & 0xFFF) * 4);
    }
    return plans;
}
