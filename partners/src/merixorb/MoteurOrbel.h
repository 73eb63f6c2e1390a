#pragma once

#include "merixorb/MerixOrb.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The engine's state: whether it was started, its current parameters, the series it
// analysed and the region lists it handed out. One engine per process.
class MoteurOrbel
{
  public:
    static MoteurOrbel& instance();
    MoteurOrbel();

    int initialise(int thumbnailBits, int printBits);
    int termine();
    int analyse(SSerieImagesOrbel* series, SParametresTraitementOrbel* parameters,
                SResultatsSerieOrbel* results);
    int rendu(const SCorrectionImageOrbel* request);
    int libereSerie(int seriesId);
    int donneParametres(SParametresOrbel* parameters);
    int affecteParametres(const SParametresOrbel* parameters);
    int donneRegions(SListeRegionsOrbel* list, int kind);
    int libereRegions(SListeRegionsOrbel* list);

    // What an operation that needs the renderer meets: 0 when it may go on.
    int attendRenderer();

  private:
    struct ImageSerie
    {
        int id;
        int largeurPreview;
        int hauteurPreview;
        int largeurHR;
        int hauteurHR;
    };

    struct Serie
    {
        std::vector<ImageSerie> images;
        std::string dossierTravail;
        std::string nomImagette;
        std::string dossierImpression;
        std::string nomRendu;
        // Colour negatives are rendered inverted.
        bool negatif = false;
    };

    struct Contraste
    {
        int id;
        const char16_t* nom;
    };

    struct Region
    {
        int id;
        const char16_t* nom;
        std::vector<Contraste> contrastes;
    };

    // What one MO_GetRegionList handed out, kept until it is freed.
    struct ListeDonnee
    {
        std::vector<std::u16string> noms;
        std::vector<std::vector<SContrasteOrbel>> contrastes;
        std::vector<SRegionOrbel> regions;
    };

    static const std::vector<Region>& catalogue(int kind);
    static bool regionConnue(int kind, int region, int contrast);

    std::mutex m_Verrou;
    bool m_bInitialise = false;
    SParametresOrbel m_Parametres{};
    std::map<int, Serie> m_Series;
    int m_DerniereSerie = 0;
    std::map<const SRegionOrbel*, std::unique_ptr<ListeDonnee>> m_Listes;
};
