#pragma once

#include "autobalance/AnalysisTypes.h"

#include <cstdint>

// Records of the analysis module operations. Whoever builds one zeroes it first
// (value-initialise: `SParamOuvreFilm param{};`).
inline constexpr int TAILLE_CHEMIN = 260;

struct SParamOuvreOrdre
{
    eDocumentType Document;
    eMediaType Media;
    int Reserve;
};

struct SParamOuvreFilm
{
    std::uint16_t DensiteMin[3];
    int CodeFilm1;     // DX film specifier
    int TypeScanner;   // how the exposure table reads the scanner's codes
    int ClasseProduit; // DX product class
    int CodeFilm2;     // DX film specifier again
    int Reserve;
};

struct SParamFermeFilm
{
    unsigned char Reserve[3];
};

struct SParamAjoutephoto
{
    int Reserve[3];
};

struct SParamLanceAnalyse
{
    bool bAnalyse1;
    // Applies the film's bascule curves to the photos before their analysis.
    bool bAnalyse2;
};

struct SInfosStatusPhoto
{
    bool bPhoto;
    int Valeur;
    // The module's photo data: the film exposure module's three colour tables.
    std::intptr_t Donnees;
};

struct SParamRenderPrescan
{
    bool bRendu;
    double Valeurs[5];
};

struct SParamRenderScan
{
    int Option1;
    char Destination[TAILLE_CHEMIN];
    int Reserve;
    bool bOption2;
};

struct SParamSortieRenderScan
{
    // The file the module wrote, or empty when it rendered into the output image.
    char Sortie[TAILLE_CHEMIN];
};

struct SInfosStatusAnalyse
{
    char Nom[TAILLE_CHEMIN];
    bool bAlternativeDensityLUT;
    bool bAutomaticDensityLUT;
    bool bSpecificOrientation;
    bool bRenduFichier;
    bool bAutomaticSharpness;
    bool bReAnalyse;
    bool bReserve1;
    bool bReserve2;
    bool bRenduExclusif;
    bool bSpot;
    double Defaut1;
    double Defaut2;
    int Defaut3;
};

struct SParamAnalyseSpecialBehaviour
{
    char Comportement[TAILLE_CHEMIN];
    bool bImagesInversees;
    bool bAutomaticDensityLUTUsed;
};

// What the modules read at initialisation, built by the analysis manager from its folders.
struct SParamInitLib
{
    char SpotIhm[TAILLE_CHEMIN];
    char DossierCourant[TAILLE_CHEMIN];
    char Ae[TAILLE_CHEMIN];
    char Boundary[TAILLE_CHEMIN];
    char Bascule[TAILLE_CHEMIN];
    int Valeur300;
    char OrbelSettings[TAILLE_CHEMIN];
    char ExposureLevels[TAILLE_CHEMIN];
    char EyeTechConstantes[TAILLE_CHEMIN];
    char EyeTechSettings[TAILLE_CHEMIN];
    char DossierConstantes[TAILLE_CHEMIN];
    int Valeur96;
    int Valeur128;
};
