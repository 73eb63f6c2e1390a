/*
 * Turns numeric scanner codes into constant English texts. Each public function hands its own
 * table and its own unknown text to Cherche, which scans the table from the top. There is no
 * shared mutable state, and the returned pointers are to string literals: they stay valid for the
 * whole run and must not be freed. A number has a meaning only together with its table, as 0x8001
 * is an overflow among the errors and a missing photo selection among the actions.
 */
#include "link/TextesGS.h"

#include <cstddef>

namespace
{

struct STexte
{
    int code;
    const char* texte;
};

constexpr STexte ERREURS[] = {
    {0x0000, "No Error"},
    {0x0001, "Bug Scanner"},
    {0x0002, "Lamp Failure"},
    {0x0003, "Film Carrier Missing"},
    {0x0004, "APS Cartridge Missing"},
    {0x0005, "APS Cartridge Door Closed"},
    {0x0006, "Film Carrier Coil Open"},
    {0x4001, "PC send Error"},
    {0x4002, "Motor Overtorque Forward"},
    {0x4003, "Motor Overtorque Rewind"},
    {0x4004, "APS Engage Cartridge Missing"},
    {0x4005, "APS Engage Purge Timeout"},
    {0x4006, "APS Engage Extract Timeout"},
    {0x4007, "APS Engage Forward Timeout"},
    {0x4008, "APS Engage Door Closed"},
    {0x4009, "APS Film Cant Unwind/Rewind"},
    {0x400A, "Perfo Search Purge Timeout"},
    {0x400B, "Perfo Search Timeout"},
    {0x8001, "Recoverable USB/SCSI Overflow"},
    {0xC001, "Bug PC"},
    {0xC002, "USB/SCSI Communication Failure"},
    {0xC003, "Scanner Hardware Error Notification"},
    {0xC004, "TIMEOUT_APS_DISENGAGING"},
    {0xC005, "TIMEOUT_LAMP_STEADY"},
    {0xC006, "TIMEOUT_DX_BARCODE"},
    {0xC007, "FILTER"},
    {0xC008, "RECHERCHE_PERFO"},
    {0xC009, "IMAGE_PROCESSING"},
    {0xC00A, "PRESCAN_FAILED"},
    {0xC00B, "SCAN_WHITHOUT_SELECTION"},
    {0xC00C, "ADJUST_INTEGRATION_TIMMINGS_FAILURE"},
    {0xC00D, "COMPUTE_REDUCED_SET_FAILURE"},
    {0xC00E, "COMPUTE_THEORICAL_DENSITY_FAILURE"},
    {0xC00F, "FILM_CARRIER_MISSING"},
    {0xC010, "APS VERSION OBSOLOTE"},
    {0xC011, "IMAGE DATA PROCESS FAILURE"},
    {0xC012, "Unable to process magnetic data"},
    {0xC013, "Timeout on diapo init"},
    {0xC014, "Invalid encoder data set"},
    {0xC015, "bw calibration film too short (12p min)"},
    {0xC016, "Invalid reframing data set"},
    {0xC017, "Film DMin could not be determined"},
};

constexpr STexte ACTIONS[] = {
    {0, "No Action"},
    {1, "Rerun Operation"},
    {2, "Remove Film Carrier"},
    {3, "Remove APS Cartridge"},
    {4, "Insert Film Carrier"},
    {5, "Run Cancel Operation"},
    {6, "Fix Film Carrier"},
    {7, "Fix Film Carrier Encoder"},
    {0x8001, "Select at least one photo"},
};

constexpr STexte WARNINGS[] = {{0, "No Warning"}, {1, "SPI Failure"}, {2, "BREAKPOINT"}};

constexpr STexte MODES[] = {
    {0, "RamBoot"},     {1, "AcexDownload"}, {2, "AcexBoot"},    {3, "StantBy"},    {4, "No Overtorque"},
    {5, "Stand_Alone"}, {6, "Ejection"},     {7, "Calibration"}, {8, "Prescan_DX"}, {9, "Prescan"},
    {10, "Scan"},       {11, "Test"},        {12, "Validation"},
};

constexpr STexte LEDS[] = {{0, "OFF"}, {1, "GREEN"}, {2, "RED"}, {3, "AMBER"}};

// Taking the array by reference lets the compiler supply N, so an added row needs no count to be
// updated. The first match wins: 0x4002 yields Motor Overtorque Forward, while 0x0007 matches no
// error and yields inconnu.
template <std::size_t N> const char* Cherche(const STexte (&table)[N], int code, const char* inconnu)
{
    for (const STexte& t : table)
        if (t.code == code)
            return t.texte;
    return inconnu;
}

} // namespace

const char* TexteErreurGS(int code)
{
    return Cherche(ERREURS, code, "???");
}

const char* TexteActionGS(int action)
{
    return Cherche(ACTIONS, action, "???");
}

const char* TexteWarningGS(int warning)
{
    return Cherche(WARNINGS, warning, "???");
}

// The unknown text differs by table: six question marks here, five in TexteLed, three in the
// others, so there is no common value to test for.
const char* TexteModeScanner(int mode)
{
    return Cherche(MODES, mode, "??????");
}

const char* TexteLed(int led)
{
    return Cherche(LEDS, led, "?????");
}
