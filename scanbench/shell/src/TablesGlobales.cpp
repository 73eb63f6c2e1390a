/*
 * Supplies two constant tables, the diagnostic theme names and the SCSI register map, as spans
 * over static storage. Callers read them in place, without copying or freeing anything, and the
 * views stay valid for the whole run. Nothing here touches the hardware: the register rows are
 * just data for the code that does the reading.
 */
#include "shell/ObjetsGlobaux.h"

namespace
{

constexpr std::array<std::string_view, 6> THEMES = {"AUTOTEST", "PRESETTINGS", "SETTINGS",
                                                    "CHECK",    "VAL",         "DEBUG"};

// Name, address, mask; a reserved register reads as 0 through its mask.
constexpr std::uint32_t B8 = 0xFF;
// Used by DBC, whose three bytes start at 0x25, just after the one byte of DCMD at 0x24. Through
// this mask 0x12345678 becomes 0x345678.
constexpr std::uint32_t B24 = 0xFFFFFF;
constexpr std::uint32_t B32 = 0xFFFFFFFF;
// Rows go by rising address, with gaps: 0x15 is followed by 0x18. The name RESERVED comes back on
// several rows, so a name does not identify a row but an address does. Rows with the B32 mask sit
// on multiples of four.
constexpr std::array<SRegistreScsi, NB_REGISTRES_SCSI> REGISTRES_SCSI = {{
    {"SCNTL3", 0x00, B8}, {"SCNTL2", 0x01, B8},    {"SCNTL1", 0x02, B8},  {"SCNTL0", 0x03, B8},
    {"GPREG", 0x04, B8},  {"SDID", 0x05, B8},      {"SXFER", 0x06, B8},   {"SCID", 0x07, B8},
    {"SBCL", 0x08, B8},   {"SSID", 0x09, B8},      {"SOCL", 0x0A, B8},    {"SFBR", 0x0B, B8},
    {"SSTAT2", 0x0C, B8}, {"SSTAT1", 0x0D, B8},    {"SSTAT0", 0x0E, B8},  {"DSTAT", 0x0F, B8},
    {"DSA", 0x10, B32},   {"RESERVED", 0x14, 0},   {"ISTAT", 0x15, B8},   {"CTEST3", 0x18, B8},
    {"CTEST2", 0x19, B8}, {"CTEST1", 0x1A, B8},    {"RESERVED", 0x1B, 0}, {"TEMP", 0x1C, B32},
    {"CTEST6", 0x20, B8}, {"CTEST5", 0x21, B8},    {"CTEST4", 0x22, B8},  {"DFIFO", 0x23, B8},
    {"DCMD", 0x24, B8},   {"DBC", 0x25, B24},      {"DNAD", 0x28, B32},   {"DSP", 0x2C, B32},
    {"DSPS", 0x30, B32},  {"SCRATCHA", 0x34, B32}, {"DCNTL", 0x38, B8},   {"SBR", 0x39, B8},
    {"DIEN", 0x3A, B8},   {"DMODE", 0x3B, B8},     {"ADDER", 0x3C, B32},  {"SIST1", 0x40, B8},
    {"SIST0", 0x41, B8},  {"SIEN1", 0x42, B8},     {"SIEN0", 0x43, B8},   {"GPCNTL", 0x44, B8},
    {"MACNTL", 0x45, B8}, {"RESERVED", 0x46, 0},   {"SLPAR", 0x47, B8},   {"RESERVED", 0x48, 0},
    {"RESPID", 0x49, B8}, {"STIME1", 0x4A, B8},    {"STIME0", 0x4B, B8},  {"STEST3", 0x4C, B8},
    {"STEST2", 0x4D, B8}, {"STEST1", 0x4E, B8},    {"STEST0", 0x4F, B8},  {"RESERVED", 0x50, 0},
    {"SIDL", 0x51, B8},   {"RESERVED", 0x54, 0},   {"SODL", 0x55, B8},    {"RESERVED", 0x58, 0},
    {"SBDL", 0x59, B8},   {"SCRATCHB", 0x5C, B32},
}};

} // namespace

std::span<const std::string_view> NomsThemesDiagnostic()
{
    return THEMES;
}

std::span<const SRegistreScsi> RegistresScsi()
{
    return REGISTRES_SCSI;
}
