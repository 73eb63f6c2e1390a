#pragma once
// The scene-balance engine's records and functions. Records use the platform's native
// layout, fields in the engine's order; wide text is UTF-16 (char16_t), NUL-terminated.
// Every function answers a result code: 0, 200 and 900 mean success.

#include <cstdint>

extern "C"
{

#define MERIXORB_API __attribute__((visibility("default")))

    // One image of a series.
    struct SInfosImageOrbel
    {
        std::int32_t IdImage; // from 1
        // The preview: three planes of 16-bit samples (red, green, blue), one after the other.
        void* pPixels;
        std::int32_t LargeurPreview;
        std::int32_t HauteurPreview;
        std::int32_t LargeurHR;
        std::int32_t HauteurHR;
        std::int32_t Extra;
    };

    struct SSerieImagesOrbel
    {
        std::int32_t NbImages;
        SInfosImageOrbel* pImages;
    };

    struct SResultatImageOrbel
    {
        std::int32_t IdFrame;
        std::uint8_t bFlag;
        std::int32_t Valeur1;
        std::int32_t Valeur2;
        float Niveau;
    };

    struct SResultatsSerieOrbel
    {
        std::int32_t NbResultats;
        std::int32_t IdSerie; // set by the engine
        SResultatImageOrbel* pResultats;
    };

    // Where and how the engine writes what it renders.
    struct SParametresTraitementOrbel
    {
        char16_t* pDossierTravail;    // thumbnails are written here
        char16_t* pNomImagette;       // "OrbelThumbnail": "<name><image id>.bmp"
        char16_t* pLecteurImpression; // prints are written in this folder
        char16_t* pNomRendu;          // "OrbelRendered": "<name><image id>.jpg"
        std::int32_t Reserve5;
        std::uint8_t bFilm;
        std::int32_t FilmA;
        std::int32_t FilmB;
        std::uint8_t bReserve9;
        std::int32_t Reserve10;
        std::int32_t Reserve11;
        std::int32_t Reserve12;
        std::int32_t FormatFilm; // 3: 120, 1: APS, 0: other
        std::int32_t CodeMedia;  // 1: positive, 2: black and white, 0: other
        std::int32_t Reserve15;
        std::int32_t Reserve16;
        std::int32_t Valeur300;
    };

    // A render request: a thumbnail of the preview size or a print of the full size.
    struct SCorrectionImageOrbel
    {
        std::int32_t IdSerie;
        std::int32_t IdImage;
        void* pPixels; // three planes of 16-bit samples of the size rendered
        std::uint8_t bCorrection;
        std::int32_t Rouge;
        std::int32_t Vert;
        std::int32_t Bleu;
        std::int32_t Neutre;
        std::int32_t Sortie; // 0 thumbnail, 1 print
    };

    // The engine's current parameters.
    struct SParametresOrbel
    {
        std::int32_t EchelleTons; // 1 or more
        std::uint8_t bSousExposition;
        std::uint8_t bLockBeam;
        std::uint8_t bDyeFade;
        std::uint8_t Reserve7;
        std::int32_t RegionNegatif;
        std::int32_t ContrasteNegatif;
        std::int32_t RegionInversible;
        std::int32_t ContrasteInversible;
        float DecalageDensite;
        float DecalageCyan;
        float DecalageMagenta;
        float DecalageJaune;
        std::uint8_t bReductionBruit;
        std::uint8_t bYeuxRouges;
        std::uint8_t Reserve42[2];
    };
    static_assert(sizeof(SParametresOrbel) == 44, "the engine's parameter record is 44 bytes");

    struct SContrasteOrbel
    {
        std::int32_t IdContraste;
        char16_t* pNom;
    };

    struct SRegionOrbel
    {
        std::int32_t IdRegion;
        char16_t* pNom;
        std::int32_t NbContrastes;
        SContrasteOrbel* pContrastes;
    };

    // Filled by MO_GetRegionList; the arrays belong to the engine until MO_FreeRegionList.
    struct SListeRegionsOrbel
    {
        std::int32_t NbRegions;
        SRegionOrbel* pRegions;
    };

    // Result codes the engine answers.
    enum
    {
        MO_OK = 0,
        MO_UNEXPECTED_ERROR = 1,
        MO_GENERAL_ERROR = 2,
        MO_CRT_RENDERER_INST_FAILED = 110,
        MO_THUMB_BITSPERPIX_INVALID = 210,
        MO_HI_BITSPERPIX_INVALID = 220,
        MO_FAILED_TO_CREATE_WORKDIR = 230,
        MO_COULD_NOT_OPEN_FILE = 330,
        MO_BAD_IMA_CHAIN = 400,
        MO_RENDER_FAILED = 600,
        MO_INVALID_SERIES_ID = 800,
        MO_INVALID_IMAGE_INDEX = 810,
        MO_INVALID_TONE_SCALE_VALUE = 1000,
        MO_FAILED_TO_GET_REGION_PROFILE = 1050,
    };

    // Starts the engine and its renderer process; bits per pixel of thumbnails and prints.
    MERIXORB_API int MO_Init(int thumbnailBits, int thumbnailMode, int thumbnailOption, int printBits,
                             int printMode, int printOption);
    MERIXORB_API int MO_Analysis(SSerieImagesOrbel* series, SParametresTraitementOrbel* parameters,
                                 SResultatsSerieOrbel* results);
    MERIXORB_API int MO_Render(SCorrectionImageOrbel* request, int option);
    MERIXORB_API int MO_Cleanup(int seriesId);
    MERIXORB_API int MO_UnInit(void);
    MERIXORB_API int MO_Get_ORBEL_Params(SParametresOrbel* parameters);
    MERIXORB_API int MO_Set_ORBEL_Params(SParametresOrbel* parameters, int option);
    // kind 0: negative film, 1: reversal film.
    MERIXORB_API int MO_GetRegionList(SListeRegionsOrbel* list, int kind);
    MERIXORB_API int MO_FreeRegionList(SListeRegionsOrbel* list);
}
