#pragma once

#include <array>

// The instruction page that shows the test and calibration films a technician needs, one picture
// per frame with the film's label under it. It does not talk to the scanner.
class CCalibrationFilmPage
{
  public:
    static constexpr unsigned IDD = 311;

    struct SCadre
    {
        int controle;    // the frame
        int bitmap;      // its picture
        const char* nom; // the label under it
    };
    static constexpr int NB_CADRES = 10;
    static const std::array<SCadre, NB_CADRES>& Cadres();
    // The colour of the hatch under each picture: red, as a 32-bit colour word.
    static constexpr unsigned COULEUR_HACHURES = 0x0000FF;
};
