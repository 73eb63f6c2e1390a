#include "fuzz_input.h"

#include "carriers/PasseVue.h"
#include "scanner/GestionDonnees.h"
#include "scanner/VecteurDonneesCodeur.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <string>

// The driver's hand-edited files as the scanner object loads them: the settings file, the constants
// file and a carrier's encoder calibration table, one of them from the input and the others as shipped;
// then the values that the loading derives (line windows moved by the centring, the frame offset table,
// the encoder table) are used and the settings saved back.
namespace
{

const char* const FICHIERS[] = {"tq4400data.ini", "Constantes/tq4400data.cst", "Cod135.ini",
                                "CodMountedSlide.ini"};

void Utilise(CGestionDonnees& donnees, FuzzInput& in)
{
    for (int masque : {1, 2, 4, 8})
        for (int type = 0; type < 4; ++type)
        {
            const TimingsCCD t = donnees.Donne_TimingsCCD(masque, type);
            const ParamDMA dma = donnees.Donne_ParamDMA(masque, type);
            const std::uint64_t octets =
                std::uint64_t(dma.dwNbBlocs) * dma.dwTaille + t.dwHBlankF - t.dwHBlankD;
            (void)octets;
            (void)donnees.Donne_NbLignes(masque, type);
        }
    const int centrage = static_cast<int>(in.take<std::int16_t>());
    donnees.Affecte_CentrageVertical135(centrage);
    donnees.Affecte_CentrageVerticalAps(-centrage);
    for (int i = -1; i <= 40; ++i)
        (void)donnees.Donne_ValeurTable40(i, 40);
    (void)donnees.Donne_FilmLevelPercentAps();
    (void)donnees.Donne_MillivoltsPositif();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempRoot racine("tqfuzz_driver");
    const std::filesystem::path dossier = racine.path() / "Tq4400";
    std::filesystem::copy(std::filesystem::path(TQ_SOURCE_DIR) / "data" / "Tq4400", dossier,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    FuzzInput in(data, size);
    const char* fichier = FICHIERS[in.takeInRange(0, std::size(FICHIERS) - 1)];
    const std::uint16_t suiteEssais = in.take<std::uint16_t>();
    const auto contenu = in.takeBytes(in.take<std::uint16_t>());
    testsupport::write_file(dossier / fichier,
                            std::string_view(reinterpret_cast<const char*>(contenu.data()), contenu.size()));
    {
        CGestionDonnees donnees(nullptr, (dossier / "Constantes/tq4400data.cst").string(),
                                (dossier / "tq4400data.ini").string(), true);
        Utilise(donnees, in);
    }
    for (int type : {0, 3})
    {
        CVecteurDonneesCodeur codeur(type);
        codeur.ChargeTable();
        for (int position = -2; position < 502; position += 1 + suiteEssais % 7)
            (void)codeur.Donne_ValeurTable(position);
    }
    return 0;
}
