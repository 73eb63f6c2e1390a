#pragma once

#include "diag/Diagnostic.h"

#include <string>

class CScannerTq4400;

// What the 135 DX check, the barcode lens check and the APS DX display share.
namespace codedx
{

// The DX targets: the interface between the DX tracks 0.8 mm from the bottom side, then from the top.
constexpr int MEDIA_INTERFACE_BAS = 14;
constexpr int MEDIA_INTERFACE_HAUT = 15;
// The height of the targets' interfaces, in mm, that the barcode lens sheet starts with.
constexpr double HAUTEUR_INTERFACE_DX = 8.0 / 10.0;

// The text of the film's barcode the scanner last read: "%03d-%03d, %d exp" for an APS film
// identification, "%04x-0000" for a 135 product class and specifier, empty when neither was read.
std::string TexteCodeDx(CScannerTq4400& scanner);

// Puts the verdict's text before the result text, ends the test accepted or rejected and shows it.
void Conclut(CDiagnostic& test, const std::string& texte, bool accepte);

struct SVerdict
{
    bool accepte = false;
    std::string texte;
};
// The eight reads of one check: all the same and not all empty.
SVerdict JugeCodesDx(const std::array<std::string, CDiagnostic::NB_LECTURES_DX>& textes);

// Where both interfaces must lie, pixels from their sides, for the interfaces' height (mm) entered; the
// checks (category 2) allow two pixels more on each side.
struct SFenetre
{
    int min = 0;
    int max = 0;
    bool Contient(int valeur) const { return valeur >= min && valeur <= max; }
};
SFenetre FenetreCodeBarLens(double hauteur, int categorie);

} // namespace codedx
