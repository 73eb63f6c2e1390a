#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CDib;

// One measurement tool of the sheet as the engine builds it and reads it back: its pictures, the
// marks it starts with, and what the operator left in it. The program's sheet turns it into its
// on-screen tool and writes the operator's marks back; a script answers in its place.
struct SOutilMesure
{
    enum class eGenre
    {
        Croix,
        Nettete,
        CoefGNettete,
        BordBlanc,
        BordNoir,
        OffsetPerfo,
        OffsetLedCcd,
        Autofocus,
        // The ASPK efficacy views: a picture as it is; before (image 0) and after (image 1) the
        // defect removal, blended; a mask (image 1) coloured and blended over a picture (image 0).
        Image,
        AspkMelange,
        AspkMelangeRgbIr,
        CodeBarLens,
    };
    // The black-edge marks, in the order the tool takes them.
    enum eCote
    {
        HAUT = 0,
        DROITE = 1,
        BAS = 2,
        GAUCHE = 3,
    };

    explicit SOutilMesure(eGenre g);
    ~SOutilMesure();
    SOutilMesure(const SOutilMesure&) = delete;
    SOutilMesure& operator=(const SOutilMesure&) = delete;

    // The tool holds a picture it can show (the main one for the autofocus).
    bool EstDibOK() const;
    CDib* Donne_Image() const;
    int Donne_Largeur() const;
    int Donne_Hauteur() const;

    // Black edge: how far each mark lies from its border, 0 for a hidden mark.
    int Donne_BordHaut() const;
    int Donne_BordDroit() const;
    int Donne_BordBas() const;
    int Donne_BordGauche() const;

    eGenre genre;
    std::string titre;
    std::string instruction;
    // The tool's own copies; the autofocus has five, the third its main one.
    std::vector<std::unique_ptr<CDib>> images;

    // Cross: the expected point, the search rectangle, the point the search found; the operator's
    // placed cross.
    CPoint reference;
    CRect recherche;
    CPoint trouvee;
    bool place = false;
    CPoint placee;

    // Black edge: the four marks and whether each shows; the photo the picture came from.
    std::array<CPoint, 4> marques{};
    std::array<bool, 4> visibles{true, true, true, true};
    int indexPhoto = -1;

    // Offset perforation: the distance frame - perforation the operator measured.
    int distance = 0;

    // LED - CCD: the three bands of the composed picture and the offset the tool measured.
    std::array<CRect, 3> bandes{};
    int offset = 0;

    // Sharpness, CoeffG and white edge: the top, middle and bottom zones and their figures, the film's
    // sharpness maximum (0 until entered); CoeffG: the expected distance between the target's crosses
    // and the measured one. The white edge's mark is the operator's placed point (place, placee).
    std::array<CRect, 3> zones{};
    std::array<double, 3> nettetes{};
    double netteteMax = 0.0;
    double distanceAttendue = 0.0;
    double distanceMesuree = 0.0;

    // Autofocus: one label a picture, and the reference (centre) position.
    std::vector<std::string> libelles;
    int positionReference = 0;

    // Barcode lens: how far the top DX interface lies from the picture's top side and the bottom one
    // from its bottom side, as the operator measured them, and the interfaces' height (mm) he entered.
    int decalageHautDx = 0;
    int decalageBasDx = 0;
    double hauteurDx = 0.0;
};
