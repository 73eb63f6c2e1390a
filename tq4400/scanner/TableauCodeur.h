#pragma once

#include <string>

// What an encoder acquisition was made with: carrier type, pixels per line summed and
// acquisition resolution mask.
struct TableauCodeur
{
    int typePasseVue = 0;
    int nbPixels = 0;
    int masqueResolution = 1;

    // Text form: three lines "%d\n", the second field, then the first, then the third.
    bool Sauve(const std::string& chemin) const;
    // Reads the text form back; a missing file leaves the record as it is.
    bool Charge(const std::string& chemin);
};
