#pragma once

// What tells the four film carriers apart: type 0 135, 1 APS, 2 120, 3 mounted slide.
struct SDescriptionPasseVue
{
    const char* nom;
    const char* sectionReglages;
    bool passageDXPossible;
    const char* sectionIntensite;
    const char* sectionIntensitePro;
};

constexpr int NB_TYPES_PASSE_VUE = 4;
constexpr int TYPE_PASSE_VUE_120 = 2;

// The description of a type; a type outside 0..3 gets the 135 carrier's.
const SDescriptionPasseVue& DescriptionPasseVue(int type);

// Resolution names of the constants sections, by resolution index 0..3.
const char* NomResolutionPasseVue(int index);
