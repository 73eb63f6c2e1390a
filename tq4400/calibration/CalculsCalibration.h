#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/TimingsCCD.h"

class CMoyenneLignesCCD;

// The arithmetic of the calibration steps, apart from the scanner operations that feed it.

using TripletReel = std::array<double, 3>;

// ---- ADC offsets

// Offset code of a value in -255..255: v itself, or |v| + 256 when v is negative.
std::uint16_t CodeOffset(int valeur);
int ValeurCodeOffset(std::uint16_t code);

// The offset at which the dark level reaches the target, on the straight line through m0
// (measured at the base offset) and m1 (measured at twice the base offset), truncated toward
// zero and clamped to -255..255. Equal means give -255. When both means already sit on the
// target the line has no slope and no crossing: the base offset is kept and indetermine set.
int OffsetNoirCible(int offsetBase, int m0, int m1, int cible, bool& indetermine);

// ---- integration times (channel 0 R, 1 G, 2 B, 3 IR)

std::uint32_t TempsIntegration(const TimingsCCD& timings, int canal);
// dwLog = max(10, dwTgF - t), signed.
void AffecteTempsIntegration(TimingsCCD& timings, int canal, std::uint32_t temps);
void AffecteTempsIntegrationRGB(TimingsCCD& timings, const std::array<std::uint32_t, 3>& temps);
// max(0, dwTgF - 10).
std::uint32_t TempsIntegrationMax(const TimingsCCD& timings);

// One step of the search of a channel's integration time toward aim A from the mean M: when
// |A - M| is at most the threshold the channel becomes inactive and true is returned; otherwise
// the time moves half way to the proportional correction, held within 100..tmax, and false.
bool AjusteTempsCanal(int cible, int moyenne, std::uint32_t tempsMax, int seuil, std::uint32_t& temps,
                      bool& actif);

// Normal-set times from the reduced ones: t x normal / reduced target, raised by the saturation
// density (decades).
std::uint32_t TempsSetNormal(std::uint32_t tempsReduit, int cibleNormal, int cibleReduit, double densite);
// Over-set time from the normal one: t x over / normal target.
std::uint32_t TempsSetOver(std::uint32_t tempsNormal, int cibleOver, int cibleNormal);

// ---- mean lines and PRNU words

// Field of a packed PRNU or pixel word: R bits 22-31, G bits 12-21, B bits 0-11.
std::uint32_t ChampMot(std::uint32_t mot, int canal);
std::uint32_t AffecteChampMot(std::uint32_t mot, int canal, std::uint32_t valeur);

// Per pixel of the mean line, the distance of each channel to the channel's smallest value
// (from 4095 down), stored in mots[j]'s field.
void CalculeMotsPrnu(const CMoyenneLignesCCD& moyenne, std::uint32_t* mots);

// Infrared gains from a fixed acquisition of one byte per pixel: table[j] = kept lines x 131072 /
// (sum of the kept lines' bytes of pixel j, at least 1), at most 65535. sommes receives the sums.
// False when the buffer holds no line beyond the rejected ones.
bool CalculePrnuIR(int nbPixels, const std::uint8_t* donnees, std::size_t taille, int lignesRejetees,
                   std::uint16_t* table, std::vector<std::uint32_t>& sommes);

// White reference of one set: per channel the mean over the pixels of
// 10 ^ (prnu / digitsParDO + d) x (4 x blanc - noir), noir the dark line under the slope-4 LUT.
TripletReel ValeursTheoriquesDensiteZero(const CMoyenneLignesCCD& blanc, const std::uint32_t* motsPrnu,
                                         const std::uint32_t* noir, const TripletReel& densites,
                                         int digitsParDO);
// False when one channel's value is more than 20 times another's.
bool EstBlancCoherent(const TripletReel& valeurs);

// Passage density between a set's line and the reduced set's line, both under the logarithmic
// LUT: per channel the mean of (reduced - set) / digitsParDO.
TripletReel DensitesPassageMesurees(const CMoyenneLignesCCD& set, const CMoyenneLignesCCD& reduit,
                                    int digitsParDO);
// log10 of the ratio of the set's integration time to the reduced set's.
TripletReel DensitesPassageCalculees(const TimingsCCD& set, const TimingsCCD& reduit);

// ---- film window on the CCD line

struct SFenetreFilm
{
    std::vector<long> profil; // (R + G + B) / 3 per pixel
    unsigned long moyenne = 0;
    long seuil = 0;
    int gauche = 0;  // first dark pixel left of the middle (-1 when none)
    int droite = 0;  // first dark pixel right of the middle (n when none)
    int debut = 0;   // window in CCD pixels: 2 x gauche
    int fin = 0;     // 2 x droite
    int largeur = 0; // fin - debut
};

// Measures the bright window of a middle-resolution mean line.
SFenetreFilm MesureFenetreFilm(const CMoyenneLignesCCD& moyenne);
// Offset that centres a photo of hauteur CCD pixels on the window: centre - hauteur / 2 rounded
// to the nearest multiple of 8, halves upward.
int DecalageCentrage(const SFenetreFilm& fenetre, int hauteur);
int ArrondiMultiple8(int brut);
