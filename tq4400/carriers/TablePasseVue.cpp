/*
 * Keeps two constant tables, one describing the film carriers by type and one naming the
 * resolutions, and reads them through lookups that replace an index outside the table with 0.
 */
#include "carriers/TablePasseVue.h"

namespace
{

constexpr SDescriptionPasseVue DESCRIPTIONS[NB_TYPES_PASSE_VUE] = {
    {"135", "FILM_CARRIER_135", true, "INFO_ACQ_INTENSITE_135", "INFO_ACQ_INTENSITE_135_PRO"},
    {"APS", "FILM_CARRIER_APS", true, "INFO_ACQ_INTENSITE_APS", "INFO_ACQ_INTENSITE_APS_PRO"},
    {"120", "FILM_CARRIER_120", false, "INFO_ACQ_INTENSITE_120", "INFO_ACQ_INTENSITE_120_PRO"},
    {"DIAPO", "FILM_CARRIER_MSLIDE", false, "INFO_ACQ_INTENSITE_DIAPO", "INFO_ACQ_INTENSITE_DIAPO_PRO"},
};

constexpr const char* RESOLUTIONS[4] = {"ScanHR", "ScanMR", "PrescanHR", "PrescanMR"};

} // namespace

const SDescriptionPasseVue& DescriptionPasseVue(int type)
{
    // Type -1 or 4 gives row 0, so the reference returned is valid for any argument.
    return DESCRIPTIONS[type >= 0 && type < NB_TYPES_PASSE_VUE ? type : 0];
}

const char* NomResolutionPasseVue(int index)
{
    return RESOLUTIONS[index >= 0 && index < 4 ? index : 0];
}
