#include "fuzz_input.h"

#include "algframe/ALGImage.h"
#include "autobalance/AnalysisManager.h"
#include "giainterface/GIAInterface.h"
#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

// The analysis parameter files a technician edits, as the analysis manager loads them: the combination
// table, the exposure constants and the boundary constants, one of them from the input and the others as
// shipped; then a film of small prescans is analysed and rendered through the driver's callback record,
// on the document and media the input names.
namespace
{

const char* const FICHIERS[] = {"AutoBalance.cst", "Ae.cst", "Boundary.cst"};
constexpr int kLargeur = 48;
constexpr int kHauteur = 32;

// A prescan in the scanner's packed words, its levels taken from the input.
std::vector<std::uint32_t> Prescan(const std::vector<std::uint8_t>& niveaux, std::size_t decalage)
{
    std::vector<std::uint32_t> mots(static_cast<std::size_t>(kLargeur) * kHauteur);
    for (std::size_t i = 0; i < mots.size(); ++i)
    {
        const auto niveau = [&](std::size_t k)
        { return niveaux.empty() ? 512u : niveaux[(3 * i + k + decalage) % niveaux.size()] * 4u; };
        mots[i] = alg::packWord(niveau(0), niveau(1), niveau(2));
    }
    return mots;
}

// The descriptor of a prescan-sized image the driver hands over or gets back.
ALGImage Descripteur(std::uint32_t flags, std::uint32_t format, void* pixels, std::size_t octets, int canaux)
{
    ALGImage image{};
    image.dwFlags = flags;
    image.dwFormat = format;
    image.nWidth = kLargeur;
    image.nHeight = kHauteur;
    image.pPixels = pixels;
    image.nByteSize = static_cast<std::uint32_t>(octets);
    image.nChannels = static_cast<std::uint32_t>(canaux);
    return image;
}

void AnalyseUnFilm(_GIAInterface& gia, FuzzInput& in)
{
    GIAOpenOrderParam ordre{static_cast<std::int32_t>(in.takeInRange(0, 3)),
                            static_cast<std::int32_t>(in.takeInRange(0, 4))};
    if (!gia.cbOpenOrder(gia.pContext, &ordre))
        return;
    GIAOpenFilmParam film{};
    film.nPrescanWidth = kLargeur;
    film.nPrescanHeight = kHauteur;
    const int photos = static_cast<int>(in.takeInRange(1, 3));
    const std::vector<std::uint8_t> niveaux = in.takeBytes(in.takeInRange(0, 600));
    std::vector<std::vector<std::uint32_t>> prescans;
    for (int i = 0; i < photos; ++i)
        prescans.push_back(Prescan(niveaux, static_cast<std::size_t>(i) * 7));
    if (gia.cbOpenFilm(gia.pContext, &film))
    {
        for (std::vector<std::uint32_t>& mots : prescans)
        {
            ALGImage image = Descripteur(0x4F, ALG_FORMAT_PACKED30, mots.data(), mots.size() * 4, 0);
            GIAAddImageParam ajout{};
            gia.cbAddImage(gia.pContext, &image, &ajout);
        }
        GIACloseFilmParam fin{};
        GIAProcessAnalysis analyse{0, 0, 1};
        if (gia.cbCloseFilm(gia.pContext, &fin) && gia.cbProcessAnalysis(gia.pContext, &analyse))
        {
            const std::size_t pas = (kLargeur * 3 + 3) / 4 * 4;
            std::vector<unsigned char> octets(pas * kHauteur);
            for (int i = 0; i < photos; ++i)
            {
                ALGImage sortie = Descripteur(0xCF, ALG_FORMAT_BITMAP8, octets.data(), octets.size(), 3);
                GIAPrescanRenderParam rendu{};
                rendu.nRender = 1;
                gia.cbRenderPrescan(gia.pContext, i, &rendu, &sortie);
                GIAPhotoInfo info{};
                gia.cbGetAnalysedPhotoInfo(gia.pContext, i, &info);
            }
        }
    }
    GIACloseOrderParam fermeture{};
    gia.cbCloseOrder(gia.pContext, &fermeture);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const testsupport::TempRoot racine("tqfuzz_analysis");
    const std::filesystem::path constantes = racine.path() / "Constantes";
    const std::filesystem::path parametres = racine.path() / "Parametres";
    std::filesystem::create_directories(parametres);
    std::filesystem::copy(
        std::filesystem::path(TQ_SOURCE_DIR) / "data" / "Constantes" / "AnalysisParams", constantes,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // A refused file is told to the operator: here the box only keeps the text.
    platform::MemoryMessageBox messages;
    const platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installee{
        &messages};
    FuzzInput in(data, size);
    const char* fichier = FICHIERS[in.takeInRange(0, std::size(FICHIERS) - 1)];
    const auto contenu = in.takeBytes(in.take<std::uint16_t>());
    testsupport::write_file(constantes / fichier,
                            std::string_view(reinterpret_cast<const char*>(contenu.data()), contenu.size()));
    CAnalysisManager manager;
    if (manager.Init(constantes.string(), parametres.string()) && manager.GetGestionnaireAnalyse()->Start())
    {
        _GIAInterface gia{};
        manager.GetAnalysisContext()->GetIAInterface(gia);
        AnalyseUnFilm(gia, in);
    }
    manager.UnInit();
    return 0;
}
