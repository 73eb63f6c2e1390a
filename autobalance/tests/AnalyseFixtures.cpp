/*
 * Gives the analysis tests recording modules, a temporary folder of constants and images held in
 * memory. Modules puts a factory into the manager, and the modules it makes write their calls to
 * one shared journal, so a test can compare the order of calls as well as their results. The image
 * types own their samples in a vector and expose them through an ALGImage that points into it, so
 * the object has to outlive the use of its descriptor.
 */
#include "AnalyseFixtures.h"

#include "testsupport/Files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fixtures
{

ModuleEnregistreur::ModuleEnregistreur(eAnalysisType type, std::vector<std::string>* journal_)
    : CAutoBalanceInterface(type), journal(journal_)
{
}

bool ModuleEnregistreur::appel(const std::string& nom)
{
    // The call is journaled before the refusal is looked up, so a refused call leaves its line
    // too: type 0 refusing OuvreFilm writes "0:OuvreFilm" and returns false.
    if (journal)
        journal->push_back(std::to_string(Donne_NomProcesseur().Valeur()) + ":" + nom);
    return !refus.count(nom);
}

bool ModuleEnregistreur::Donne_Status(SInfosStatusAnalyse* status)
{
    if (!appel("Donne_Status") || !status)
        return false;
    // The type's value is the index, so it must be 0, 1 or 2; type 0 answers "AE".
    const char* noms[3] = {"AE", "EyeTech", "Orbel"};
    std::strcpy(status->Nom, noms[Donne_NomProcesseur().Valeur()]);
    status->bSpot = true;
    status->Defaut3 = 7;
    return true;
}

bool ModuleEnregistreur::Init(const SParamInitLib* param)
{
    // Set whatever the answer, so a test can tell an Init that was refused from one that never
    // arrived.
    initRecu = true;
    if (param)
        init = *param;
    return appel("Init");
}

bool ModuleEnregistreur::OuvreOrdre(const SParamOuvreOrdre* order)
{
    if (order)
        ordre = *order;
    return appel("OuvreOrdre");
}

bool ModuleEnregistreur::OuvreFilm(const SParamOuvreFilm* film)
{
    CAutoBalanceInterface::OuvreFilm(film);
    return appel("OuvreFilm");
}

bool ModuleEnregistreur::AjouteImage(ALGImage*, const SParamAjoutephoto*)
{
    AjouteImageListe();
    return appel("AjouteImage");
}

bool ModuleEnregistreur::LanceRenderPrescan(int, const SParamRenderPrescan* param, ALGImage*)
{
    if (param)
        rendu = *param;
    return appel("LanceRenderPrescan");
}

bool ModuleEnregistreur::LanceRenderScan(int, ALGImage*, const SParamRenderScan*, ALGImage*,
                                         SParamSortieRenderScan* output)
{
    if (output)
        std::strcpy(output->Sortie, sortieScan.c_str());
    return appel("LanceRenderScan");
}

bool ModuleEnregistreur::DonneStatusPhoto(int, SInfosStatusPhoto* status)
{
    if (status)
        *status = statusPhoto;
    return appel("DonneStatusPhoto");
}

void ModuleEnregistreur::Affecte_TaillePrescan(int first, int second)
{
    CAutoBalanceInterface::Affecte_TaillePrescan(first, second);
    appel("Affecte_TaillePrescan");
}

void Modules::installe(CGestionnaireAnalyse& gestionnaire)
{
    gestionnaire.AffecteFabrique(
        [this](eAnalysisType type)
        {
            // Refusals are copied when the module is made: fill refus before the manager's Init,
            // and change a live module through parType. Ownership goes to the caller of the
            // factory; parType keeps a bare pointer that must not be used after the release.
            auto module = std::make_unique<ModuleEnregistreur>(type, &journal);
            module->refus = refus[type.Valeur()];
            parType[type.Valeur()] = module.get();
            return module;
        });
}

DossierAnalyse::DossierAnalyse()
    : dossier("autobalance"), constantes(dossier.folder("Constantes")),
      parametres(dossier.folder("Parametres"))
{
    // Without the variable the path starts at the current folder, which must then be the one
    // holding "data".
    const char* source = std::getenv("TQ_TEST_SOURCE_DIR");
    const std::filesystem::path livre =
        std::filesystem::path(source ? source : ".") / "data" / "Constantes" / "AnalysisParams";
    for (const char* nom : {"AutoBalance.cst", "Ae.cst", "Boundary.cst"})
        ecrit(nom, testsupport::read_file(livre / nom));
}

void DossierAnalyse::ecrit(const std::string& name, const std::string& text) const
{
    testsupport::write_file(std::filesystem::path(constantes) / name, text);
}

Prescan::Prescan(int width, int height, std::uint32_t red, std::uint32_t green, std::uint32_t blue)
    : largeur(width), hauteur(height),
      mots(static_cast<std::size_t>(width) * height, alg::packWord(red, green, blue))
{
}

void Prescan::peint(int x0, int y0, int x1, int y1, std::uint32_t red, std::uint32_t green,
                    std::uint32_t blue)
{
    // x1 and y1 are excluded and nothing is clipped: (0, 0, 10, 10) paints 100 words, and the
    // rectangle must lie inside the image.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            mots[static_cast<std::size_t>(y) * largeur + x] = alg::packWord(red, green, blue);
}

ALGImage* Prescan::descripteur()
{
    // Rebuilt on each call, so a test that spoils a field must do it after calling this.
    image = ALGImage{};
    image.dwFlags = 0x4F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = static_cast<std::uint32_t>(largeur);
    image.nHeight = static_cast<std::uint32_t>(hauteur);
    image.pPixels = mots.data();
    image.nByteSize = static_cast<std::uint32_t>(mots.size() * 4);
    return &image;
}

Sortie24::Sortie24(int width, int height, std::size_t size)
{
    // Rows are rounded up to four bytes: 5 pixels take 15 bytes, stored as 16. A non-zero size
    // replaces the computed buffer length but leaves the declared dimensions alone.
    const std::size_t pas = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    octets.assign(size ? size : pas * height, 0);
    image.dwFlags = 0xCF;
    image.dwFormat = ALG_FORMAT_BITMAP8;
    image.nWidth = static_cast<std::uint32_t>(width);
    image.nHeight = static_cast<std::uint32_t>(height);
    image.pPixels = octets.data();
    image.nByteSize = static_cast<std::uint32_t>(octets.size());
    image.nChannels = 3;
}

std::vector<int> Sortie24::pixel(int x, int y) const
{
    const std::size_t pas = (static_cast<std::size_t>(image.nWidth) * 3 + 3) / 4 * 4;
    const unsigned char* p = octets.data() + pas * y + 3 * static_cast<std::size_t>(x);
    return {p[0], p[1], p[2]};
}

Scan16::Scan16(int width, int height, std::uint16_t red, std::uint16_t green, std::uint16_t blue)
{
    // Counted in samples, while nPlaneSize below is in bytes, hence the factor of 2 there.
    const std::size_t plan = static_cast<std::size_t>(width) * height;
    echantillons.resize(3 * plan);
    std::fill(echantillons.begin(), echantillons.begin() + plan, red);
    std::fill(echantillons.begin() + plan, echantillons.begin() + 2 * plan, green);
    std::fill(echantillons.begin() + 2 * plan, echantillons.end(), blue);
    image.dwFlags = 0xCF;
    image.dwFormat = ALG_FORMAT_PLANAR16;
    image.nWidth = static_cast<std::uint32_t>(width);
    image.nHeight = static_cast<std::uint32_t>(height);
    image.pPixels = echantillons.data();
    image.nByteSize = static_cast<std::uint32_t>(echantillons.size() * 2);
    image.nPlaneSize = static_cast<std::uint32_t>(plan * 2);
    image.nChannels = 3;
}

std::uint16_t& Scan16::plan(int plane, int x, int y)
{
    // The planes follow one another: in an 800 x 600 scan, plane 1, x 2, y 3 is sample 480000 +
    // 2400 + 2 = 482402.
    const std::size_t taille = static_cast<std::size_t>(image.nWidth) * image.nHeight;
    return echantillons[plane * taille + static_cast<std::size_t>(y) * image.nWidth + x];
}

} // namespace fixtures
