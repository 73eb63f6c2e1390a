#include "pages/CalibrationFilmPage.h"

const std::array<CCalibrationFilmPage::SCadre, CCalibrationFilmPage::NB_CADRES>&
CCalibrationFilmPage::Cadres()
{
    // Until the films' photographs and part numbers are supplied, the pictures are the painted
    // samples of the films and the labels their names.
    static constexpr std::array<SCadre, NB_CADRES> cadres = {{
        {1852, 244, "BW Calibration Long"},
        {1853, 240, "BW Calibration 3 Exposures"},
        {1854, 236, "Color Target"},
        {1855, 245, "APS BW Calibration Long"},
        {1856, 242, "APS BW Calibration 3 Exposures"},
        {1857, 243, "APS Color Target"},
        {1858, 238, "120 BW Calibration 3 Exposures"},
        {1859, 239, "120 Color Target"},
        {1860, 237, "120 BW Calibration Long"},
        {1861, 264, "BW calibration slide"},
    }};
    return cadres;
}
