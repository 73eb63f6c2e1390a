// A film of 24 photos of 2.4 MB burnt through the disc writer's burner (its
// disc checks, image and burn, as its burn thread runs them) onto a
// pseudo-drive that sets no pace, beside xorriso writing the same folder with
// "xorriso -outdev stdio:FILE -joliet on -map DIR /" in the same run.
#include "discwriter/Discwriter.h"
#include "discwriter/Graveur.h"
#include "discwriter/ListeObjetsGravure.h"

#include "burntest/DiscImage.h"

#include "toolbase/Repertoire.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kPhotos = 24;
constexpr std::size_t kPhotoSize = 2400 * 1000;

namespace fs = std::filesystem;

// The film and the image files, in a folder of their own removed when the program ends.
struct Film
{
    Film()
    {
        // Noise, as compressed photos are: nothing in the way shortens the copy.
        std::string bytes(kPhotoSize, '\0');
        unsigned seed = 1;
        for (int i = 1; i <= kPhotos; ++i)
        {
            for (char& c : bytes)
                c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
            testsupport::write_file(source / ("Photo " + std::to_string(100 + i).substr(1) + ".jpg"), bytes);
        }
    }
    ~Film() { fs::remove_all(root); }

    const fs::path root = fs::temp_directory_path() / ("graveurbench_" + std::to_string(::getpid()));
    const fs::path source = root / "Pellicule 135 n°7";
    const double bytes = static_cast<double>(kPhotos) * kPhotoSize;
};

const Film& film()
{
    static const Film instance;
    return instance;
}

// The operator's answers: every disc question goes on.
void go_on(CInfosGravure* infos)
{
    if (infos->EstDialogueNecessaire())
        infos->Affecte_eComportement(COMPORTEMENT_CONTINUE);
}

bool burn_film(const Film& f)
{
    CGraveur* graveur = Discwriter_SelectCDWriter(0, CGraveur::TYPE_REPERTOIRE_NOMME, false, "");
    if (!graveur)
        return false;
    graveur->EnregistrerFonctionAvancement(&go_on);
    graveur->Affecte_bMultiSession(true);
    graveur->Affecte_IdentifiantCD("BENCH");
    // Speed 0: the pseudo-drive's own, which sets no pace.
    graveur->Affecte_Speed(0);
    CListeObjetsGravure liste;
    liste.AjouteRepertoire(new CRepertoire(f.source.string()));
    if (graveur->VerifierPresenceCD())
        graveur->LockMedium();
    graveur->AjouteListeRepertoires(&liste, nullptr);
    const bool burnt = graveur->VerifierCD() && graveur->LanceGravure();
    graveur->UnlockMedium();
    Discwriter_UnInit(graveur);
    return burnt;
}

void BM_GraveurOntoUnpacedPseudoDrive(benchmark::State& state)
{
    const Film& f = film();
    const std::string image = (f.root / "graveur.iso").string();
    testsupport::ScopedEnv drive("TQ4400_BURN_DRIVES", burntest::pseudo_drive_setting(image, ",speed=0"));
    for (auto _ : state)
    {
        fs::remove(image);
        if (!burn_film(f))
            state.SkipWithError("the burn failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

void BM_XorrisoMap(benchmark::State& state)
{
    const Film& f = film();
    const std::string image = (f.root / "xorriso.iso").string();
    const std::string command = "xorriso -outdev 'stdio:" + image + "' -joliet on -map '" +
                                f.source.string() + "' / > /dev/null 2>&1";
    for (auto _ : state)
    {
        fs::remove(image);
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("xorriso failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
}

BENCHMARK(BM_GraveurOntoUnpacedPseudoDrive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_XorrisoMap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
