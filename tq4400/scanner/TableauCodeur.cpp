/*
 * Saves the record of an encoder acquisition as plain text and reads it back by line order.
 */
#include "scanner/TableauCodeur.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

bool TableauCodeur::Sauve(const std::string& chemin) const
{
    std::FILE* fichier = std::fopen(chemin.c_str(), "w");
    if (!fichier)
        return false;
    std::fprintf(fichier, "%d\n%d\n%d\n", nbPixels, typePasseVue, masqueResolution);
    // Buffered text may reach the disk only here, so a failed close counts as a failed save.
    return std::fclose(fichier) == 0;
}

bool TableauCodeur::Charge(const std::string& chemin)
{
    std::ifstream fichier(chemin);
    if (!fichier)
        return false;
    int* champs[3] = {&nbPixels, &typePasseVue, &masqueResolution};
    std::string ligne;
    for (int* champ : champs)
    {
        // A shorter file leaves the remaining fields unchanged.
        if (!std::getline(fichier, ligne))
            break;
        *champ = std::atoi(ligne.c_str());
    }
    return true;
}
