// The routines of the photo data base on packed pixel words: colour-row realignment and line split.
#include <algorithm>
#include <cstring>
#include <vector>

#include "acquisition/DonneesPhoto.h"

namespace
{

// The three masks share no bit and together fill the 32-bit word (10 bits of red, 10 of green, 12
// of blue), so ORing three masked words gives a whole pixel without any shift.
constexpr std::uint32_t MASQUE_ROUGE = 0xFFC00000u;
constexpr std::uint32_t MASQUE_VERT = 0x003FF000u;
constexpr std::uint32_t MASQUE_BLEU = 0x00000FFFu;

// Lines an image of realigned words holds.
int NbLignes(std::uint32_t nbMots, int ppl, const SDecalagesCanaux& d)
{
    if (ppl <= 0)
        return 0;
    // The words given up to the realignment come off before the division, which drops an
    // incomplete last line. With 1000 words, ppl 100, Moins() returning 2 and nOffset 50, reste is
    // 750 and the result 7. A shift larger than the buffer makes reste negative and gives 0 lines.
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
        // The channel shift counts lines and nOffset counts words: k = 10, nOffset 3, decalage 2
        // and ppl 100 read word 213. The sum is 64-bit and tested at both ends, so a source before
        // the buffer takes the fallback too.
        const std::int64_t i = k + d.nOffset + static_cast<std::int64_t>(decalage) * ppl;
        return (i >= 0 && i < static_cast<std::int64_t>(nbMots) ? mots[i] : repli) & masque;
    };
    return source(d.nRouge, MASQUE_ROUGE) | source(d.nVert, MASQUE_VERT) | source(d.nBleu, MASQUE_BLEU);
}

// Gives a cleared image whose pixels the caller must free. A width or height of zero allocates
// nothing; hauteur must not be negative, which NbLignes guarantees.
SDescripteurImage Nouvelle(int largeur, int hauteur)
{
    SDescripteurImage image;
    image.nLargeur = largeur;
    image.dwHauteur = hauteur;
    const std::size_t nb = static_cast<std::size_t>(std::max(largeur, 0)) * static_cast<std::size_t>(hauteur);
    image.dwTaille = static_cast<std::uint32_t>(nb * 4);
    if (nb)
    {
        image.pPixels = AlloueMots(nb);
        std::fill_n(image.pPixels, nb, 0u);
    }
    return image;
}

// Bytes are summed over the buffers before the division, so a word split between two buffers
// counts: 4098 + 4098 bytes give 2049 words. One to three bytes left at the very end are dropped.
std::uint32_t TotalMots(const std::vector<std::unique_ptr<CBufferOctets>>& buffers)
{
    std::uint64_t octets = 0;
    for (const auto& b : buffers)
        octets += CBufferOctets::Donne_Taille(b.get());
    return static_cast<std::uint32_t>(octets / 4);
}

// Joins the buffers byte after byte into a new block that the caller owns. Each copy is cut to the
// room left, so the trailing bytes TotalMots dropped are not written past the end.
std::uint32_t* Assemble(const std::vector<std::unique_ptr<CBufferOctets>>& buffers, std::uint32_t nbMots)
{
    // Written whole below: the blocks cover every word.
    auto* mots = AlloueMots(nbMots);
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

} // namespace

void CDonneesPhoto::LibereImage(SDescripteurImage& image)
{
    LibereMots(image.pPixels);
    image = SDescripteurImage{};
}

// Works in place and makes mots the pixels of sortie: the caller gives the block up and must not
// free it separately.
void CDonneesPhoto::RecaleCanaux(std::uint32_t* mots, std::uint32_t nbMots, int ppl,
                                 const SDecalagesCanaux& d, SDescripteurImage& sortie)
{
    // Words from limite on stay as acquired. With 1000 words, nOffset 50, Plus() returning 2 and
    // ppl 100, limite is 750: word 749 shifted by two lines reads word 999, the last one.
    const std::int64_t limite =
        static_cast<std::int64_t>(nbMots) - d.nOffset - static_cast<std::int64_t>(d.Plus()) * ppl;
    // Sources lie at or after their word, so rewriting from the start reads only original words.
    for (std::int64_t k = 0; k < limite; ++k)
        mots[k] = MotRecale(mots, nbMots, k, ppl, d, 0);
    sortie = SDescripteurImage{};
    sortie.nLargeur = ppl;
    // The size covers the whole block, while the height below counts the lines NbLignes keeps, so
    // the size can exceed width times height times 4.
    sortie.dwTaille = nbMots * 4;
    sortie.dQualite = 0.0;
    sortie.pPixels = mots;
    sortie.dwHauteur = NbLignes(nbMots, ppl, d);
}

// The output descriptors are overwritten without freeing what they held, so they must not own
// pixels on entry. The source words are left unchanged.
void CDonneesPhoto::DecoupeLignes(const std::uint32_t* mots, std::uint32_t nbMots, int ppl, int avant,
                                  int utiles, const SDecalagesCanaux& d, SDescripteurImage& imageAvant,
                                  SDescripteurImage& imageComplete, SDescripteurImage& imageApres)
{
    imageAvant = SDescripteurImage{};
    imageApres = SDescripteurImage{};
    // Without margins there is nothing to split; the words are copied first because RecaleCanaux
    // rewrites its input.
    if (utiles == ppl)
    {
        auto* copie = AlloueMots(nbMots);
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
        // NbLignes has set aside nOffset words and Moins() lines, so propre + x stays inside the
        // buffer up to the last line.
        const std::int64_t ligne = static_cast<std::int64_t>(y) * ppl;
        // Past the acquired data a channel keeps the word's own value (the last lines).
        const std::int64_t propre = ligne + d.nOffset + static_cast<std::int64_t>(d.Moins()) * ppl;
        // With avant 100, utiles 800 and ppl 1000, column 99 ends the first image, column 100
        // opens the second and column 950 is column 50 of the third.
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
    MotsPropres joint(Assemble(buffers, nbMots));
    // Tested here as well as in DecoupeLignes, to spare the copy made there: the joined block is
    // already ours, and release() hands it to imageComplete so that joint does not free it.
    if (utiles == ppl)
    {
        imageAvant = SDescripteurImage{};
        imageApres = SDescripteurImage{};
        RecaleCanaux(joint.release(), nbMots, ppl, d, imageComplete);
        return;
    }
    DecoupeLignes(joint.get(), nbMots, ppl, avant, utiles, d, imageAvant, imageComplete, imageApres);
}
