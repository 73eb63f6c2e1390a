/*
 * Builds inputs that pair one of three analysis settings files, chosen by an index, with a small
 * fixed order. The shipped files give well-formed text, while short handwritten ones give
 * out-of-range numbers, nan, infinities and a cut-off line. Each goes through one layout helper,
 * and the writer is handed over by a static registration object.
 */
#include "seed_writer.h"

#include <filesystem>

namespace
{

// The file's index and text, then a 135 negative order of two photos with a grey ramp.
Bytes seed(std::uint8_t fichier, const Bytes& contenu, std::uint8_t media = 0, std::uint8_t document = 0)
{
    Bytes bytes = {fichier};
    // The length takes 16 bits and precedes the text, so the text has to stay within 65535 bytes
    // for the order bytes after it to be found.
    append_value(bytes, static_cast<std::uint16_t>(contenu.size()));
    append(bytes, contenu);
    append(bytes, Bytes{media, document, 1});
    Bytes niveaux;
    // The ramp runs from 40 to 40 + 95 * 2 = 230, so no level wraps in a byte.
    for (int i = 0; i < 96; ++i)
        niveaux.push_back(static_cast<std::uint8_t>(40 + i * 2));
    append_value(bytes, static_cast<std::uint16_t>(niveaux.size()));
    append(bytes, niveaux);
    return bytes;
}

Bytes texte(const std::string& t)
{
    return Bytes(t.begin(), t.end());
}

// The shipped files, and files a technician could leave behind.
void write_analysis_seeds(SeedSink& sink)
{
    const std::filesystem::path livre =
        std::filesystem::path(TQ_SOURCE_DIR) / "data" / "Constantes" / "AnalysisParams";
    const char* const fichiers[] = {"AutoBalance.cst", "Ae.cst", "Boundary.cst"};
    // The loop counter is both the array position and the index byte in the seed, so the order of
    // names matters: 0 is AutoBalance.cst, 1 Ae.cst, 2 Boundary.cst. The handwritten texts below
    // use the same numbers.
    for (std::uint8_t i = 0; i < 3; ++i)
    {
        Bytes contenu = file_bytes(livre / fichiers[i]);
        contenu.resize(std::min<std::size_t>(contenu.size(), 60000));
        sink.add(std::string("shipped_") + fichiers[i], seed(i, contenu));
    }
    sink.add("slides_and_positives", seed(0, file_bytes(livre / fichiers[0]), 1, 3));
    sink.add(
        "combination_out_of_range",
        seed(0, texte("[FilmType0]\nMediaType0=99\nMediaType1=-2147483648\n[FilmType7]\nMediaType0=1\n")));
    sink.add("absurd_exposure",
             seed(1, texte("[Settings]\nDENSITE_CIBLE=nan\nS1_PHOTO=1e30\nPOURCENT_HAUT_ECRETE=2147483647\n"
                           "ECRETAGE_ANALYSE_COULEUR_BAS=-inf\nTAILLE_LIM_ILOT=-2147483648\n"
                           "[RGBLut]\nRGB0=99999,-1,nan\n")));
    sink.add(
        "boundary_truncated",
        seed(2, texte("[BOUNDARY_PHOTO0]\nPCMIN=1e308\nPCMAX=-nan\nLIMIT0=4e9\n[BOUNDARY_FILM1]\nPCMIN=")));
}

const SeedRegistration registration("analysis_files", write_analysis_seeds);

} // namespace
