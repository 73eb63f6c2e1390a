#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "carriers/ParamPasseVue.h"
#include "image/DescripteurImage.h"

// Centre of a slide's mount window in a prescan image: nX the column (across the film), nY the row
// (along it).
struct SCentreFenetreDiapo
{
    int nX = 0;
    int nY = 0;
};

// Finds the window of a mounted slide's card in the prescan image and cuts it out as the slide's
// document. The image is read as rows of nLargeur packed pixels, dwHauteur rows; the photo size is
// the carrier's TAILLE_PHOTO: dwLongueur rows along the film, dwHauteur pixels across it.
class CDetecteurFenetreDiapo
{
  public:
    static constexpr int NB_POIDS = 100;
    static constexpr int NB_DENSITES = 1024;

    CDetecteurFenetreDiapo();

    // The centre of the pair of opposite edges in each direction whose distance best matches the
    // photo size; a direction without any edge gives 0.
    SCentreFenetreDiapo Localise(const SDescripteurImage& image, const TaillePhoto& taille);

    // Cuts the window around the centre into record, turned by a quarter (each source run of
    // taille.dwHauteur pixels becomes a column), kept within the image's rows. The pixels are
    // allocated with new[] and belong to the record's holder. False, with the record untouched, when
    // the image is too short for the window or holds fewer pixels than the cut reads.
    bool Extrait(const SDescripteurImage& image, SCentreFenetreDiapo centre, const TaillePhoto& taille,
                 SDescripteurImage& record, bool miroir) const;

    // The size weight of a distance d pixels away from the expected one (0..99).
    float Poids(int ecart) const { return m_Poids[static_cast<std::size_t>(ecart)]; }
    // The density of one channel value (0..1023).
    std::int32_t Densite(int valeur) const { return m_Densites[static_cast<std::size_t>(valeur)]; }

  private:
    float DensitePixel(std::uint32_t pixel) const;
    void CalculeProfils(const SDescripteurImage& image);
    // The begin and end of the best pair of opposite edges about attendu apart.
    std::array<int, 2> CherchePaire(const std::vector<float>& profil, int attendu) const;

    std::array<float, NB_POIDS> m_Poids{};
    std::vector<float> m_ProfilX;
    std::vector<float> m_ProfilY;
    std::array<std::int32_t, NB_DENSITES> m_Densites{};
};
