/*
 * Maps a trace level to its five-character header tag, the level being the index into one fixed
 * array.
 */
#include "runtime/TracerTextes.h"

#include <iterator>

namespace
{

const char* const TAGS_NIVEAU[] = {"-Cfg ", "-Inf ", "-Dbg ", "#WRN ", "#ERR ", "#ABT "};

} // namespace

namespace tracer_textes
{

const char* TagNiveau(int level)
{
    if (level < 0 || level >= static_cast<int>(std::size(TAGS_NIVEAU)))
        return nullptr;
    return TAGS_NIVEAU[level];
}

} // namespace tracer_textes
