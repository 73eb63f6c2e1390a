#pragma once

#include <string>

// What a filtered edit accepts and how it formats its text, apart from the
// control: character modes, case conversion, number kind and width.
struct SFilterEditReglages
{
    enum Mode
    {
        ModeTout = 0,
        ModeChiffres = 1,
        ModeChiffresSignes = 2,
        ModeLettres = 3, // letters and the character '0'
        ModeLettresChiffres = 4,
    };
    enum Casse
    {
        CasseAucune = 0,
        CasseMajuscules = 1,
        CasseMinuscules = 2,
    };
    enum Nombre
    {
        NombreEntier = 0,
        NombreDecimal = 1,
    };

    int longueurMax = 0; // 0: no limit
    int largeur = 1;     // the width given plus one
    int decimales = 0;
    int mode = ModeLettresChiffres;
    int casse = CasseAucune;
    int nombre = NombreEntier;
};

// Whether a typed character is taken (control characters always are).
// Letters and digits are those of the C locale.
bool FilterEditAccepte(const SFilterEditReglages& reglages, char32_t caractere);

// The text the edit shows once editing ends.
std::string FilterEditFormate(const SFilterEditReglages& reglages, const std::string& texte);

// The text read as atoi and atof read it, whatever the program's locale: the
// leading number, '.' as the decimal point, 0 when there is none.
int FilterEditEntier(const std::string& texte);
double FilterEditDecimal(const std::string& texte);
