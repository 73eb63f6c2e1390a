/*
 * Turns module numbers and entry types of the firmware log into names, source files, tags and
 * trace levels. Module numbers index one constant table by position, while types are looked up by
 * value in a second table that tag and level share. Nothing here changes at run time, so the
 * lookups can be called in any order.
 */
#include "runtime/ScannerTq4400LogTables.h"

#include <iterator>

#include "runtime/Tracer.h"

namespace scanner_log
{

namespace
{

// A module's number is its position plus one, so inserting, removing or reordering a row renumbers
// those after it.
const ModuleFirmware MODULES[] = {
    {"33x", "33x.c", true},
    {"53c8xx", "53c8xx.c", true},
    {"acex", "acex.c", true},
    {"ad982x", "ad982x.c", false},
    {"boot", "boot.c", true},
    {"ccd", "ccd.c", false},
    {"codeur", "codeur.c", false},
    {"dma", "dma.c", false},
    {"error", "error.c", false},
    {"filmcarrier", "filmcarrier.c", false},
    {"filtre", "filtre.c", false},
    {"tq4400main", "tq4400main.c", false},
    {"tq4400scsi", "tq4400scsi.c", false},
    {"intensite", "intensite.c", false},
    {"log", "log.c", false},
    {"max7064", "max7064.c", true},
    {"moteurdc", "moteurdc.c", false},
    {"pci", "pci.c", true},
    {"peripherique", "peripherique.c", true},
    {"prnu", "prnu.c", false},
    {"scanner", "scanner.c", false},
    {"scsi", "scsi.c", true},
    {"scsimon", "scsimon.c", true},
    {"spi", "spi.c", false},
    {"sram", "sram.c", false},
    {"status", "status.c", false},
    {"timer", "timer.c", true},
    {"utils", "utils.c", true},
    {"veille", "veille.c", false},
    {"test", "test.c", false},
    {"diapo", "diapo.c", true},
};

struct TypeEntree
{
    int type;
    const char* tag;
    int niveau;
};

const TypeEntree TYPES[] = {
    {TYPE_VIDE, "---- ", -1},
    {TYPE_CONFIG, "-cfg ", TRACE_CONFIG},
    {TYPE_INFO, "-inf ", TRACE_INFO},
    {TYPE_DEBUG, "-dbg ", TRACE_DEBUG},
    {TYPE_WARNING, ">WRN ", TRACE_WARNING},
    {TYPE_ERREUR, "#ERR ", TRACE_ERROR},
    {TYPE_ABORT, "#ABT ", TRACE_ABORT},
    {TYPE_MARQUE, "=MRK ", TRACE_WARNING},
};

} // namespace

const ModuleFirmware* Module(int number)
{
    // Numbers start at 1: 1 gives 33x, 31 gives diapo, and 0 or 32 gives null.
    if (number < 1 || number > static_cast<int>(std::size(MODULES)))
        return nullptr;
    return &MODULES[number - 1];
}

const char* TagType(int type)
{
    // Matches whole values, not bits: 24 (8 + 16) finds no row.
    for (const TypeEntree& known : TYPES)
        if (known.type == type)
            return known.tag;
    return nullptr;
}

int NiveauType(int type)
{
    for (const TypeEntree& known : TYPES)
        if (known.type == type)
            return known.niveau;
    // A type outside the table ranks as a warning.
    return TRACE_WARNING;
}

} // namespace scanner_log
