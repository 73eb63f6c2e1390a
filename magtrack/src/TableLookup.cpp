/*
 * Searches code tables from the front up to the closing entry, whose code is -1.
 */
#include "magtrack/MTRTables.h"

const MTRCodeEntry* MTRFindCode(uint32_t table, int32_t code)
{
    // Keeps the closing mark -1 from being looked up as a code.
    if (code < 0)
        return nullptr;
    for (const MTRCodeEntry* entry = MTRCodeTable(table); entry && entry->code != -1; ++entry)
        if (entry->code == code)
            return entry;
    return nullptr;
}

const MTRCodeEntry* MTRCodeTableEnd(uint32_t table)
{
    const MTRCodeEntry* entry = MTRCodeTable(table);
    if (!entry)
        return nullptr;
    while (entry->code != -1)
        ++entry;
    return entry;
}
