// The routines of the photo data base on packed pixel words: colour-row realignment, line split
// and the 16-bit planes of a scan.
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "acquisition/DonneesPhoto.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"
#include "scanner/LutIndirecte.h"

namespace
{

constexpr std::uint32_t MASQUE_ROUGE = 0xFFC00000u;
constexpr std::uint32_t MASQUE_VERT = 0x003FF000u;
constexpr std::uint32_t MASQUE_BLEU = 0x00000FFFu;

// Lines an image of realigned words holds.
int NbLignes(std::uint32_t nbMots, int ppl, const SDecalagesCanaux& d)
{
    if (ppl <= 0)
        return 0;
    const std::int64_t reste =
        static_cast<std::int64_t>(nbMots) - (static_cast<std::int64_t>(d.Moins()) * ppl + d.nOffset);
    return reste > 0 ? static_cast<int>(reste / ppl) : 0;
}

// Word k realigned; a channel whose source lies past the buffer keeps the value of the fallback.
std::uint32_t MotRecale(const std::uint32_t* mots, std::uint32_t nbMots, std::int64_t k, int ppl,
                        const SDecalagesCanaux& d, std::uint32_t repli)
{
    auto source = [&](int decalage, std::uint32_t masque)
    {
        const std::int64_t i = k + d.nOffset + static_cast<std::int64_t>(decalage) * ppl;
        return (i >= 0 && i < static_cast<std::int64_t>(nbMots) ? mots[i] : repli) & masque;
    };
    return source(d.nRouge, MASQUE_ROUGE) | source(d.nVert, MASQUE_VERT) | source(d.nBleu, MASQUE_BLEU);
}

SDescripteurImage Nouvelle(int largeur, int hauteur)
{
    SDescripteurImage image;
    image.nLargeur = largeur;
    image.dwHauteur = hauteur;
    const std::size_t nb = static_cast<std::size_t>(std::max(largeur, 0)) * static_cast<std::size_t>(hauteur);
    image.dwTaille = static_cast<std::uint32_t>(nb * 4);
    image.pPixels = nb ? new std::uint32_t[nb]() : nullptr;
    return image;
}

std::uint32_t TotalMots(const std::vector<std::unique_ptr<CBufferOctets>>& buffers)
{
    std::uint64_t octets = 0;
    for (const auto& b : buffers)
        octets += CBufferOctets::Donne_Taille(b.get());
    return static_cast<std::uint32_t>(octets / 4);
}

std::uint32_t* Assemble(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, std::uint32_t nbMots)
{
    // Written whole below: the blocks cover every word.
    auto* mots = new std::uint32_t[std::max<std::uint32_t>(nbMots, 1)];
    std::size_t position = 0;
    const std::size_t capacite = static_cast<std::size_t>(nbMots) * 4;
    for (const auto& b : buffers)
    {
        const std::size_t n =
            std::min<std::size_t>(CBufferOctets::Donne_Taille(b.get()), capacite - position);
        if (n)
            std::memcpy(reinterpret_cast<std::uint8_t*>(mots) + position, b->Donne_Donnees(), n);
        position += n;
    }
    return mots;
}

std::uint16_t Prnu(std::uint32_t valeur, std::uint32_t noir)
{
    const std::int32_t v = (static_cast<std::int32_t>(valeur) - static_cast<std::int32_t>(noir)) * 4;
    return static_cast<std::uint16_t>(v < 0 ? 0 : v > 4095 ? 4092 : v);
}

// Runs travail(premiere, fin) over the lines [0, lignes) split among a few threads, the calling one
// included: for passes where each line is worked alone.
template <typename Travail> void ParLignes(int lignes, const Travail& travail)
{
    constexpr int LIGNES_MIN_PAR_THREAD = 256;
    const int threads = std::clamp(std::min(static_cast<int>(std::thread::hardware_concurrency()), 4), 1,
                                   std::max(1, lignes / LIGNES_MIN_PAR_THREAD));
    if (threads <= 1)
    {
        travail(0, lignes);
        return;
    }
    auto borne = [&](int i) { return static_cast<int>(static_cast<std::int64_t>(lignes) * i / threads); };
    std::vector<std::thread> aides;
    for (int i = 1; i < threads; ++i)
        aides.emplace_back([&, i] { travail(borne(i), borne(i + 1)); });
    travail(0, borne(1));
    for (std::thread& aide : aides)
        aide.join();
}

} // namespace

void CDonneesPhoto::LibereImage(SDescripteurImage& image)
{
    delete[] image.pPixels;
    image = SDescripteurImage{};
}

