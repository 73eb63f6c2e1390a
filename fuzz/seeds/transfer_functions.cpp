/*
 * Builds seeds from three point functions, each saved to its own INI file in the scratch folder
 * and read back as bytes. A seed is the length-prefixed key text followed by that file.
 */
#include "seed_writer.h"

#include "toolbase/FonctionRGB_Base.h"

namespace
{

// Functions as CFonctionRGB_Base writes them: rising, falling and one point.
void write_function_seeds(SeedSink& sink)
{
    CFonctionRGB_Base rising;
    for (int i = 0; i <= 8; ++i)
        rising.AjoutePoint(i * 32.0, i * 30.0, i * 31.5, i * 29.25);
    CFonctionRGB_Base falling;
    falling.AjoutePoint(0.0, 4095.0, 4000.0, 3900.5);
    falling.AjoutePoint(1023.5, 12.0, 0.0, -3.0);
    CFonctionRGB_Base single;
    single.AjoutePoint(10.0, 20.0, 30.0, 40.0);
    int n = 0;
    for (CFonctionRGB_Base* function : {&rising, &falling, &single})
    {
        const auto file =
            (sink.scratch() / std::string("f").append(std::to_string(n)).append(".ini")).string();
        function->Sauvegarde_INI(file.c_str(), "Fonction", "P");
        // The same "P" that was passed to Sauvegarde_INI, so the seed's prefix matches its file.
        Bytes seed = text_prefix("P");
        append(seed, file_bytes(file));
        sink.add("function" + std::to_string(n++), seed);
    }
}

const SeedRegistration registration("transfer_functions", write_function_seeds);

} // namespace
