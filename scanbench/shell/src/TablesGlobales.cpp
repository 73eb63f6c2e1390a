#include "shell/ObjetsGlobaux.h"

namespace
{

constexpr std::array<std::string_view, 6> THEMES = {"AUTOTEST", "PRESETTINGS", "SETTINGS",
                                                    "CHECK",    "VAL",         "DEBUG"};

constexpr std::array<std::string_view, 62> REGISTRES_SCSI = {
    "SCNTL3",   "SCNTL2",   "SCNTL1",   "SCNTL0",   "GPREG",    "SDID",     "SXFER",    "SCID",    "SBCL",
    "SSID",     "SOCL",     "SFBR",     "SSTAT2",   "SSTAT1",   "SSTAT0",   "DSTAT",    "DSA",     "RESERVED",
    "ISTAT",    "CTEST3",   "CTEST2",   "CTEST1",   "RESERVED", "TEMP",     "CTEST6",   "CTEST5",  "CTEST4",
    "DFIFO",    "DCMD",     "DBC",      "DNAD",     "DSP",      "DSPS",     "SCRATCHA", "DCNTL",   "SBR",
    "DIEN",     "DMODE",    "ADDER",    "SIST1",    "SIST0",    "SIEN1",    "SIEN0",    "GPCNTL",  "MACNTL",
    "RESERVED", "SLPAR",    "RESERVED", "RESPID",   "STIME1",   "STIME0",   "STEST3",   "STEST2",  "STEST1",
    "STEST0",   "RESERVED", "SIDL",     "RESERVED", "SODL",     "RESERVED", "SBDL",     "SCRATCHB"};

} // namespace

std::span<const std::string_view> NomsThemesDiagnostic()
{
    return THEMES;
}

std::span<const std::string_view> NomsRegistresScsi()
{
    return REGISTRES_SCSI;
}