void CDonneesPhoto::RecaleCanaux(std::uint32_t* mots, std::uint32_t nbMots, int ppl,
                                 const SDecalagesCanaux& d, SDescripteurImage& sortie)
{
    const std::int64_t limite =
        static_cast<std::int64_t>(nbMots) - d.nOffset - static_cast<std::int64_t>(d.Plus()) * ppl;
    // Sources lie at or after their word, so rewriting from the start reads only original words.
    for (std::int64_t k = 0; k < limite; ++k)
        mots[k] = MotRecale(mots, nbMots, k, ppl, d, 0);
    sortie = SDescripteurImage{};
    sortie.nLargeur = ppl;
    sortie.dwTaille = nbMots * 4;
    sortie.dQualite = 0.0;
    sortie.pPixels = mots;
    sortie.dwHauteur = NbLignes(nbMots, ppl, d);
}

void CDonneesPhoto::DecoupeLignes(const std::uint32_t* mots, std::uint32_t nbMots, int ppl, int avant,
                                  int utiles, const SDecalagesCanaux& d, SDescripteurImage& imageAvant,
                                  SDescripteurImage& imageComplete, SDescripteurImage& imageApres)
{
    imageAvant = SDescripteurImage{};
    imageApres = SDescripteurImage{};
    if (utiles == ppl)
    {
        auto* copie = new std::uint32_t[std::max<std::uint32_t>(nbMots, 1)];
        std::copy(mots, mots + nbMots, copie);
        RecaleCanaux(copie, nbMots, ppl, d, imageComplete);
        return;
    }
    const int hauteur = NbLignes(nbMots, ppl, d);
    const int apres = std::max(ppl - avant - utiles, 0);
    imageAvant = Nouvelle(avant, hauteur);
    imageComplete = Nouvelle(utiles, hauteur);
    imageApres = Nouvelle(apres, hauteur);
    for (int y = 0; y < hauteur; ++y)
    {
        const std::int64_t ligne = static_cast<std::int64_t>(y) * ppl;
        // Past the acquired data a channel keeps the word's own value (the last lines).
        const std::int64_t propre = ligne + d.nOffset + static_cast<std::int64_t>(d.Moins()) * ppl;
        for (int x = 0; x < ppl; ++x)
        {
            const std::uint32_t mot = MotRecale(mots, nbMots, ligne + x, ppl, d, mots[propre + x]);
            if (x < avant)
                imageAvant.pPixels[static_cast<std::size_t>(y) * avant + x] = mot;
            else if (x < avant + utiles)
                imageComplete.pPixels[static_cast<std::size_t>(y) * utiles + (x - avant)] = mot;
            else if (x - avant - utiles < apres)
                imageApres.pPixels[static_cast<std::size_t>(y) * apres + (x - avant - utiles)] = mot;
        }
    }
}

void CDonneesPhoto::AssembleEtRecale(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, int ppl,
                                     const SDecalagesCanaux& d, SDescripteurImage& sortie)
{
    const std::uint32_t nbMots = TotalMots(buffers);
    RecaleCanaux(Assemble(buffers, nbMots), nbMots, ppl, d, sortie);
}

void CDonneesPhoto::AssembleEtDecoupe(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, int ppl,
                                      int avant, int utiles, const SDecalagesCanaux& d,
                                      SDescripteurImage& imageAvant, SDescripteurImage& imageComplete,
                                      SDescripteurImage& imageApres)
{
    const std::uint32_t nbMots = TotalMots(buffers);
    std::unique_ptr<std::uint32_t[]> joint(Assemble(buffers, nbMots));
    if (utiles == ppl)
    {
        imageAvant = SDescripteurImage{};
        imageApres = SDescripteurImage{};
        RecaleCanaux(joint.release(), nbMots, ppl, d, imageComplete);
        return;
    }
    DecoupeLignes(joint.get(), nbMots, ppl, avant, utiles, d, imageAvant, imageComplete, imageApres);
}

