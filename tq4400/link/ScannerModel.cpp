/*
 * Holds the table of vendor and description pairs that device enumeration matches against, ended
 * by a null row.
 */
#include "link/ScannerModel.h"

const SScannerModel g_ModelesTq4400[] = {
    {"QYX", "TQ4400"},
    {"QYX", "TQ4400 Pro"},
    {nullptr, nullptr},
};
