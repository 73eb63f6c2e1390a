#pragma once
// What each defect-removal library adds to the shared context layer: its
// processing behind SPK_find_and_remove_defects and the getters in which the
// two libraries differ.

#include "SPKContext.h"

namespace spk
{

// Runs after a passed verification; the interface then answers 0.
void processDefects(SPKContext& context);

struct LibraryInterface
{
    // spk counts the defects it finds; xspk keeps no count and writes nothing.
    bool keepsDefectCount;
    // xspk answers SPK_get_defect_size (without writing); spk does not support it.
    bool answersDefectSize;
};

extern const LibraryInterface kLibraryInterface;

} // namespace spk
