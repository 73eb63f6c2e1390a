/*
 * Holds the fixed description of the program's pages and serves it through read-only views.
 * TablePages() gives the whole table, DescriptionPage() picks one row by its code, and
 * PagesSuperUtilisateur() gives a separate list of codes that lead back into the table. The tables
 * are compile-time constants, so the spans and pointers handed out stay valid for the whole run.
 */
#include "shell/TablePages.h"

namespace
{

// "&&" is a caption's escaped ampersand.
constexpr std::array<SDescriptionPage, NB_CODES_PAGES> PAGES = {{
    {0, "BootPage", 133, 5, "Boot"},
    {1, "CalibrationFilmPage", 311, 21, "Calibration Films"},
    {2, "DiagnosticTecPage", 295, 37, "&Diagnostics"},
    {3, "DiagnosticProdPage", 196, 37, "&Diagnostics"},
    {4, "ScanUserPage", 177, 28, "Scan"},
    {5, "AcexPage", 137, 7, "Acex (1/2)"},
    {6, "Acex2Page", 166, 20, "Acex (2/2)"},
    {7, "AD982XIRPage", 30780, 22, "AD982X_IR"},
    {8, "AD982XRGBPage", 134, 6, "AD982X_RGB"},
    {9, "Max7064Page", 138, 9, "Max7064"},
    {10, "FifoSramPage", 151, 16, "FIFO/SRAM"},
    {11, "RegistreScsiPage", 142, 10, "RegSCSI"},
    {12, "TransfScsiPage", 131, 3, "SCSI"},
    {13, "TimingCCDPage", 140, 8, "CCD"},
    {14, "SPIPage", 146, 14, "SPI"},
    {15, "FilterPage", 143, 11, "Light Source"},
    {16, "GatePage", 144, 12, "Gate"},
    {17, "ApsGatePage", 175, 27, "APS Gate"},
    {18, "SlideGatePage", 198, 38, "Slide Gate"},
    {19, "FirmwarePage", 178, 30, "Modules"},
    {20, "TestFilterPage", 186, 33, "Filter Test"},
    {21, "ProgramEepromPage", 188, 35, "EEPROM Programming"},
    {22, "MotorPage", 145, 13, "Motor"},
    {23, "PrnuRGBPage", 158, 17, "PRNU IR / RGB"},
    {24, "MeanRGBAcquisitionPage", 165, 19, "RGB Average"},
    {25, "RGBFocusPage", 162, 18, "RGB Sharpness"},
    {26, "CalibrationPage", 189, 36, "Calibration"},
    {27, "DebugPage", 150, 15, "Debug"},
    {28, "StatusPage", 187, 34, "Status && Log"},
    {29, "SensitoPage", 331, 123, "Film Process Control"},
}};

// Codes, not rows, in an order of their own: 28 comes second, 8 before 7 and 27 before 26. Codes
// 1, 2, 4 and 29 are left out; 2 has the same caption as 3, which is listed.
constexpr std::array<int, 26> SUPER_UTILISATEUR = {0,  28, 3,  5,  6,  8,  7,  9,  10, 11, 12, 13, 14,
                                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 26};

} // namespace

std::span<const SDescriptionPage> TablePages()
{
    return PAGES;
}

std::span<const int> PagesSuperUtilisateur()
{
    return SUPER_UTILISATEUR;
}

const SDescriptionPage* DescriptionPage(int code)
{
    // The code is used directly as the index, so row n of PAGES must carry code n. A negative or
    // too large code gives null, which the caller has to test.
    if (code < 0 || code >= NB_CODES_PAGES)
        return nullptr;
    return &PAGES[static_cast<std::size_t>(code)];
}