void CDonneesPhoto::FillImage3x16PlanarAvecPrnu(std::uint32_t* mots, std::uint32_t nbMots, int ppl,
                                                int largeur, int hauteur, const SDecalagesCanaux& d,
                                                const CLutIndirecte* dsnu, const std::uint32_t* offsetsNoirs,
                                                int nbOffsets, bool sansPrnu, CImage3x16Planar& image)
{
    CTracer* tracer = GetTracer();
    const DWORD debut = GetTickCount();
    const int pas = std::max(ppl, largeur);
    int disponibles = 0;
    if (pas > 0)
    {
        const std::int64_t reste =
            static_cast<std::int64_t>(nbMots) - static_cast<std::int64_t>(d.Plus()) * ppl;
        disponibles = reste > 0 ? static_cast<int>(std::min<std::int64_t>(reste / pas, hauteur)) : 0;
    }
    const DWORD debutAlloc = GetTickCount();
    // The lines the data cover are written whole below: only the lines past them are cleared.
    image.nLargeur = largeur;
    image.nHauteur = hauteur;
    image.valeurs.resize(image.Taille() * 3);
    for (int canal = 0; canal < 3; ++canal)
        std::fill(image.Plan(canal) + static_cast<std::size_t>(disponibles) * largeur,
                  image.Plan(canal) + image.Taille(), std::uint16_t{0});
    TraceDebug(tracer, "", __FILE__, __LINE__, "ReAlloc pImage3x16Planar en %d",
               static_cast<int>(GetTickCount() - debutAlloc));
    if (dsnu)
    {
        const DWORD debutLut = GetTickCount();
        if (ppl > 0)
        {
            // Line by line: word k of the buffer is pixel k % ppl of its line.
            const auto largeurLigne = static_cast<std::uint32_t>(ppl);
            const int lignes = static_cast<int>((nbMots + largeurLigne - 1) / largeurLigne);
            ParLignes(lignes,
                      [&](int premiere, int fin)
                      {
                          for (int y = premiere; y < fin; ++y)
                          {
                              const std::uint32_t debutLigne = static_cast<std::uint32_t>(y) * largeurLigne;
                              const std::uint32_t finLigne = std::min(nbMots, debutLigne + largeurLigne);
                              for (std::uint32_t k = debutLigne; k < finLigne; ++k)
                                  dsnu->Applique(mots[k], static_cast<int>(k - debutLigne));
                          }
                      });
        }
        else
            for (std::uint32_t k = 0; k < nbMots; ++k)
                dsnu->Applique(mots[k], 0);
        TraceDebug(tracer, "", __FILE__, __LINE__, "SUREX / DSNU : Application de la Lut en %d ms\n",
                   static_cast<int>(GetTickCount() - debutLut));
    }
    if (sansPrnu)
        TraceDebug(tracer, "", __FILE__, __LINE__, "MODE_DEBUG_PAS_DE_PRNU");
    std::uint16_t* rouge = image.Plan(0);
    std::uint16_t* vert = image.Plan(1);
    std::uint16_t* bleu = image.Plan(2);
    // Each column's black offsets, taken apart once for all lines.
    std::vector<std::uint32_t> noirs(static_cast<std::size_t>(std::max(largeur, 0)) * 3, 0);
    if (!sansPrnu && offsetsNoirs && nbOffsets > 0)
        for (int x = 0; x < largeur; ++x)
        {
            const std::uint32_t noir = offsetsNoirs[x % nbOffsets];
            noirs[3 * static_cast<std::size_t>(x)] = (noir >> 22) & 0x3FF;
            noirs[3 * static_cast<std::size_t>(x) + 1] = (noir >> 12) & 0x3FF;
            noirs[3 * static_cast<std::size_t>(x) + 2] = noir & 0xFFF;
        }
    const std::size_t decalageRouge = static_cast<std::size_t>(d.nRouge) * ppl;
    const std::size_t decalageVert = static_cast<std::size_t>(d.nVert) * ppl;
    const std::size_t decalageBleu = static_cast<std::size_t>(d.nBleu) * ppl;
    ParLignes(disponibles,
              [&](int premiere, int fin)
              {
                  for (int y = premiere; y < fin; ++y)
                  {
                      const std::uint32_t* ligne = mots + static_cast<std::size_t>(y) * pas;
                      const std::uint32_t* motsRouges = ligne + decalageRouge;
                      const std::uint32_t* motsVerts = ligne + decalageVert;
                      const std::uint32_t* motsBleus = ligne + decalageBleu;
                      const std::size_t p = static_cast<std::size_t>(y) * largeur;
                      for (int x = 0; x < largeur; ++x)
                      {
                          const std::uint32_t r = (motsRouges[x] >> 22) & 0x3FF;
                          const std::uint32_t g = (motsVerts[x] >> 12) & 0x3FF;
                          const std::uint32_t b = motsBleus[x] & 0xFFF;
                          if (sansPrnu)
                          {
                              rouge[p + x] = static_cast<std::uint16_t>(r * 4);
                              vert[p + x] = static_cast<std::uint16_t>(g * 4);
                              bleu[p + x] = static_cast<std::uint16_t>(b * 4);
                              continue;
                          }
                          const std::uint32_t* noir = noirs.data() + 3 * static_cast<std::size_t>(x);
                          rouge[p + x] = Prnu(r, noir[0]);
                          vert[p + x] = Prnu(g, noir[1]);
                          bleu[p + x] = Prnu(b, noir[2]);
                      }
                  }
              });
    TraceDebug(tracer, "", __FILE__, __LINE__, "\tFillImage3x16PlanarAvecPrnu en %d\n",
               static_cast<int>(GetTickCount() - debut));
}
